// The data-element formatter: the text of a key-value set or of a single
// 32-bit value, and the symbol translator over the loaded symbol table.
//
// A set prints as "{}" when empty, else as "{", a line feed, one line per
// entry in the set's order, "NAME (TYPE) = VALUE", indented four blanks per
// level, and "}" at the indentation of the level above; no line feed follows
// the last "}". A nested set's text opens on its entry's line. The formatter
// reads sets through the key-value-set calls only.

#include "data_element.h"
#include "journal.h"

#include "ct_errors.h"
#include "ct_kvs.h"
#include "vx_symbols.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Counts levels from 1 for the outermost set: a set at exactly this level is still printed in
// full, and one level deeper prints as "{...}". This is what ends the recursion between AppendSet
// and AppendEntryValue.
constexpr std::size_t kMaxFormatLevels = DEtoA_maxLevels;
// Counts characters without the terminator, so DEtoA allocates one more than the text it has
// built.
constexpr std::size_t kMaxTextLength = DEtoA_maxTextLength;
constexpr std::size_t kIndentWidth = 4;
// A name of the symbol table (at most 255 characters) and its terminator.
constexpr CTuint32 kSymbolNameSize = 256;
// Room for one number: the widest "%f" of a float is 47 characters.
constexpr std::size_t kNumberTextSize = 64;

// The first member is the outcome, 1 for success, as the test of SymbolToName's result in
// VXsym_SymbolTranslator also reads it; the refusals below carry their CTerr code in the second.
constexpr VX_Status kSuccess{1, 0, 0};
constexpr VX_Status kBadArgument{0, CTerr_BadArgument, 0};
constexpr VX_Status kBadHandle{0, CTerr_BadHandle, 0};

struct TypeName {
    CTvaltyp type;
    const char* name;
};
// A name here does not promise a printed value. BOOLARRAY or FLOATARRAY, for example, has a name
// but no case in AppendEntryValue, so its line reads "NAME (FLOATARRAY) = <unreadable>".
constexpr TypeName kTypeNames[] = {
    {CTkvs_valtypInt, "INT"},
    {CTkvs_valtypUInt, "UINT"},
    {CTkvs_valtypBool, "BOOL"},
    {CTkvs_valtypSession, "SESSION"},
    {CTkvs_valtypGroup, "GROUP"},
    {CTkvs_valtypConnection, "CONNECTION"},
    {CTkvs_valtypConference, "CONFERENCE"},
    {CTkvs_valtypSymbol, "SYMBOL"},
    {CTkvs_valtypFloat, "FLOAT"},
    {CTkvs_valtypContainer, "CONTAINER"},
    {CTkvs_valtypDataObject, "DATAOBJECT"},
    {CTkvs_valtypError, "ERROR"},
    {CTkvs_valtypStatus, "STATUS"},
    {CTkvs_valtypService, "SERVICE"},
    {CTkvs_valtypIRange, "IRANGE"},
    {CTkvs_valtypFRange, "FRANGE"},
    {CTkvs_valtypKVSet, "KVS"},
    {CTkvs_valtypString, "STRING"},
    {CTkvs_valtypIntArray, "INTARRAY"},
    {CTkvs_valtypUIntArray, "UINTARRAY"},
    {CTkvs_valtypBoolArray, "BOOLARRAY"},
    {CTkvs_valtypFRangeArray, "FRANGEARRAY"},
    {CTkvs_valtypIRangeArray, "IRANGEARRAY"},
    {CTkvs_valtypKVSetArray, "KVSARRAY"},
    {CTkvs_valtypSessionArray, "SESSIONARRAY"},
    {CTkvs_valtypGroupArray, "GROUPARRAY"},
    {CTkvs_valtypConnectionArray, "CONNECTIONARRAY"},
    {CTkvs_valtypBulkData, "BULKDATA"},
    {CTkvs_valtypSymbolArray, "SYMBOLARRAY"},
    {CTkvs_valtypFloatArray, "FLOATARRAY"},
    {CTkvs_valtypConferenceArray, "CONFERENCEARRAY"},
    {CTkvs_valtypServiceArray, "SERVICEARRAY"},
    {CTkvs_valtypStringArray, "STRINGARRAY"},
    {CTkvs_valtypErrorArray, "ERRORARRAY"},
    {CTkvs_valtypStatusArray, "STATUSARRAY"},
};

// Status names by code, CT_statusStarted first.
constexpr const char* kStatusNames[] = {"STARTED", "OK", "WARNING", "FAIL", "FATAL", "TIMEOUT", "DESTROY"};

// What a value that cannot be read prints as.
constexpr std::string_view kUnreadable = "<unreadable>";

// Null for a type outside the table; AppendSet then prints the type's number between the
// parentheses.
const char* TypeNameOf(CTvaltyp type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return nullptr;
}

// A type listed here is also a word type through IsWordType. It is then read with CTkvs_GetObject,
// printed as an unsigned number, and accepted by DEtoA as a single value.
bool IsHandleType(CTvaltyp type) {
    switch (type) {
        case CTkvs_valtypSession:
        case CTkvs_valtypGroup:
        case CTkvs_valtypConnection:
        case CTkvs_valtypConference:
        case CTkvs_valtypContainer:
        case CTkvs_valtypDataObject:
        case CTkvs_valtypService:
            return true;
        default:
            return false;
    }
}

// The types whose value is one 32-bit word.
bool IsWordType(CTvaltyp type) {
    switch (type) {
        case CTkvs_valtypInt:
        case CTkvs_valtypUInt:
        case CTkvs_valtypBool:
        case CTkvs_valtypSymbol:
        case CTkvs_valtypFloat:
        case CTkvs_valtypError:
        case CTkvs_valtypStatus:
            return true;
        default:
            return IsHandleType(type);
    }
}

// The arrays that share CTkvs_GetObjectArray. Arrays with a getter of their own have their own
// cases in AppendEntryValue and must stay out of this list.
bool IsObjectArrayType(CTvaltyp type) {
    switch (type) {
        case CTkvs_valtypSessionArray:
        case CTkvs_valtypGroupArray:
        case CTkvs_valtypConnectionArray:
        case CTkvs_valtypConferenceArray:
        case CTkvs_valtypServiceArray:
            return true;
        default:
            return false;
    }
}

// The format must take exactly one unsigned value, since snprintf cannot check it; the callers
// here pass "%u", at most 10 digits for 32 bits.
std::string Number(const char* format, CTuint32 value) {
    char text[kNumberTextSize];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string SignedNumber(CTint32 value) {
    char text[kNumberTextSize];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// "%f" prints six decimals, so 1.5 becomes "1.500000", and a small value such as 0.0000001 becomes
// "0.000000".
std::string RealNumber(float value) {
    char text[kNumberTextSize];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// Builds the text of one data element, cut at kMaxTextLength.
class TextBuilder {
public:
    // Both pointers are kept, not copied or owned, and are used during the Append calls. A null
    // translator is allowed: symbols then print as "@" and their number.
    TextBuilder(CTsymbolTranslator translator, void* context) : translator_(translator), context_(context) {}

    const std::string& Text() const { return text_; }

    // Every piece of text passes through here, so this is the one place that keeps the length
    // limit. With room for 3 characters, "False" goes in as "Fal" and full_ is set; from then on
    // everything is dropped, closing braces and brackets included. A part that fits exactly does
    // not set full_; the next non-empty part does. As text_ never exceeds the limit, the
    // subtraction for the room cannot wrap.
    void Append(std::string_view part) {
        if (full_) return;
        const std::size_t room = kMaxTextLength - text_.size();
        if (part.size() > room) {
            part = part.substr(0, room);
            full_ = true;
        }
        text_.append(part);
    }

    // A single 32-bit value of a word type.
    void AppendWord(CTvaltyp type, CTuint32 word) {
        // The word holds the value's bits, not a converted number: 0xFFFFFFFF prints as "-1" for
        // an INT and as "4294967295" for a UINT, and 0x3FC00000 prints as "1.500000" for a FLOAT.
        switch (type) {
            case CTkvs_valtypInt:
                Append(SignedNumber(static_cast<CTint32>(word)));
                break;
            case CTkvs_valtypBool:
                Append(word != 0 ? "True" : "False");
                break;
            case CTkvs_valtypSymbol:
            case CTkvs_valtypError:
                AppendSymbol(word);
                break;
            case CTkvs_valtypFloat:
                Append(RealNumber(std::bit_cast<float>(word)));
                break;
            case CTkvs_valtypStatus:
                // The word is the index, so 0 gives "STARTED" and 6 gives "DESTROY"; 7 is past the
                // table and prints as "7". The word is unsigned, so one upper bound is enough.
                if (word < std::size(kStatusNames)) {
                    Append(kStatusNames[word]);
                } else {
                    Append(Number("%u", word));
                }
                break;
            default:  // UINT and object handles
                Append(Number("%u", word));
                break;
        }
    }

    // A set's text at the level (the outermost set is level 1).
    void AppendSet(CTkvs_ct set, std::size_t level) {
        // Tested before the set is touched, so that even a set that contains itself ends here.
        if (level > kMaxFormatLevels) {
            Append("{...}");
            return;
        }
        CTuint32 count = 0;
        // Reached with a failure mainly for nested sets, which leave "<unreadable>" in their
        // entry's line; DEtoA has already tested the outermost set and refuses the whole call
        // instead.
        if (CTkvs_NumElements(set, &count, nullptr) != CT_statusOK) {
            Append(kUnreadable);
            return;
        }
        if (count == 0) {
            Append("{}");
            return;
        }
        Append("{\n");
        CTkey key = Kvs_keyStart;
        // At most count steps, so that the walk ends whatever the set answers.
        for (CTuint32 step = 0; step < count && !full_; ++step) {
            CTvaltyp type = CTkvs_valtypNull;
            // The call moves key on to the next entry and reports its type, so key must carry over
            // from step to step. A failure or an early end stops the walk, but the entries printed
            // so far stay and the brace below is still appended.
            if (CTkvs_GetNextKey(set, &key, &type, nullptr) != CT_statusOK || key == Kvs_keyEnd) break;
            AppendIndent(level);
            AppendSymbol(key);
            Append(" (");
            const char* name = TypeNameOf(type);
            // The number is a temporary string, hence the common std::string type of both
            // branches; it lives until Append has copied it.
            Append(name != nullptr ? std::string(name) : Number("%u", type));
            Append(") = ");
            // The value follows on the same line, and a nested set brings its own lines. At level
            // 1 an INT entry of -1 gives four blanks, "NAME (INT) = -1" and the line feed added
            // next.
            AppendEntryValue(set, key, type, level);
            Append("\n");
        }
        // One level less than the entries: the outermost brace stands at column 0, and that of a
        // set at level 2 after four blanks, under the start of the entry that holds it.
        AppendIndent(level - 1);
        Append("}");
    }

private:
    void AppendIndent(std::size_t level) { Append(std::string(level * kIndentWidth, ' ')); }

    // A name counts only if the translator answers exactly 1 and leaves text in the buffer.
    // Otherwise the symbol stays identifiable by number, symbol 42 as "@42".
    void AppendSymbol(CTkey symbol) {
        char name[kSymbolNameSize] = {};
        if (translator_ != nullptr && translator_(symbol, name, kSymbolNameSize, context_) == 1) {
            // A translator supplied by the caller may fill the whole buffer, so the terminator is
            // set here before the name is read as a string.
            name[kSymbolNameSize - 1] = '\0';
            if (name[0] != '\0') {
                Append(name);
                return;
            }
        }
        Append("@" + Number("%u", symbol));
    }

    void AppendQuoted(const char* text) {
        // Serves items of a string array; a single string entry that is null is caught in
        // AppendEntryValue and prints as "<unreadable>".
        if (text == nullptr) {
            Append("<null>");
            return;
        }
        Append("\"");
        Append(text);
        Append("\"");
    }

    // The value of a word-type entry, read by its own type's call.
    static bool ReadWord(CTkvs_ct set, CTkey key, CTvaltyp type, CTuint32& word) {
        // The counterpart of AppendWord: INT and FLOAT values are packed into the word as bits and
        // unpacked there, so the two switches must treat a type alike. The word is meaningful only
        // when the result is true.
        switch (type) {
            case CTkvs_valtypInt: {
                CTint32 value = 0;
                if (CTkvs_GetInt(set, key, &value, nullptr) != CT_statusOK) return false;
                word = static_cast<CTuint32>(value);
                return true;
            }
            case CTkvs_valtypUInt:
                return CTkvs_GetUInt(set, key, &word, nullptr) == CT_statusOK;
            case CTkvs_valtypBool:
                return CTkvs_GetBool(set, key, &word, nullptr) == CT_statusOK;
            case CTkvs_valtypSymbol:
                return CTkvs_GetSymbol(set, key, &word, nullptr) == CT_statusOK;
            case CTkvs_valtypError:
                return CTkvs_GetError(set, key, &word, nullptr) == CT_statusOK;
            case CTkvs_valtypFloat: {
                float value = 0.0F;
                if (CTkvs_GetFloat(set, key, &value, nullptr) != CT_statusOK) return false;
                word = std::bit_cast<CTuint32>(value);
                return true;
            }
            case CTkvs_valtypStatus: {
                CTstatus value = CT_statusStarted;
                if (CTkvs_GetStatus(set, key, &value, nullptr) != CT_statusOK) return false;
                word = value;
                return true;
            }
            default:
                // The type test comes first, so a type that is no handle fails without a call on
                // the set.
                return IsHandleType(type) && CTkvs_GetObject(set, key, &word, nullptr) == CT_statusOK;
        }
    }

    // "[e1, e2, ...]" of 32-bit items, each printed as the item type.
    template <typename Item>
    void AppendWords(const Item* items, CTuint32 count, CTvaltyp itemType) {
        Append("[");
        // Once the text is full the remaining items could add nothing, so a long array is not
        // walked to its end. A count of 0 gives "[]".
        for (CTuint32 i = 0; i < count && !full_; ++i) {
            if (i != 0) Append(", ");
            // Items must be integers. The cast keeps the bits of a CTint32, so -5 becomes
            // 4294967291 and AppendWord turns it back into "-5"; a float would be converted by
            // value here, 1.5 to 1, and then misread as bits.
            AppendWord(itemType, static_cast<CTuint32>(items[i]));
        }
        Append("]");
    }

    // Word types are finished first. In the switch below, a case that prints its value returns,
    // and a break means that nothing was printed and leads to the "<unreadable>" at the end. A new
    // case must keep to this, or its value would be followed by that mark.
    void AppendEntryValue(CTkvs_ct set, CTkey key, CTvaltyp type, std::size_t level) {
        if (IsWordType(type)) {
            CTuint32 word = 0;
            if (ReadWord(set, key, type, word)) {
                AppendWord(type, word);
            } else {
                Append(kUnreadable);
            }
            return;
        }
        CTuint32 count = 0;
        switch (type) {
            case CTkvs_valtypIRange: {
                CTirange range{};
                if (CTkvs_GetIRange(set, key, &range, nullptr) != CT_statusOK) break;
                // A range from 1 to 5 prints as "[1->5]".
                Append("[" + SignedNumber(range.lower) + "->" + SignedNumber(range.upper) + "]");
                return;
            }
            case CTkvs_valtypFRange: {
                CTfrange range{};
                if (CTkvs_GetFRange(set, key, &range, nullptr) != CT_statusOK) break;
                Append("[" + RealNumber(range.lower) + "->" + RealNumber(range.upper) + "]");
                return;
            }
            case CTkvs_valtypString: {
                const char* text = nullptr;
                if (CTkvs_GetString(set, key, &text, nullptr) != CT_statusOK || text == nullptr) break;
                AppendQuoted(text);
                return;
            }
            case CTkvs_valtypKVSet: {
                CTkvs_ct nested = 0;
                if (CTkvs_GetKVSet(set, key, &nested, nullptr) != CT_statusOK) break;
                // The deeper level indents the nested entries and counts towards kMaxFormatLevels.
                AppendSet(nested, level + 1);
                return;
            }
            case CTkvs_valtypIntArray: {
                const CTint32* items = nullptr;
                if (CTkvs_GetIntArray(set, key, &items, &count, nullptr) != CT_statusOK) break;
                AppendWords(items, count, CTkvs_valtypInt);
                return;
            }
            case CTkvs_valtypUIntArray: {
                const CTuint32* items = nullptr;
                if (CTkvs_GetUIntArray(set, key, &items, &count, nullptr) != CT_statusOK) break;
                AppendWords(items, count, CTkvs_valtypUInt);
                return;
            }
            case CTkvs_valtypSymbolArray: {
                const CTkey* items = nullptr;
                if (CTkvs_GetSymbolArray(set, key, &items, &count, nullptr) != CT_statusOK) break;
                AppendWords(items, count, CTkvs_valtypSymbol);
                return;
            }
            case CTkvs_valtypStringArray: {
                const char* const* items = nullptr;
                if (CTkvs_GetStringArray(set, key, &items, &count, nullptr) != CT_statusOK) break;
                Append("[");
                for (CTuint32 i = 0; i < count && !full_; ++i) {
                    if (i != 0) Append(", ");
                    AppendQuoted(items[i]);
                }
                Append("]");
                return;
            }
            default:
                // Keeps types without a reader away from CTkvs_GetObjectArray.
                if (!IsObjectArrayType(type)) break;
                const CTuint32* items = nullptr;
                if (CTkvs_GetObjectArray(set, key, &items, &count, nullptr) != CT_statusOK) break;
                // Handles print as plain unsigned numbers, just as a single handle does in
                // AppendWord.
                AppendWords(items, count, CTkvs_valtypUInt);
                return;
        }
        Append(kUnreadable);
    }

    CTsymbolTranslator translator_;
    void* context_;
    std::string text_;
    bool full_ = false;
};

}  // namespace

// Fits the translator parameter of DEtoA and needs no context. It returns 1 with a terminated
// name, or 0 with the buffer untouched when there is no buffer, no loaded table or no name for the
// symbol.
int VXsym_SymbolTranslator(CTkey symbol, char* name, CTuint32 size, void* /*context*/) {
    if (name == nullptr || size == 0 || pNXLSSymbolTable == nullptr) return 0;
    const char* found = nullptr;
    if (pNXLSSymbolTable->SymbolToName(symbol, &found).status != 1 || found == nullptr) return 0;
    // The size includes the terminator: with size 4, "ABCDE" is cut to "ABC". Size 0 was refused
    // above, so size - 1 cannot wrap.
    const std::size_t length = std::min<std::size_t>(std::strlen(found), size - 1);
    std::memcpy(name, found, length);
    name[length] = '\0';
    return 1;
}

// On success the caller owns the text and must release it with DEtoA_Free. On a refusal *text is
// null, provided text itself was not.
VX_Status DEtoA(const CTdataElement* element, char** text, CTsymbolTranslator translator, void* context) {
    // The element as its type and value; the set calls it makes are its own.
    const ClientCallGuard call("DEtoA", element != nullptr ? element->type : 0u,
                               element != nullptr ? element->value : 0u, Out(text));
    if (text == nullptr) return kBadArgument;
    *text = nullptr;
    // Tested after *text is cleared, so that the caller finds null there rather than an old
    // pointer.
    if (element == nullptr) return kBadArgument;
    TextBuilder builder(translator, context);
    if (element->type == CTkvs_valtypKVSet) {
        CTuint32 count = 0;
        // Only the success of this call matters here; AppendSet asks for the count again. Without
        // the test, a bad outermost handle would come back as a successful "<unreadable>".
        if (CTkvs_NumElements(element->value, &count, nullptr) != CT_statusOK) return kBadHandle;
        builder.AppendSet(element->value, 1);
    } else if (IsWordType(element->type)) {
        builder.AppendWord(element->type, element->value);
    } else {
        // Strings, ranges and arrays are printed only as entries of a set, never as a single
        // element.
        return kBadArgument;
    }
    const std::string& built = builder.Text();
    *text = new char[built.size() + 1];
    // The extra byte copies the terminator that c_str() guarantees.
    std::memcpy(*text, built.c_str(), built.size() + 1);
    return kSuccess;
}

void DEtoA_Free(char* text) {
    const ClientCallGuard call("DEtoA_Free", Out(text));
    // Matches the new char[] in DEtoA, so only text from there may be passed; null has no effect.
    delete[] text;
}
