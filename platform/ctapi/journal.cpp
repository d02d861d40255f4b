// The call journal: argument texts, the depth count and the file.

#include "journal.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace {

int depth = 0;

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

void JournalAppend(std::string& line, CTint32 value) { line += std::to_string(value); }

void JournalAppend(std::string& line, float value) {
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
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
    for (; text[length] != '\0' && length < kJournalMaxText; ++length) {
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

bool JournalEnter() { return depth++ == 0; }

void JournalLeave() { --depth; }

const char* JournalPath() {
    const char* path = std::getenv(kJournalVariable);
    return path != nullptr && *path != '\0' ? path : nullptr;
}

void JournalWriteLine(const std::string& line) {
    const char* path = JournalPath();
    if (path == nullptr) return;
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << line << '\n';
    file.flush();
}
