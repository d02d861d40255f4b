// The call journal of the stand-in client library, and the guard that every
// public function of the library takes on entry.
//
// When the environment variable KALDER_CT_JOURNAL names a file, every call
// into the library from outside is appended to it as one line, written and
// flushed (the file closed) before the call runs, so that a crash loses
// nothing:
//
//     CTses_Create(&, "", 0, 12, &, SYNC)
//
// The function's name, then its arguments as passed, separated by ", ", in
// parentheses:
// - numbers (handles, symbols, statuses, counts, flags) in decimal, signed
//   ones with "-" when negative, floats in their shortest exact form
//   (1.5, 0.1, 1e+20);
// - modes as SYNC or ASYNC (any other value in decimal);
// - texts in double quotes, with \" \\ \n \r \t and \xHH for the other
//   control characters (bytes 0x01-0x1F and 0x7F); a text longer than
//   kJournalMaxText characters is cut there and followed by ...;
// - a pointer the library writes through (an out-argument, a transaction
//   record) as &; an in-pointer by what it points to: a key cursor as its
//   key, a range as {lower, upper}, a message record as its thirteen fields
//   in braces;
// - lists (key lists, arrays) in brackets, items separated by ", ", string
//   items quoted; a list longer than kJournalMaxItems items as [...];
// - a null pointer, of any of these, as NULL.
//
// A key, an error or another symbol argument (a key list's items, a key
// cursor) stands by its name where the loaded symbol table knows it
// (Sd_keySignals), else in decimal.
//
// When the call returns, its status is appended to its line, " = " and the
// status's name (OK, STARTED, WARNING, FAIL, FATAL, TIMEOUT, else the code in
// decimal), followed by the error where there is one:
//
//     CTkvs_GetInt(3, Sd_keySignals, &, &) = FAIL CTkvs_errKeyNotFound
//
// The status is the one the call leaves where its caller reads it: a call
// with a transaction record, the record's status and error (a null record
// fails every call: FAIL); any other call whose last argument is its error
// pointer, OK when it wrote 0 there, else FAIL and that error (a null error
// pointer: no status). A call with neither shows none. A line that ends
// without a status is a call that never returned (the process ended in it);
// the next line written begins on a line of its own.
//
// Calls that the library makes to itself (the session calls creating or
// copying sets, say) are not journaled: only the outermost guard writes.
#pragma once

#include "ct_kvs.h"
#include "ct_types.h"

#include <cstddef>
#include <string>

inline constexpr const char* kJournalVariable = "KALDER_CT_JOURNAL";
// The longest text written whole, in characters.
inline constexpr std::size_t kJournalMaxText = CTkvs_maxStringLength;
// The most items of a list written out.
inline constexpr CTuint32 kJournalMaxItems = CTkvs_maxItems;

// Argument wrappers: what a pointer argument means for the journal.
struct JournalOut {  // written through by the library: &
    const void* pointer;
    // What the call leaves there that tells its status: a transaction
    // record, or a 32-bit word (an error, when it is the call's last argument).
    enum Kind_e { Plain = 0, Record = 1, Word = 2 };
    Kind_e kind = Plain;
};
struct JournalCursor {  // an in-out key: its value
    const CTkey* key;
};
struct JournalRecord {  // an input transaction record: its fields
    const CTtranInfo* record;
};
template <typename Item>
struct JournalList {  // count items
    const Item* items;
    CTuint32 count;
};

inline JournalOut Out(const void* pointer) { return JournalOut{pointer, JournalOut::Plain}; }
inline JournalOut Out(CTtranInfo* record) { return JournalOut{record, JournalOut::Record}; }
inline JournalOut Out(CTuint32* word) { return JournalOut{word, JournalOut::Word}; }
inline JournalOut Out(std::nullptr_t) { return JournalOut{nullptr, JournalOut::Plain}; }
inline JournalCursor Cursor(const CTkey* key) { return JournalCursor{key}; }
inline JournalRecord Record(const CTtranInfo* record) { return JournalRecord{record}; }
template <typename Item>
JournalList<Item> List(const Item* items, CTuint32 count) {
    return JournalList<Item>{items, count};
}

// Appending one argument's text to a line.
void JournalAppend(std::string& line, CTuint32 value);
// A symbol argument: by its name in the loaded table, else in decimal.
void JournalAppendSymbol(std::string& line, CTuint32 value);
void JournalAppend(std::string& line, CTint32 value);
void JournalAppend(std::string& line, float value);
void JournalAppend(std::string& line, CTmode mode);
void JournalAppend(std::string& line, CTstatus status);
void JournalAppend(std::string& line, const char* text);
void JournalAppend(std::string& line, const CTirange* range);
void JournalAppend(std::string& line, const CTfrange* range);
void JournalAppend(std::string& line, JournalOut out);
void JournalAppend(std::string& line, JournalCursor cursor);
void JournalAppend(std::string& line, JournalRecord record);
void JournalAppend(std::string& line, JournalList<CTuint32> list);
void JournalAppend(std::string& line, JournalList<CTint32> list);
void JournalAppend(std::string& line, JournalList<const char*> list);

// The depth of library calls in progress: entering answers true for the
// outermost one.
bool JournalEnter();
void JournalLeave();
// The journal's file, or null when no journal is kept.
const char* JournalPath();
// Appends the line and a line feed to the journal file.
void JournalWriteLine(const std::string& line);
// Appends the text of a call, without its line end, to the journal file,
// behind a line end when the file's last line was left without one (by a
// process that ended in a call).
void JournalWriteCall(const std::string& call);

// Which arguments of the function are symbols (bit N for argument N, from 0).
CTuint32 JournalSymbolArguments(const char* function);

// Where a call leaves the status that its line ends with.
struct JournalOutcome {
    bool known = false;
    const CTtranInfo* record = nullptr;  // when the call has a record
    bool hasRecord = false;
    const CTuint32* error = nullptr;  // when the call's last argument is its error
    bool hasError = false;
};
// The status the outcome shows once the call has returned, " = OK" and the
// like, or nothing; then the line end.
std::string JournalOutcomeText(const JournalOutcome& outcome);

// One argument's text, and what it tells of the call's outcome.
template <typename Arg>
void JournalArgument(std::string& line, const Arg& arg, bool /*symbol*/, bool /*last*/, JournalOutcome& /*outcome*/) {
    JournalAppend(line, arg);
}
inline void JournalArgument(std::string& line, CTuint32 value, bool symbol, bool /*last*/,
                            JournalOutcome& /*outcome*/) {
    if (symbol) {
        JournalAppendSymbol(line, value);
    } else {
        JournalAppend(line, value);
    }
}
void JournalArgument(std::string& line, JournalCursor cursor, bool symbol, bool last, JournalOutcome& outcome);
void JournalArgument(std::string& line, JournalList<CTuint32> list, bool symbol, bool last, JournalOutcome& outcome);
void JournalArgument(std::string& line, JournalOut out, bool symbol, bool last, JournalOutcome& outcome);

// Taken first by every public function: counts the call's depth and, for a
// call from outside while a journal is kept, writes its line before the call
// runs and its status when it returns.
class ClientCallGuard {
public:
    template <typename... Args>
    explicit ClientCallGuard(const char* function, const Args&... args) : outermost(JournalEnter()) {
        if (!outermost || JournalPath() == nullptr) return;
        journaled = true;
        const CTuint32 symbols = JournalSymbolArguments(function);
        std::string line(function);
        line += '(';
        CTuint32 index = 0;
        constexpr CTuint32 kCount = sizeof...(Args);
        ((line += index == 0 ? "" : ", ",
          JournalArgument(line, args, ((symbols >> index) & 1u) != 0, index + 1 == kCount, outcome), ++index),
         ...);
        line += ')';
        JournalWriteCall(line);
    }
    ~ClientCallGuard() {
        if (journaled) JournalWriteLine(JournalOutcomeText(outcome));
        JournalLeave();
    }
    ClientCallGuard(const ClientCallGuard&) = delete;
    ClientCallGuard& operator=(const ClientCallGuard&) = delete;

    // The call came from outside the library.
    bool Outermost() const { return outermost; }

private:
    const bool outermost;
    bool journaled = false;
    JournalOutcome outcome;
};
