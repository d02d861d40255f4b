// The console's line editor: when standard input and standard output are
// both terminals, lines are read through libedit (cursor keys, Home and End,
// word moves, recall with the arrow keys, Ctrl-R search, Tab completion).
// A build without libedit has no editor: it never starts, and the console
// reads plainly, as it always does off a terminal.
//
// The editor reads standard input itself, a byte at a time, and treats the
// signals as the plain read does: a read cut short by an interrupt, or an
// interrupt that arrived since the last read, ends the line as an empty one;
// a terminate signal ends the input. From its start to its end the editor
// keeps the terminal in its editing mode (no echo by the terminal, so a key
// typed ahead while a command runs is shown once, when it is read).
#pragma once

#include "platform/host/host.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What Tab does to the line being edited: the text from start up to the
// cursor is replaced by text; when choices are given (several words fit),
// they are listed below the line, which is then shown again.
struct LineCompletion {
    std::size_t start = 0;
    std::string text;
    std::vector<std::string> choices;
};
// The completion for the line as typed so far and the cursor's offset in it
// (both in bytes).
using LineCompleter = std::function<LineCompletion(const std::string& line, std::size_t cursor)>;

// Starts the editor when the program was built with it and standard input
// and standard output are terminals; answers whether it runs. The recall
// list keeps the newest recallEntries lines. The tester's own editrc file
// ($EDITRC, else ~/.editrc, lines for "kalder:" or for every program) is
// read after Kalder's key bindings, so it may change them, or turn editing
// off with "edit off".
bool LineEditorStart(LineCompleter completer, std::size_t recallEntries);
// Ends the editor; the terminal is left as it was found.
void LineEditorStop();
bool LineEditorRunning();

// Reads one line through the editor, which shows the prompt first. Answers
// like HostReadLine: the line without its line feed (at most size - 1
// characters of it, the rest dropped), an interrupted read (the buffer
// empty), or the end of input (Ctrl-D on an empty line), which lasts.
HostReadResult_e LineEditorReadLine(const char* prompt, char* buffer, std::size_t size);
// Adds a line to the recall list, unless it repeats the newest entry.
void LineEditorRemember(const char* line);

// Tells the editor of an interrupt or break event; called by the console
// control handler, in signal context. While the editor runs, the terminal
// stays in its editing mode and does not echo the signal's key, so the editor
// echoes it (as "^C"), as the terminal would have; the read under way, or
// else the next one, then ends as an interrupted read.
void LineEditorNoteInterrupt(unsigned long event);
// Forgets an interrupt noted since the last read: the shell has acted on it.
void LineEditorForgetInterrupt();
// Whether the program was built with the line editor (libedit).
bool LineEditorBuiltIn();
