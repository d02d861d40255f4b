// Every value reading (Str2Var) and its printing (Var2Str), the type chosen
// by the first byte; the second byte gives the room of a second, short
// print. Checks:
// - where the text form promises a round trip (numbers, handles, BOOL,
//   symbols, errors, FLOAT, statuses, ranges), a printed value reads back
//   and prints the same;
// - a STRING reads as the text itself (or the constant it names), cut to
//   255 characters, and prints in double quotes;
// - a print into less room is the start of the full print;
// - any 256 bytes print as any type without a fault (but STRING, whose value
//   is an address).
// The other readers (keys, statuses, modes, ranges, type names) get the text
// too.

#include "ct_kvs.h"
#include "fuzz_support.h"
#include "values/conversions.h"
#include "vx_symbols.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kValueAreaSize = 256;
constexpr std::size_t kMaxStringLength = 255;
// A transaction record's text is the longest print.
constexpr std::size_t kPrintSize = 100000;
// The first two bytes choose; the text follows.
constexpr std::size_t kHeaderBytes = 2;

struct TypeUnderTest {
    CTuint32 code;
    bool roundTrip;
};

constexpr TypeUnderTest kTypes[] = {
    {CTkvs_valtypNull, false},        {CTkvs_valtypInt, true},        {CTkvs_valtypUInt, true},
    {CTkvs_valtypBool, true},         {CTkvs_valtypSession, true},    {CTkvs_valtypGroup, true},
    {CTkvs_valtypConnection, true},   {CTkvs_valtypConference, true}, {CTkvs_valtypSymbol, true},
    {CTkvs_valtypFloat, true},        {CTkvs_valtypError, true},      {CTkvs_valtypStatus, true},
    {CTkvs_valtypService, true},      {CTkvs_valtypIRange, true},     {CTkvs_valtypFRange, true},
    {CTkvs_valtypKVSet, false},       {CTkvs_valtypString, false},    {CTkvs_valtypBoolArray, false},
    {CTkvs_valtypStringArray, false}, {W1T_typeMode, false},          {W1T_typeValtyp, false},
    {W1T_typeTranInfo, false},        {CTkvs_valtypContainer, false}, {0xFFFFFFFFu, false},
};

// A value area as Str2Var and Var2Str take it.
struct alignas(8) ValueArea {
    unsigned char bytes[kValueAreaSize];
};

std::string Printed(const void* value, CTuint32 type) {
    std::vector<char> text(kPrintSize, '\0');
    Var2Str(value, type, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// A print into exactly the room given (heap-allocated, so that a write past
// it is seen) is the start of the full print.
void CheckShortPrint(const void* value, CTuint32 type, std::size_t room, const std::string& full) {
    std::vector<char> text(std::max<std::size_t>(room, 1), '\0');
    Var2Str(value, type, text.data(), static_cast<int>(room));
    if (room == 0) return;
    fuzz::Check(std::string(text.data()) == full.substr(0, room - 1), "a short print is the start of the full one");
}

bool NamesStringConstant(const std::string& text) {
    const char* constant = nullptr;
    return pNXLSSymbolTable != nullptr && pNXLSSymbolTable->NameToString(text.c_str(), &constant).status == 1;
}

void CheckString(const std::string& text, std::size_t room) {
    char area[kValueAreaSize] = {};
    fuzz::Check(Str2Var(text.c_str(), CTkvs_valtypString, area) == 1, "a STRING always reads");
    if (!NamesStringConstant(text)) {
        fuzz::Check(std::string(area) == text.substr(0, kMaxStringLength), "a STRING reads as its text, cut to 255");
    }
    const char* address = area;
    const std::string full = Printed(&address, CTkvs_valtypString);
    fuzz::Check(full == "\"" + std::string(area) + "\"", "a STRING prints in double quotes");
    CheckShortPrint(&address, CTkvs_valtypString, room, full);
}

void CheckReading(const TypeUnderTest& type, const std::string& text, std::size_t room) {
    ValueArea value{};
    if (Str2Var(text.c_str(), type.code, value.bytes) != 1) return;
    const std::string printed = Printed(value.bytes, type.code);
    CheckShortPrint(value.bytes, type.code, room, printed);
    if (!type.roundTrip) return;
    ValueArea again{};
    fuzz::Check(Str2Var(printed.c_str(), type.code, again.bytes) == 1, "a printed value reads back");
    fuzz::Check(Printed(again.bytes, type.code) == printed, "a printed value read back prints the same");
}

// The bytes themselves as a value of the type. A set (alone or in a record)
// is printed through a copy of it, which takes the next handle: raw bytes
// may name that very handle before it is issued, which no variable can, so
// there only the absence of a fault is asked.
void CheckRawPrint(const TypeUnderTest& type, const std::string& bytes, std::size_t room) {
    if (type.code == CTkvs_valtypString) return;
    ValueArea value{};
    std::memcpy(value.bytes, bytes.data(), std::min(bytes.size(), sizeof value.bytes));
    const std::string full = Printed(value.bytes, type.code);
    if (type.code == CTkvs_valtypKVSet || type.code == W1T_typeTranInfo) {
        std::vector<char> text(std::max<std::size_t>(room, 1), '\0');
        Var2Str(value.bytes, type.code, text.data(), static_cast<int>(room));
        return;
    }
    CheckShortPrint(value.bytes, type.code, room, full);
}

void ReadWithEveryOtherReader(const std::string& text) {
    CTuint32 word = 0;
    Str2Key(text.c_str(), &word);
    Str2CTstatus(text.c_str(), &word);
    CTmode mode = CT_modeSync;
    Str2Mode(text.c_str(), &mode);
    Type2Str(Str2Type(text.c_str()));
    for (const CTuint32 bound : {CTkvs_valtypInt, CTkvs_valtypFloat, CTkvs_valtypUInt}) {
        ValueArea low{};
        ValueArea high{};
        Str2Range(text.c_str(), bound, low.bytes, high.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string table = std::string(fuzz::kDataFolder) + "/NXLSsym.tbl";
    fuzz::Check(VXsym_Initialize(table.c_str()).status == 1, "the shipped symbol table loads");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) return 0;
    const TypeUnderTest& type = kTypes[data[0] % std::size(kTypes)];
    const std::size_t room = data[1];
    const std::string bytes(fuzz::AsText(data + kHeaderBytes, size - kHeaderBytes));
    const std::string text = bytes.substr(0, bytes.find('\0'));

    if (type.code == CTkvs_valtypString) {
        CheckString(text, room);
    } else {
        CheckReading(type, text, room);
    }
    CheckRawPrint(type, bytes, room);
    ReadWithEveryOtherReader(text);
    return 0;
}
