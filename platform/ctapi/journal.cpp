// The call journal: argument texts, the depth count and the file.

#include "journal.h"

#include "vx_symbols.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Turns a library call's arguments and outcome into text and appends it to the journal file.
// ClientCallGuard drives the order: JournalEnter, JournalSymbolArguments to learn which arguments
// print by name, then one JournalArgument per argument, which also notes in a JournalOutcome where
// the status will be found. JournalWriteCall stores the unfinished line before the call runs;
// afterwards JournalOutcomeText and JournalWriteLine complete it, and JournalLeave comes last.
// This count is shared by all guards, so that nested calls stay out of the journal; the file is
// opened anew for each write.
int depth = 0;

// The names of the statuses a call answers, as the shell prints them.
struct StatusName {
    CTuint32 status;
    const char* name;
};
// A status without an entry here, such as CT_statusDestroy, prints as its decimal code.
constexpr StatusName kStatusNames[] = {
    {CT_statusStarted, "STARTED"}, {CT_statusOK, "OK"},       {CT_statusWarning, "WARNING"},
    {CT_statusFail, "FAIL"},       {CT_statusFatal, "FATAL"}, {CTses_statusTimeout, "TIMEOUT"},
};

// The functions with symbol arguments (keys, errors, commands, conditions),
// by the arguments' places from 0; a key list or a key cursor at such a
// place shows its items by name. Every CTkvs_Get and CTkvs_Put function has
// its key at place 1 besides.
struct SymbolArguments {
    const char* function;
    CTuint32 places;
};
// Places combine by OR: Place(2) | Place(3) is 4 | 8 = 12, marking the third and fourth arguments.
constexpr CTuint32 Place(unsigned index) { return 1u << index; }
// Names are compared whole and with case against the one the guard is given, so an entry must be
// spelled exactly like it; a mismatch just prints the argument in decimal.
constexpr SymbolArguments kSymbolArguments[] = {
    {"CTadm_StopService", Place(2)},
    {"CTadm_DoAdmin", Place(2)},
    {"CTadm_SetTargetServerLevel", Place(2)},
    {"CTadm_GetCounterValues", Place(1)},
    {"CTconn_Attach", Place(2) | Place(3)},
    {"CTconn_Bridge", Place(2) | Place(3)},
    {"CTconn_Loopback", Place(2) | Place(3)},
    {"CTconn_SetDataFlow", Place(1)},
    {"CTcont_GetParameters", Place(2)},
    {"CTcont_OpenObject", Place(2)},
    {"CTgrp_GetGroupInfo", Place(1)},
    {"CTgrp_GetParameters", Place(1)},
    {"CTgrp_GetParameterNames", Place(1)},
    {"CTgrp_GetParameterRange", Place(1)},
    {"CTgrp_Retrieve", Place(1)},
    {"CTplyr_AdjustSpeed", Place(1)},
    {"CTplyr_AdjustVolume", Place(1)},
    {"CTkvs_GetNextKey", Place(1)},
    {"CTkvs_GetType", Place(1)},
    {"CTkvs_Remove", Place(1)},
    {"CTkvs_PutError", Place(1) | Place(2)},
    {"CTkvs_PutSymbol", Place(1) | Place(2)},
    {"CTkvs_PutSymbolArray", Place(1) | Place(2)},
    {"CTses_GetParameters", Place(1)},
    {"CTsym_SymbolToName", Place(1)},
    {"VXaia_SendRequest", Place(2)},
};
constexpr const char* kKvsGetPrefix = "CTkvs_Get";
constexpr const char* kKvsPutPrefix = "CTkvs_Put";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Takes an unsigned byte so that the shift gives an index from 0 to 15; 0x1B becomes \x1B.
void AppendHexByte(std::string& line, unsigned char byte) {
    const char* const digits = "0123456789ABCDEF";
    line += "\\x";
    line += digits[byte >> 4];
    line += digits[byte & 0x0F];
}

template <typename Item>
void AppendList(std::string& line, const JournalList<Item>& list) {
    if (list.items == nullptr) {
        line += "NULL";
        return;
    }
    // A list over the limit is replaced whole, without reading an item; exactly kJournalMaxItems
    // items are still written out. A count of 0 with a non-null pointer gives [].
    if (list.count > kJournalMaxItems) {
        line += "[...]";
        return;
    }
    line += '[';
    for (CTuint32 i = 0; i < list.count; ++i) {
        if (i != 0) line += ", ";
        JournalAppend(line, list.items[i]);
    }
    line += ']';
}

}  // namespace

void JournalAppend(std::string& line, CTuint32 value) { line += std::to_string(value); }

void JournalAppendSymbol(std::string& line, CTuint32 value) {
    const char* name = nullptr;
    // The table exists only between VXsym_Initialize and VXsym_Shutdown, hence the null test. The
    // name belongs to the table, so its text is copied into the line at once.
    if (pNXLSSymbolTable != nullptr && pNXLSSymbolTable->SymbolToName(value, &name).status == 1 && name != nullptr) {
        line += name;
    } else {
        JournalAppend(line, value);
    }
}

void JournalAppend(std::string& line, CTint32 value) { line += std::to_string(value); }

void JournalAppend(std::string& line, float value) {
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    // std::to_chars writes no terminator; result.ptr marks the end of the text.
    line.append(text, result.ptr);
}

void JournalAppend(std::string& line, CTmode mode) {
    switch (mode) {
        case CT_modeSync:
            line += "SYNC";
            return;
        case CT_modeAsync:
            line += "ASYNC";
            return;
    }
    // The cast selects the CTuint32 overload; passing mode itself would call this function again
    // without end.
    JournalAppend(line, static_cast<CTuint32>(mode));
}

void JournalAppend(std::string& line, CTstatus status) { JournalAppend(line, static_cast<CTuint32>(status)); }

void JournalAppend(std::string& line, const char* text) {
    if (text == nullptr) {
        line += "NULL";
        return;
    }
    line += '"';
    std::size_t length = 0;
    // The limit counts characters of the source, not of the escaped output. The terminator is
    // tested first, so a text of exactly kJournalMaxText characters ends on it and is not marked
    // as cut.
    for (; text[length] != '\0' && length < kJournalMaxText; ++length) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters below; as unsigned they go into the line unchanged.
        const unsigned char c = static_cast<unsigned char>(text[length]);
        switch (c) {
            case '"':
                line += "\\\"";
                break;
            case '\\':
                line += "\\\\";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    AppendHexByte(line, c);
                } else {
                    line += static_cast<char>(c);
                }
        }
    }
    line += '"';
    if (text[length] != '\0') line += "...";
}

namespace {

template <typename Range>
void AppendRange(std::string& line, const Range* range) {
    if (range == nullptr) {
        line += "NULL";
        return;
    }
    line += '{';
    JournalAppend(line, range->lower);
    line += ", ";
    JournalAppend(line, range->upper);
    line += '}';
}

}  // namespace

void JournalAppend(std::string& line, const CTirange* range) { AppendRange(line, range); }

void JournalAppend(std::string& line, const CTfrange* range) { AppendRange(line, range); }

// Tests only whether the pointer is null: the line is built before the call runs, so what it
// points to has not been written yet.
void JournalAppend(std::string& line, JournalOut out) { line += out.pointer == nullptr ? "NULL" : "&"; }

void JournalAppend(std::string& line, JournalCursor cursor) {
    if (cursor.key == nullptr) {
        line += "NULL";
    } else {
        JournalAppend(line, *cursor.key);
    }
}

void JournalAppend(std::string& line, JournalRecord record) {
    const CTtranInfo* r = record.record;
    if (r == nullptr) {
        line += "NULL";
        return;
    }
    // Listed in the order of CTtranInfo's declaration; a field added there shows up in the journal
    // only when it is added here too.
    const CTuint32 fields[] = {r->size,        r->eventData, r->eventID,    r->qualifier, r->objectID,
                               r->objectClass, r->sessionID, r->sessionACT, r->status,    r->error,
                               r->suberror,    r->tranID,    r->msgType};
    line += '{';
    bool first = true;
    for (const CTuint32 field : fields) {
        if (!first) line += ", ";
        first = false;
        JournalAppend(line, field);
    }
    line += '}';
}

void JournalAppend(std::string& line, JournalList<CTuint32> list) { AppendList(line, list); }

void JournalAppend(std::string& line, JournalList<CTint32> list) { AppendList(line, list); }

void JournalAppend(std::string& line, JournalList<const char*> list) { AppendList(line, list); }

void JournalArgument(std::string& line, JournalCursor cursor, bool symbol, bool /*last*/,
                     JournalOutcome& /*outcome*/) {
    if (symbol && cursor.key != nullptr) {
        JournalAppendSymbol(line, *cursor.key);
    } else {
        JournalAppend(line, cursor);
    }
}

void JournalArgument(std::string& line, JournalList<CTuint32> list, bool symbol, bool /*last*/,
                     JournalOutcome& /*outcome*/) {
    // Null and overlong lists go to the plain form even when they hold symbols, so NULL and [...]
    // look the same for every list and the loop below has only readable items within the limit.
    if (!symbol || list.items == nullptr || list.count > kJournalMaxItems) {
        JournalAppend(line, list);
        return;
    }
    line += '[';
    for (CTuint32 i = 0; i < list.count; ++i) {
        if (i != 0) line += ", ";
        JournalAppendSymbol(line, list.items[i]);
    }
    line += ']';
}

void JournalArgument(std::string& line, JournalOut out, bool /*symbol*/, bool last, JournalOutcome& outcome) {
    JournalAppend(line, out);
    // The first record the call is handed tells its status; without one, its
    // last argument, when that is a word the call writes: its error.
    if (out.kind == JournalOut::Record && !outcome.hasRecord) {
        // Set for a null record too, which is how JournalOutcomeText tells "null record" (FAIL)
        // from "no record". Only the pointer is kept; it is read after the call, so the record
        // must live until the guard is destroyed.
        outcome.hasRecord = true;
        outcome.record = static_cast<const CTtranInfo*>(out.pointer);
    } else if (out.kind == JournalOut::Word && last) {
        outcome.hasError = true;
        outcome.error = static_cast<const CTuint32*>(out.pointer);
    }
}

std::string JournalOutcomeText(const JournalOutcome& outcome) {
    CTuint32 status = CT_statusFail;
    CTuint32 error = 0;
    // A record takes precedence over an error word when the call has both.
    if (outcome.hasRecord) {
        // A null record fails every call.
        if (outcome.record != nullptr) {
            status = outcome.record->status;
            error = outcome.record->error;
        }
    } else if (outcome.hasError && outcome.error != nullptr) {
        error = *outcome.error;
        // With no record the status is derived: an error word of 0 gives " = OK", any other gives
        // " = FAIL" and the error.
        status = error == 0 ? CT_statusOK : CT_statusFail;
    } else {
        // An empty text still has its use: JournalWriteLine then adds just the line feed that
        // closes the call's line.
        return std::string();
    }
    std::string text = " = ";
    const char* name = nullptr;
    for (const StatusName& entry : kStatusNames) {
        if (entry.status == status) name = entry.name;
    }
    if (name != nullptr) {
        text += name;
    } else {
        JournalAppend(text, status);
    }
    if (error != 0) {
        text += ' ';
        JournalAppendSymbol(text, error);
    }
    return text;
}

CTuint32 JournalSymbolArguments(const char* function) {
    if (function == nullptr) return 0;
    // The prefix covers the whole Get and Put families, and the table adds to it: CTkvs_PutSymbol
    // starts with 2 and gets 2 | 4, so 6, its key and its value.
    CTuint32 places = StartsWith(function, kKvsGetPrefix) || StartsWith(function, kKvsPutPrefix) ? Place(1) : 0;
    for (const SymbolArguments& entry : kSymbolArguments) {
        if (std::strcmp(entry.function, function) == 0) places |= entry.places;
    }
    return places;
}

// Compares the count before the increment, so 0 means a call from outside. Nested calls count as
// well, so each enter needs its own JournalLeave, or no later call would be seen as outermost.
bool JournalEnter() { return depth++ == 0; }

void JournalLeave() { --depth; }

const char* JournalPath() {
    const char* path = std::getenv(kJournalVariable);
    // An empty value counts as no journal. The environment is read on every use, so nothing is
    // cached between calls.
    return path != nullptr && *path != '\0' ? path : nullptr;
}

void JournalWriteLine(const std::string& line) {
    const char* path = JournalPath();
    if (path == nullptr) return;
    // Binary mode keeps the line feed a single byte on every platform, which the last-byte test in
    // JournalWriteCall relies on.
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << line << '\n';
    file.flush();
}

void JournalWriteCall(const std::string& call) {
    const char* path = JournalPath();
    if (path == nullptr) return;
    // A journal whose last line a process left without its line end (it
    // ended in a call) gets one first.
    std::string text;
    {
        std::ifstream before(path, std::ios::binary | std::ios::ate);
        // Opened at the end, the stream's position is the file's size. A missing or empty file has
        // no last byte to look at and gets no extra line feed.
        if (before && before.tellg() > 0) {
            before.seekg(-1, std::ios::end);
            char last = '\n';
            if (before.get(last) && last != '\n') text += '\n';
        }
    }
    // No line feed follows the call: the line stays open for the status that JournalWriteLine
    // appends.
    text += call;
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << text;
    file.flush();
}
