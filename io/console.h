// The console module: writes to standard output and reads lines from standard
// input, but only once it has been switched on.
#pragma once

#include "platform/host/line_editor.h"

#include <utility>

// What a console line is read for.
enum ConsoleLine_e {
    ConsoleLine_Answer,   // an answer to a prompt, or Enter at a pause
    ConsoleLine_Command,  // a line typed at the shell's prompt
};

void ConfigureInputOutput();
// Writes the text to standard output unchanged and flushes it.
void Output(const char* text);
// Reads one line into the buffer. Answers 1 when a line (possibly empty) was
// had, 0 when standard input has ended for good (the buffer is then empty).
// Before ConfigureInputOutput the buffer becomes the empty text. While lines
// are edited, the line is read through the line editor, and a command line
// that is not blank joins the recall list and the history file.
int Input(char* buffer, int size, ConsoleLine_e kind = ConsoleLine_Answer);

// Line editing at a terminal (see LineEditorStart), with the recall list
// loaded from the history file that the environment names (see
// W1T_HistoryFile). Answers whether lines are edited; off a terminal they
// never are, and no history file is read or written.
bool ConsoleStartLineEditing(LineCompleter completer);
void ConsoleStopLineEditing();
// Whether console lines are read through the line editor. The editor then
// shows each prompt on the console itself, as it reads.
bool ConsoleEditsLines();
// While lines are edited, what is written to the console for the life of the
// object becomes the prompt of the next read instead: the sinks log a prompt
// exactly as they do without the editor, and the editor shows it.
class ConsolePromptCapture {
public:
    ConsolePromptCapture();
    ~ConsolePromptCapture();
    ConsolePromptCapture(const ConsolePromptCapture&) = delete;
    ConsolePromptCapture& operator=(const ConsolePromptCapture&) = delete;
};

// Line editing for the life of the object.
class ConsoleLineEditing {
public:
    explicit ConsoleLineEditing(LineCompleter completer) { ConsoleStartLineEditing(std::move(completer)); }
    ~ConsoleLineEditing() { ConsoleStopLineEditing(); }
    ConsoleLineEditing(const ConsoleLineEditing&) = delete;
    ConsoleLineEditing& operator=(const ConsoleLineEditing&) = delete;
};

// Reads standard input up to a line feed or size - 1 characters, gives up the
// processor once, and turns an interrupted read into an empty line. When the
// read would wait, every open log file is flushed first. After a terminate
// signal (SIGTERM, SIGHUP) the read answers the end of input.
int GetALine(char* buffer, int size);
