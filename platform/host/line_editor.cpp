#include "platform/host/line_editor.h"

#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace {

// Raised by every interrupt and break event; the editor's next read (or the
// one under way) ends as an interrupted read and lowers it, as the plain
// console read does with its own flag.
volatile sig_atomic_t interruptPending = 0;
// Raised while the editor runs: the terminal is then in its editing mode,
// in which it echoes no key, from the editor's start to its end.
volatile sig_atomic_t editorRunning = 0;

// The echo of a signal key, as the terminal shows it in its ordinary mode
// ("^C"); empty when the terminal would not echo it.
struct KeyEcho {
    char text[2] = {};
    std::size_t length = 0;
};
KeyEcho interruptEcho;
KeyEcho breakEcho;

}  // namespace

void LineEditorForgetInterrupt() { interruptPending = 0; }

#if KALDER_LINE_EDITING
bool LineEditorBuiltIn() { return true; }
#else
bool LineEditorBuiltIn() { return false; }
#endif

void LineEditorNoteInterrupt(unsigned long event) {
    interruptPending = 1;
    // The terminal echoes the key itself whenever it echoes at all.
    termios modes{};
    if (editorRunning == 0 || tcgetattr(STDIN_FILENO, &modes) != 0 || (modes.c_lflag & ECHO) != 0) return;
    const KeyEcho& echo = event == HostEvent_Break ? breakEcho : interruptEcho;
    if (echo.length > 0) HostWriteStdoutRaw(echo.text, echo.length);
}

#if KALDER_LINE_EDITING

#include <histedit.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace {

// The program name that lines of an editrc file may begin with ("kalder:").
constexpr const char* kProgramName = "kalder";
// How long a read waits for a key before it looks again whether an interrupt
// arrived: the plain console read's interval.
constexpr int kInterruptCheckMs = 50;
// How long a read waits before trying again when no key could be had.
constexpr std::uint32_t kRetryMs = 10;
// The width assumed for listing completion choices when the terminal's is
// unknown, and the blanks between two columns of the listing.
constexpr std::size_t kDefaultColumns = 80;
constexpr std::size_t kChoiceGap = 2;
// The character set name of the C and POSIX locales, and the locale that
// reads the terminal's bytes as UTF-8 instead when the environment names no
// other character set.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";
constexpr const char* kUtf8Locale = "C.UTF-8";
// A control key echoes as a caret and the key's letter: the code with this
// bit flipped (0x03 shows as "^C", 0x7f as "^?").
constexpr unsigned char kControlEchoBit = 0x40;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDeleteKey = 0x7f;

// Kalder's own editor functions, by name and help text. They are handed to
// libedit as wide texts, which it keeps as they are (the narrow call copies
// them and never frees the copies).
constexpr const wchar_t* kCompleteName = L"kalder-complete";
constexpr const wchar_t* kCompleteHelp = L"Complete the command word or variable name";
constexpr const wchar_t* kEndOrDeleteName = L"kalder-end-or-delete";
constexpr const wchar_t* kEndOrDeleteHelp = L"End the input on an empty line, else delete the next character";
// Kalder's keys beyond libedit's emacs set: Tab completes; Ctrl-D ends the
// input on an empty line and deletes the character under the cursor
// otherwise; Ctrl-R searches back; Home, End and the word moves as the
// common terminals send them.
constexpr const wchar_t* kBindings[][2] = {
    {L"^I", kCompleteName},          {L"^D", kEndOrDeleteName},       {L"^R", L"em-inc-search-prev"},
    {L"\033[1~", L"ed-move-to-beg"}, {L"\033[7~", L"ed-move-to-beg"}, {L"\033[4~", L"ed-move-to-end"},
    {L"\033[8~", L"ed-move-to-end"}, {L"\033[1;5D", L"ed-prev-word"}, {L"\033[1;3D", L"ed-prev-word"},
    {L"\033[1;5C", L"em-next-word"}, {L"\033[1;3C", L"em-next-word"},
};

// The character handling the editor reads and writes with, for this thread
// only: the program's own locale stays the C locale.
class LocaleScope {
public:
    explicit LocaleScope(locale_t locale) : previous(locale != locale_t{} ? uselocale(locale) : locale_t{}) {}
    ~LocaleScope() {
        if (previous != locale_t{}) uselocale(previous);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    locale_t previous;
};

// The terminal's character set as the environment names it, or UTF-8 when it
// names none but ASCII (bytes above 127 would be lost then). None when
// neither can be had: the editor then reads in the program's locale.
locale_t EditingLocale() {
    locale_t named = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (named != locale_t{} && std::strcmp(nl_langinfo_l(CODESET, named), kAsciiCodeset) != 0) return named;
    if (named != locale_t{}) freelocale(named);
    return newlocale(LC_CTYPE_MASK, kUtf8Locale, locale_t{});
}

KeyEcho EchoOf(cc_t key, const termios& modes) {
    KeyEcho echo;
    if (key == _POSIX_VDISABLE || (modes.c_lflag & ECHO) == 0) return echo;
    const auto code = static_cast<unsigned char>(key);
    if ((modes.c_lflag & ECHOCTL) != 0 && (code < kFirstPrintable || code == kDeleteKey)) {
        echo.text[echo.length++] = '^';
        echo.text[echo.length++] = static_cast<char>(code ^ kControlEchoBit);
    } else {
        echo.text[echo.length++] = static_cast<char>(code);
    }
    return echo;
}

class Editor {
public:
    Editor(LineCompleter completer, std::size_t recallEntries);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Whether libedit took the terminal and the tester left editing on.
    bool IsReady() const { return ready; }
    HostReadResult_e ReadLine(const char* text, char* buffer, std::size_t size);
    void Remember(const char* line);

private:
    static char* Prompt(EditLine* line);
    static int ReadCharacter(EditLine* line, wchar_t* character);
    static unsigned char Complete(EditLine* line, int key);
    static unsigned char EndOrDelete(EditLine* line, int key);
    static Editor* Of(EditLine* line);

    HostReadResult_e ReadByte(char& byte);
    // Puts the terminal back into the editing mode when it has lost it, as
    // after the program was stopped (Ctrl-Z) and continued; answers whether
    // it had to.
    bool KeepEditingMode();
    void ListChoices(const std::vector<std::string>& choices) const;

    LineCompleter completer;
    // The terminal's modes when the editor started.
    termios original{};
    locale_t locale = locale_t{};
    EditLine* edit = nullptr;
    History* recall = nullptr;
    std::string prompt;
    // What the last byte read gave; an empty result of el_gets is told apart by it.
    HostReadResult_e lastRead = HostRead_Line;
    bool ended = false;
    bool ready = false;
};

std::unique_ptr<Editor> editor;

Editor::Editor(LineCompleter completer, std::size_t recallEntries)
    : completer(std::move(completer)), locale(EditingLocale()) {
    if (tcgetattr(STDIN_FILENO, &original) != 0) return;
    if ((original.c_lflag & ISIG) != 0) {
        interruptEcho = EchoOf(original.c_cc[VINTR], original);
        breakEcho = EchoOf(original.c_cc[VQUIT], original);
    }
    LocaleScope scope(locale);
    edit = el_init(kProgramName, stdin, stdout, stderr);
    recall = history_init();
    if (edit == nullptr || recall == nullptr) return;
    HistEvent event{};
    history(recall, &event, H_SETSIZE, static_cast<int>(recallEntries));
    history(recall, &event, H_SETUNIQUE, 1);
    el_set(edit, EL_CLIENTDATA, this);
    el_set(edit, EL_EDITOR, "emacs");
    // libedit's own signal handlers would send the signal on to the whole
    // process group; the console's handler stays in charge.
    el_set(edit, EL_SIGNAL, 0);
    el_set(edit, EL_HIST, history, recall);
    el_set(edit, EL_PROMPT, &Editor::Prompt);
    el_set(edit, EL_GETCFN, &Editor::ReadCharacter);
    el_wset(edit, EL_ADDFN, kCompleteName, kCompleteHelp, &Editor::Complete);
    el_wset(edit, EL_ADDFN, kEndOrDeleteName, kEndOrDeleteHelp, &Editor::EndOrDelete);
    for (const auto& binding : kBindings) {
        el_wset(edit, EL_BIND, binding[0], binding[1], static_cast<const wchar_t*>(nullptr));
    }
    el_source(edit, nullptr);
    int editing = 1;
    el_get(edit, EL_EDITMODE, &editing);
    ready = editing != 0;
    if (!ready) return;
    // The terminal stays in the editing mode from here to the end, also while
    // a command runs: a key typed ahead then is echoed once, by the editor
    // when it reads it, not by the terminal as well.
    el_set(edit, EL_PREP_TERM, 1);
    editorRunning = 1;
}

Editor::~Editor() {
    LocaleScope scope(locale);
    editorRunning = 0;
    if (edit != nullptr) el_end(edit);
    if (recall != nullptr) history_end(recall);
    if (locale != locale_t{}) freelocale(locale);
    // The terminal goes back to the modes it had when the editor started.
    if (ready) tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
}

Editor* Editor::Of(EditLine* line) {
    void* data = nullptr;
    el_get(line, EL_CLIENTDATA, &data);
    return static_cast<Editor*>(data);
}

char* Editor::Prompt(EditLine* line) { return Of(line)->prompt.data(); }

HostReadResult_e Editor::ReadLine(const char* text, char* buffer, std::size_t size) {
    buffer[0] = '\0';
    if (ended) return HostRead_EndOfFile;
    prompt = text != nullptr ? text : "";
    lastRead = HostRead_Line;
    LocaleScope scope(locale);
    KeepEditingMode();
    int count = 0;
    const char* line = el_gets(edit, &count);
    // el_gets gives the terminal its ordinary mode back; the editor keeps it
    // in the editing mode until it ends.
    el_set(edit, EL_PREP_TERM, 1);
    if (line == nullptr || count <= 0) {
        if (lastRead == HostRead_Interrupted) return HostRead_Interrupted;
        ended = true;
        return HostRead_EndOfFile;
    }
    // The line up to its line feed; what does not fit is dropped.
    std::size_t length = 0;
    while (line[length] != '\0' && line[length] != '\n' && length + 1 < size) {
        buffer[length] = line[length];
        ++length;
    }
    buffer[length] = '\0';
    return HostRead_Line;
}

void Editor::Remember(const char* line) {
    HistEvent event{};
    LocaleScope scope(locale);
    history(recall, &event, H_ENTER, line);
}

bool Editor::KeepEditingMode() {
    termios modes{};
    // The editing mode reads key by key: a terminal that reads whole lines lost it.
    if (tcgetattr(STDIN_FILENO, &modes) != 0 || (modes.c_lflag & ICANON) == 0) return false;
    el_set(edit, EL_PREP_TERM, 0);
    el_set(edit, EL_PREP_TERM, 1);
    return true;
}

HostReadResult_e Editor::ReadByte(char& byte) {
    for (;;) {
        // A terminate request ends the input, as it ends the plain read's.
        if (HostTerminateSignal() != 0) return HostRead_EndOfFile;
        if (interruptPending != 0) {
            interruptPending = 0;
            return HostRead_Interrupted;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, kInterruptCheckMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            if (KeepEditingMode()) el_set(edit, EL_REFRESH);
            continue;
        }
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return HostRead_Line;
        if (got < 0 && errno == EINTR) {
            if (HostTerminateSignal() != 0) return HostRead_EndOfFile;
            interruptPending = 0;
            return HostRead_Interrupted;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            HostSleep(kRetryMs);
            continue;
        }
        return HostRead_EndOfFile;
    }
}

// Reads one character of the terminal's encoding. A byte sequence that is
// none is dropped, as libedit's own reader drops it.
int Editor::ReadCharacter(EditLine* line, wchar_t* character) {
    Editor* self = Of(line);
    char bytes[MB_LEN_MAX];
    std::size_t count = 0;
    *character = L'\0';
    for (;;) {
        char byte = 0;
        self->lastRead = self->ReadByte(byte);
        if (self->lastRead == HostRead_Interrupted) {
            errno = EINTR;
            return -1;
        }
        if (self->lastRead == HostRead_EndOfFile) return 0;
        bytes[count++] = byte;
        std::mbstate_t state{};
        const std::size_t used = std::mbrtowc(character, bytes, count, &state);
        if (used == static_cast<std::size_t>(-2) && count < sizeof bytes) continue;
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            count = 0;
            continue;
        }
        return 1;
    }
}

// The number of characters (not bytes) of a text in the editor's encoding;
// a byte that begins no character counts as one.
int CharacterCount(const std::string& text) {
    int characters = 0;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const std::size_t used = std::mbrlen(text.data() + at, text.size() - at, &state);
        if (used == 0 || used > text.size() - at) {
            state = std::mbstate_t{};
            ++at;
        } else {
            at += used;
        }
    }
    return characters;
}

unsigned char Editor::Complete(EditLine* line, int /*key*/) {
    Editor* self = Of(line);
    if (!self->completer) return CC_REFRESH_BEEP;
    const LineInfo* info = el_line(line);
    const std::string typed(info->buffer, info->lastchar);
    const auto cursor = static_cast<std::size_t>(info->cursor - info->buffer);
    const LineCompletion completion = self->completer(typed, cursor);
    if (completion.start > cursor) return CC_REFRESH_BEEP;
    const std::string word = typed.substr(completion.start, cursor - completion.start);
    const bool changed = completion.text != word;
    if (changed) {
        el_deletestr(line, CharacterCount(word));
        // A text that does not fit leaves the word as it was.
        if (!completion.text.empty() && el_insertstr(line, completion.text.c_str()) != 0 && !word.empty()) {
            el_insertstr(line, word.c_str());
        }
    }
    if (!completion.choices.empty()) {
        self->ListChoices(completion.choices);
        return CC_REDISPLAY;
    }
    return changed ? CC_REFRESH : CC_REFRESH_BEEP;
}

// Lists the choices below the line in columns, top to bottom, then left to
// right, as wide as the terminal.
void Editor::ListChoices(const std::vector<std::string>& choices) const {
    std::size_t widest = 0;
    for (const std::string& choice : choices) widest = std::max(widest, choice.size());
    winsize window{};
    const std::size_t columns =
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 ? window.ws_col : kDefaultColumns;
    const std::size_t perRow = std::max<std::size_t>(1, (columns + kChoiceGap) / (widest + kChoiceGap));
    const std::size_t rows = (choices.size() + perRow - 1) / perRow;
    std::string listing = "\n";
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t place = row; place < choices.size(); place += rows) {
            listing += choices[place];
            if (place + rows < choices.size()) listing += std::string(widest + kChoiceGap - choices[place].size(), ' ');
        }
        listing += '\n';
    }
    std::fputs(listing.c_str(), stdout);
    std::fflush(stdout);
}

unsigned char Editor::EndOrDelete(EditLine* line, int /*key*/) {
    const LineInfo* info = el_line(line);
    if (info->buffer == info->lastchar) return CC_EOF;
    if (info->cursor == info->lastchar) return CC_REFRESH_BEEP;
    el_cursor(line, 1);
    el_deletestr(line, 1);
    return CC_REFRESH;
}

}  // namespace

bool LineEditorStart(LineCompleter completer, std::size_t recallEntries) {
    if (editor) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    auto started = std::make_unique<Editor>(std::move(completer), recallEntries);
    if (!started->IsReady()) return false;
    editor = std::move(started);
    return true;
}

void LineEditorStop() { editor.reset(); }

bool LineEditorRunning() { return editor != nullptr; }

HostReadResult_e LineEditorReadLine(const char* prompt, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return HostRead_Line;
    if (!editor) {
        buffer[0] = '\0';
        return HostRead_EndOfFile;
    }
    return editor->ReadLine(prompt, buffer, size);
}

void LineEditorRemember(const char* line) {
    if (editor && line != nullptr) editor->Remember(line);
}

#else  // built without libedit: there is no editor, and the console reads plainly

bool LineEditorStart(LineCompleter /*completer*/, std::size_t /*recallEntries*/) { return false; }

void LineEditorStop() {}

bool LineEditorRunning() { return false; }

HostReadResult_e LineEditorReadLine(const char* /*prompt*/, char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return HostRead_EndOfFile;
}

void LineEditorRemember(const char* /*line*/) {}

#endif
