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

inline JournalOut Out(const void* pointer) { return JournalOut{pointer}; }
inline JournalCursor Cursor(const CTkey* key) { return JournalCursor{key}; }
inline JournalRecord Record(const CTtranInfo* record) { return JournalRecord{record}; }
template <typename Item>
JournalList<Item> List(const Item* items, CTuint32 count) {
    return JournalList<Item>{items, count};
}

// Appending one argument's text to a line.
void JournalAppend(std::string& line, CTuint32 value);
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

// Taken first by every public function: counts the call's depth and, for a
// call from outside while a journal is kept, writes its line.
class ClientCallGuard {
public:
    template <typename... Args>
    explicit ClientCallGuard(const char* function, const Args&... args) : outermost(JournalEnter()) {
        if (!outermost || JournalPath() == nullptr) return;
        std::string line(function);
        line += '(';
        bool first = true;
        ((line += first ? "" : ", ", first = false, JournalAppend(line, args)), ...);
        line += ')';
        JournalWriteLine(line);
    }
    ~ClientCallGuard() { JournalLeave(); }
    ClientCallGuard(const ClientCallGuard&) = delete;
    ClientCallGuard& operator=(const ClientCallGuard&) = delete;

    // The call came from outside the library.
    bool Outermost() const { return outermost; }

private:
    const bool outermost;
};
