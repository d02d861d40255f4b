// The names of type codes, statuses, object classes and modes, and the text
// form of every value type in both directions.
//
// One table describes the value types: each row holds a code, its display
// name, the name a tester types for it, its printer and its parser. Var2Str,
// Str2Var, Type2Str and Str2Type all look the code up there, so adding a type
// touches one row.
//
// Numbers are read digit by digit into an unsigned 32-bit accumulator, so a
// number beyond the 32-bit range wraps as a 32-bit conversion does
// ('4294967297' reads as 1, '-2147483649' as 2147483647). A sign with no digit
// after it reads as 0.

#include "values/conversions.h"

#include "data_element.h"
#include "io/log.h"
#include "io/text.h"
#include "vx_symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A value area: room for the largest value (a transaction record takes 52).
constexpr std::size_t kValueAreaSize = 256;
// A STRING reading keeps at most this many characters, then the terminator.
constexpr std::size_t kMaxStringLength = 255;
// A key's text: a symbol-table name (at most 255 characters) or "@" and a number.
constexpr std::size_t kKeyTextSize = 256;
// A short value's text ("%d", "[%f->%f]", a name, ...) always fits.
constexpr std::size_t kShortTextSize = 260;
// The working area of a transaction record's text, terminator included.
constexpr std::size_t kRecordTextSize = 100000;
constexpr std::size_t kMaxRecordTextLength = kRecordTextSize - 1;
constexpr CTuint32 kDecimalBase = 10;

constexpr const char* kUnknownTypeName = "**Unknown**";
constexpr const char* kUnknownStatusName = "UNKNOWN";
constexpr const char* kUnknownClassName = "Unknown";
constexpr const char* kArrayText = "Array - Unsupported";
constexpr const char* kBulkDataText = "<** BulkData **>";
constexpr const char* kTruncatedStringWarning = "Warning Str2type() truncated CTkvs_valtypString";
constexpr const char* kStatusPrefix = "CT_status";

// ---------------------------------------------------------------------------
// Bounded copies. Every writer below goes through these: at most length - 1
// characters and a terminator; a length of 0 or less writes nothing.

void CopyBounded(const char* text, std::size_t count, char* destination, int length) {
    if (destination == nullptr || length <= 0) return;
    const std::size_t room = static_cast<std::size_t>(length) - 1;
    const std::size_t copied = count < room ? count : room;
    if (copied > 0) std::memcpy(destination, text, copied);
    destination[copied] = '\0';
}

void CopyBounded(const char* text, char* destination, int length) {
    if (destination == nullptr || length <= 0) return;
    CopyBounded(text, BoundedLength(text, static_cast<std::size_t>(length) - 1), destination, length);
}

// A formatted short text (every format here gives fewer than 260 characters).
template <typename... Args>
void PrintBounded(char* destination, int length, const char* format, Args... args) {
    char text[kShortTextSize];
    const int written = std::snprintf(text, sizeof text, format, args...);
    if (written < 0) return;
    CopyBounded(text, destination, length);
}

std::string Printed(const char* format, CTuint32 value) {
    char text[kShortTextSize];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

// Values are read out of and written into their areas byte-wise, whatever the
// area's alignment.
template <typename T>
T ValueAt(const void* value) {
    T result{};
    std::memcpy(&result, value, sizeof result);
    return result;
}

template <typename T>
void StoreAt(void* destination, const T& value) {
    std::memcpy(destination, &value, sizeof value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at the start of the text as a decimal number modulo 2^32; no
// digit reads as 0.
CTuint32 ReadDigits(const char* text) {
    CTuint32 value = 0;
    for (; IsDigit(*text); ++text) value = value * kDecimalBase + static_cast<CTuint32>(*text - '0');
    return value;
}

// ---------------------------------------------------------------------------
// Symbol-table lookups: a missing table finds nothing.

bool LookUpNumber(const char* text, CTuint32& value) {
    if (pNXLSSymbolTable == nullptr) return false;
    CTkey symbol = 0;
    if (pNXLSSymbolTable->NameToSymbol(text, &symbol).status == CT_statusOK) {
        value = symbol;
        return true;
    }
    CTuint32 unsignedValue = 0;
    if (pNXLSSymbolTable->NameToUint(text, &unsignedValue).status == CT_statusOK) {
        value = unsignedValue;
        return true;
    }
    CTint32 signedValue = 0;
    if (pNXLSSymbolTable->NameToInt(text, &signedValue).status == CT_statusOK) {
        value = static_cast<CTuint32>(signedValue);
        return true;
    }
    return false;
}

const char* LookUpKeyName(CTkey key) {
    if (pNXLSSymbolTable == nullptr) return nullptr;
    const char* name = nullptr;
    if (pNXLSSymbolTable->SymbolToName(key, &name).status != CT_statusOK) return nullptr;
    return name;
}

const char* LookUpString(const char* text) {
    if (pNXLSSymbolTable == nullptr) return nullptr;
    const char* constant = nullptr;
    if (pNXLSSymbolTable->NameToString(text, &constant).status != CT_statusOK) return nullptr;
    return constant;
}

// ---------------------------------------------------------------------------
// Printers: the value area, the destination and its length.

using Printer = void (*)(const void* value, char* destination, int length);

void PrintInt(const void* value, char* destination, int length) {
    PrintBounded(destination, length, "%d", static_cast<int>(ValueAt<CTint32>(value)));
}

void PrintUint(const void* value, char* destination, int length) {
    PrintBounded(destination, length, "%u", static_cast<unsigned>(ValueAt<CTuint32>(value)));
}

// Both words five characters wide; only the lowest byte counts.
void PrintBool(const void* value, char* destination, int length) {
    constexpr CTuint32 kLowestByte = 0xFF;
    CopyBounded((ValueAt<CTbool>(value) & kLowestByte) != 0 ? "True " : "False", destination, length);
}

void PrintKey(const void* value, char* destination, int length) {
    const CTkey key = ValueAt<CTkey>(value);
    Key2Str(key, destination, length);
}

void PrintFloat(const void* value, char* destination, int length) {
    PrintBounded(destination, length, "%f", static_cast<double>(ValueAt<float>(value)));
}

void PrintStatus(const void* value, char* destination, int length) {
    const char* name = CTstatus2Str(ValueAt<CTuint32>(value));
    CopyBounded(name != nullptr ? name : kUnknownStatusName, destination, length);
}

void PrintIRange(const void* value, char* destination, int length) {
    const CTirange range = ValueAt<CTirange>(value);
    PrintBounded(destination, length, "[%d->%d]", static_cast<int>(range.lower), static_cast<int>(range.upper));
}

void PrintFRange(const void* value, char* destination, int length) {
    const CTfrange range = ValueAt<CTfrange>(value);
    PrintBounded(destination, length, "[%f->%f]", static_cast<double>(range.lower), static_cast<double>(range.upper));
}

void PrintKvs(const void* value, char* destination, int length) {
    KVS2Str(ValueAt<CTkvs_ct>(value), destination, length);
}

// The value holds the address of the text; a missing text prints as "".
void PrintString(const void* value, char* destination, int length) {
    const char* text = ValueAt<const char*>(value);
    if (destination == nullptr || length <= 0) return;
    const std::string quoted = std::string("\"") + (text != nullptr ? text : "") + "\"";
    CopyBounded(quoted.c_str(), quoted.size(), destination, length);
}

void PrintArray(const void*, char* destination, int length) { CopyBounded(kArrayText, destination, length); }

void PrintValtyp(const void* value, char* destination, int length) {
    CopyBounded(Type2Str(ValueAt<CTvaltyp>(value)), destination, length);
}

void PrintTranInfo(const void* value, char* destination, int length) {
    const CTtranInfo record = ValueAt<CTtranInfo>(value);
    TranInfo2Str(&record, destination, length);
}

// ---------------------------------------------------------------------------
// Parsers: the text (never null here) and the destination; 1 or 0.

using Parser = int (*)(const char* text, void* destination);

// INT, UINT and the handles: a symbol-table name, or a decimal number with an
// optional sign. Hexadecimal is not recognised ('0x10' reads as 0).
int ReadNumber(const char* text, void* destination) {
    CTuint32 value = 0;
    if (LookUpNumber(text, value)) {
        StoreAt(destination, value);
        return 1;
    }
    if (IsDigit(text[0])) {
        value = ReadDigits(text);
    } else if (text[0] == '-') {
        value = 0U - ReadDigits(text + 1);
    } else if (text[0] == '+') {
        value = ReadDigits(text + 1);
    } else {
        return 0;
    }
    StoreAt(destination, value);
    return 1;
}

// A name, a number (non-zero is true), a word beginning with t or f, or "#"
// and such a letter. "#" and any other character succeeds without a value.
int ReadBool(const char* text, void* destination) {
    CTuint32 value = 0;
    if (LookUpNumber(text, value)) {
        StoreAt(destination, value);
        return 1;
    }
    const char first = FoldCase(text[0]);
    if (IsDigit(first)) {
        StoreAt(destination, static_cast<CTbool>(ReadDigits(text) != 0 ? 1 : 0));
    } else if (first == 't') {
        StoreAt(destination, static_cast<CTbool>(1));
    } else if (first == 'f') {
        StoreAt(destination, static_cast<CTbool>(0));
    } else if (first == '#') {
        const char letter = FoldCase(text[1]);
        if (letter == 't') StoreAt(destination, static_cast<CTbool>(1));
        if (letter == 'f') StoreAt(destination, static_cast<CTbool>(0));
    } else {
        return 0;
    }
    return 1;
}

int ReadKey(const char* text, void* destination) {
    CTkey key = 0;
    if (Str2Key(text, &key) == 0) return 0;
    StoreAt(destination, key);
    return 1;
}

// The leading number as strtof reads it; no number reads as 0.0. Always succeeds.
int ReadFloat(const char* text, void* destination) {
    StoreAt(destination, 0.0F);
    StoreAt(destination, std::strtof(text, nullptr));
    return 1;
}

int ReadStatus(const char* text, void* destination) {
    CTuint32 status = 0;
    if (Str2CTstatus(text, &status) == 0) return 0;
    StoreAt(destination, status);
    return 1;
}

int ReadIRange(const char* text, void* destination) {
    CTirange range{};
    if (Str2Range(text, CTkvs_valtypInt, &range.lower, &range.upper) == 0) return 0;
    StoreAt(destination, range);
    return 1;
}

int ReadFRange(const char* text, void* destination) {
    CTfrange range{};
    if (Str2Range(text, CTkvs_valtypFloat, &range.lower, &range.upper) == 0) return 0;
    StoreAt(destination, range);
    return 1;
}

// The text itself (or the string constant it names), cut to 255 characters
// with a warning.
int ReadString(const char* text, void* destination) {
    const char* constant = LookUpString(text);
    if (constant != nullptr) text = constant;
    const std::size_t length = BoundedLength(text, kMaxStringLength + 1);
    const bool truncated = length > kMaxStringLength;
    const std::size_t kept = truncated ? kMaxStringLength : length;
    char* area = static_cast<char*>(destination);
    std::memmove(area, text, kept);  // the text may lie in the area itself
    area[kept] = '\0';
    if (truncated) LogError(kTruncatedStringWarning);
    return 1;
}

int ReadMode(const char* text, void* destination) {
    CTmode mode = CT_modeSync;
    if (Str2Mode(text, &mode) == 0) return 0;
    StoreAt(destination, mode);
    return 1;
}

int ReadValtyp(const char* text, void* destination) {
    const CTvaltyp type = Str2Type(text);
    if (type == CTkvs_valtypNull) return 0;
    StoreAt(destination, type);
    return 1;
}

// ---------------------------------------------------------------------------
// The value types. A row without a display name shows as "**Unknown**", one
// without a typed name cannot be named by Str2Type, one without a printer
// prints nothing and one without a parser cannot be read.

struct W1T_ValueType {
    CTuint32 code;
    const char* displayName;
    const char* typedName;
    Printer print;
    Parser read;
};

constexpr W1T_ValueType kValueTypes[] = {
    {CTkvs_valtypNull, "NULL", nullptr, nullptr, nullptr},
    {CTkvs_valtypInt, "INT", "CTint", PrintInt, ReadNumber},
    {CTkvs_valtypUInt, "UINT", "CTuint", PrintUint, ReadNumber},
    {CTkvs_valtypBool, "BOOL", "CTbool", PrintBool, ReadBool},
    {CTkvs_valtypSession, "SESSION", "CTses_ct", PrintUint, ReadNumber},
    {CTkvs_valtypGroup, "GROUP", "CTgrp_ct", PrintUint, ReadNumber},
    {CTkvs_valtypConnection, "CONNECTION", "CTconn_ct", PrintUint, ReadNumber},
    {CTkvs_valtypConference, "CONFERENCE", "CTconf_ct", PrintUint, ReadNumber},
    {CTkvs_valtypSymbol, "SYMBOL", "CTsymbol", PrintKey, ReadKey},
    {CTkvs_valtypFloat, "FLOAT", "CTfloat", PrintFloat, ReadFloat},
    {CTkvs_valtypError, "ERROR", "CTerror", PrintKey, ReadKey},
    {CTkvs_valtypStatus, "STATUS", "CTstatus", PrintStatus, ReadStatus},
    {CTkvs_valtypService, "SERVICE", "CTsrv_ct", PrintUint, ReadNumber},
    {CTkvs_valtypIRange, "IRANGE", "CTirange", PrintIRange, ReadIRange},
    {CTkvs_valtypFRange, "FRANGE", "CTfrange", PrintFRange, ReadFRange},
    {CTkvs_valtypKVSet, "KVS", "CTkvs_ct", PrintKvs, nullptr},
    {CTkvs_valtypString, "STRING", "CTstring", PrintString, ReadString},
    {CTkvs_valtypBoolArray, "BOOLARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypFRangeArray, "FRANGEARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypIRangeArray, "IRANGEARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypKVSetArray, "KVSARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypSessionArray, "SESSIONARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypGroupArray, "GROUPARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypConnectionArray, "CONNECTIONARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypStringArray, "STRINGARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypErrorArray, "ERRORARRAY", nullptr, PrintArray, nullptr},
    {CTkvs_valtypStatusArray, "STATUSARRAY", nullptr, PrintArray, nullptr},
    // A mode is only ever a constant: it has a parser and no name.
    {W1T_typeMode, nullptr, nullptr, nullptr, ReadMode},
    {W1T_typeValtyp, "VALTYP", nullptr, PrintValtyp, ReadValtyp},
    {W1T_typeTranInfo, "TRANINFO", nullptr, PrintTranInfo, nullptr},
};

const W1T_ValueType* FindValueType(CTuint32 code) {
    for (const W1T_ValueType& row : kValueTypes) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Names of statuses and object classes.

struct CodeName {
    CTuint32 code;
    const char* name;
};

constexpr CodeName kStatusNames[] = {
    {CT_statusStarted, "STARTED"}, {CT_statusOK, "OK"},       {CT_statusWarning, "WARNING"},
    {CT_statusFail, "FAIL"},       {CT_statusFatal, "FATAL"}, {CTses_statusTimeout, "TIMEOUT"},
    {CT_statusDestroy, "DESTROY"},
};

// The words a status is read from, in the order they are tried; each is
// compared over its own length with the beginning of the text.
constexpr CodeName kStatusWords[] = {
    {CT_statusOK, "OK"},       {CT_statusStarted, "Started"},    {CT_statusWarning, "Warning"}, {CT_statusFail, "Fail"},
    {CT_statusFatal, "Fatal"}, {CTses_statusTimeout, "Timeout"}, {CT_statusDestroy, "Destroy"},
};

constexpr CodeName kObjectClassNames[] = {
    {CTkvs_valtypSession, "SESSION"},       {CTkvs_valtypGroup, "GROUP"},     {CTkvs_valtypConnection, "CONNECTION"},
    {CTkvs_valtypConference, "CONFERENCE"}, {CTkvs_valtypService, "SERVICE"},
};

struct ModeWord {
    const char* word;
    CTmode mode;
};

constexpr ModeWord kModeWords[] = {
    {"CT_modeAsync", CT_modeAsync},
    {"ASYNC", CT_modeAsync},
    {"CT_modeSync", CT_modeSync},
    {"SYNC", CT_modeSync},
};

template <std::size_t N>
const char* NameOf(const CodeName (&names)[N], CTuint32 code) {
    for (const CodeName& entry : names) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// KVS2Str's private copy of a set: everything that cannot be shown as text is
// replaced by numbers.

bool IsObjectType(CTvaltyp type) {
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

void SubstituteEntry(CTkvs_ct copy, CTkey key, CTvaltyp type) {
    CTerror error = 0;
    if (IsObjectType(type)) {
        CTuint32 object = 0;
        if (CTkvs_GetObject(copy, key, &object, &error) == CT_statusOK) CTkvs_PutUInt(copy, key, object, &error);
    } else if (type == CTkvs_valtypBulkData) {
        CTkvs_PutString(copy, key, kBulkDataText, &error);
    } else if (IsObjectArrayType(type)) {
        const CTuint32* items = nullptr;
        CTuint32 count = 0;
        if (CTkvs_GetObjectArray(copy, key, &items, &count, &error) != CT_statusOK) return;
        // The set's own items are gone once the entry is replaced: copy them first.
        const std::vector<CTuint32> numbers(items, items + (items != nullptr ? count : 0));
        CTkvs_PutUIntArray(copy, key, numbers.data(), static_cast<CTuint32>(numbers.size()), &error);
    }
}

// Destroys the copy and releases the formatter's text on every way out.
class W1T_SetTextScope {
public:
    W1T_SetTextScope() = default;
    ~W1T_SetTextScope() {
        if (text != nullptr) DEtoA_Free(text);
        if (created) {
            CTerror error = 0;
            CTkvs_Destroy(copy, &error);
        }
    }
    W1T_SetTextScope(const W1T_SetTextScope&) = delete;
    W1T_SetTextScope& operator=(const W1T_SetTextScope&) = delete;

    CTkvs_ct copy = 0;
    bool created = false;
    char* text = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Printing

void Var2Str(const void* value, CTuint32 type, char* destination, int length) {
    if (value == nullptr || destination == nullptr || length <= 0) return;
    const W1T_ValueType* row = FindValueType(type);
    if (row == nullptr || row->print == nullptr) return;
    row->print(value, destination, length);
}

int Key2Str(const CTuint32& key, char* destination, int length) {
    const char* name = LookUpKeyName(key);
    if (name != nullptr) {
        CopyBounded(name, destination, length);
    } else {
        PrintBounded(destination, length, "@%u", static_cast<unsigned>(key));
    }
    return 1;
}

void KVS2Str(CTkvs_ct kvs, char* destination, int length) {
    if (destination == nullptr || length <= 0) return;
    W1T_SetTextScope scope;
    CTerror error = 0;
    if (CTkvs_Create(&scope.copy, &error) != CT_statusOK) return;
    scope.created = true;
    // The copy's status is not examined: a handle that names no live set
    // shows as the empty copy, "{}".
    CTkvs_Copy(scope.copy, kvs, &error);

    // The walk also ends when the library refuses a step, which would
    // otherwise leave the cursor where it was for ever.
    CTkey key = Kvs_keyStart;
    CTvaltyp type = 0;
    while (CTkvs_GetNextKey(scope.copy, &key, &type, &error) == CT_statusOK && key != Kvs_keyEnd) {
        SubstituteEntry(scope.copy, key, type);
    }

    const CTdataElement element{CTkvs_valtypKVSet, scope.copy};
    const VX_Status status = DEtoA(&element, &scope.text, VXsym_SymbolTranslator, nullptr);
    if (status.status == CT_statusOK && scope.text != nullptr) CopyBounded(scope.text, destination, length);
}

void TranInfo2Str(const CTtranInfo* record, char* destination, int length) {
    if (record == nullptr || destination == nullptr || length <= 0) return;
    auto keyText = [](CTkey key) {
        char text[kKeyTextSize];
        Key2Str(key, text, static_cast<int>(sizeof text));
        return std::string(text);
    };
    const char* statusName = CTstatus2Str(record->status);
    // Every line but the first, whose set text gets the room that is left.
    const std::string rest =
        "eventID: " + keyText(record->eventID) + "\n" + "qualifier: " + keyText(record->qualifier) + "\n" +
        Printed("objectID: %u\n", record->objectID) + "objectClass: " + ObjectClass2Str(record->objectClass) + "\n" +
        Printed("sessionID: %u\n", record->sessionID) + Printed("sessionACT: %u\n", record->sessionACT) +
        "status: " + (statusName != nullptr ? statusName : kUnknownStatusName) + "\n" +
        "error: " + keyText(record->error) + "\n" + Printed("suberror: %u\n", record->suberror) +
        Printed("tranID: %u\n", record->tranID) + Printed("msgType: %u\n", record->msgType);
    const std::string head = "eventData: ";
    const std::string lineEnd = "\n";
    const std::size_t fixed = head.size() + lineEnd.size() + rest.size();
    const std::size_t setRoom = fixed < kMaxRecordTextLength ? kMaxRecordTextLength - fixed : 0;

    std::vector<char> setText(setRoom + 1, '\0');
    KVS2Str(record->eventData, setText.data(), static_cast<int>(setText.size()));
    const std::string text = head + setText.data() + lineEnd + rest;

    CopyBounded(text.c_str(), text.size(), destination, length);
    destination[length - 1] = '\0';
}

const char* Type2Str(CTuint32 type) {
    const W1T_ValueType* row = FindValueType(type);
    return (row != nullptr && row->displayName != nullptr) ? row->displayName : kUnknownTypeName;
}

const char* CTstatus2Str(CTuint32 status) { return NameOf(kStatusNames, status); }

const char* ObjectClass2Str(CTuint32 objectClass) {
    const char* name = NameOf(kObjectClassNames, objectClass);
    return name != nullptr ? name : kUnknownClassName;
}

// ---------------------------------------------------------------------------
// Parsing

int Str2Var(const char* text, CTuint32 type, void* destination) {
    if (text == nullptr || destination == nullptr) return 0;
    const W1T_ValueType* row = FindValueType(type);
    if (row == nullptr || row->read == nullptr) return 0;
    return row->read(text, destination);
}

int Str2Key(const char* text, CTuint32* key) {
    if (text == nullptr || key == nullptr) return 0;
    CTkey symbol = 0;
    if (pNXLSSymbolTable != nullptr && pNXLSSymbolTable->NameToSymbol(text, &symbol).status == CT_statusOK) {
        *key = symbol;
        return 1;
    }
    if (text[0] != '@') return 0;
    *key = ReadDigits(text + 1);
    return 1;
}

int Str2CTstatus(const char* text, CTuint32* status) {
    if (text == nullptr || status == nullptr) return 0;
    if (StartsWithIgnoringCase(text, kStatusPrefix)) text += std::strlen(kStatusPrefix);
    for (const CodeName& entry : kStatusWords) {
        if (StartsWithIgnoringCase(text, entry.name)) {
            *status = entry.code;
            return 1;
        }
    }
    return 0;
}

int Str2Mode(const char* text, CTmode* mode) {
    if (text == nullptr || mode == nullptr) return 0;
    for (const ModeWord& entry : kModeWords) {
        if (EqualsIgnoringCase(text, entry.word)) {
            *mode = entry.mode;
            return 1;
        }
    }
    return 0;
}

// The bounds are numbers of 32 bits: INT or float. Both are written only when
// the whole range reads.
int Str2Range(const char* text, CTuint32 boundType, void* low, void* high) {
    if (text == nullptr || low == nullptr || high == nullptr) return 0;
    if (boundType != CTkvs_valtypInt && boundType != CTkvs_valtypFloat) return 0;
    if (text[0] != '[') return 0;
    alignas(8) unsigned char lowArea[kValueAreaSize] = {};
    alignas(8) unsigned char highArea[kValueAreaSize] = {};
    if (Str2Var(text + 1, boundType, lowArea) == 0) return 0;
    const char* arrow = std::strstr(text + 1, "->");
    if (arrow == nullptr) return 0;
    const char* highText = arrow + 2;
    if (Str2Var(highText, boundType, highArea) == 0) return 0;
    if (std::strchr(highText, ']') == nullptr) return 0;
    constexpr std::size_t kBoundSize = 4;  // CTint32 or float
    std::memcpy(low, lowArea, kBoundSize);
    std::memcpy(high, highArea, kBoundSize);
    return 1;
}

CTuint32 Str2Type(const char* text) {
    if (text == nullptr) return CTkvs_valtypNull;
    for (const W1T_ValueType& row : kValueTypes) {
        if (row.typedName != nullptr && EqualsIgnoringCase(text, row.typedName)) return row.code;
    }
    return CTkvs_valtypNull;
}
