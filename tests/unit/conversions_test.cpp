// Value types and text conversions: the readings of every type, the printed
// forms, the type names, the length bound of every printer, the set text and
// the transaction record's twelve lines.

#include "values/conversions.h"

#include "ct_kvs.h"
#include "data_element.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Room for the longest string a reading stores, 255 characters and the terminator. It also has to
// hold a whole CTtranInfo, because one test copies a record into an area of this size.
constexpr std::size_t kAreaSize = 256;
// A non-zero pattern, so a stray zero byte or terminator shows as a change. Plain char may be
// signed, where this byte reads as -91, so the char buffers below are cast to unsigned char before
// they are compared with it.
constexpr unsigned char kFill = 0xA5;
constexpr CTuint32 kUntouched = 0xA5A5A5A5;  // a 32-bit word of a filled area
// Longer than any text expected from a printer that is given this length, so cutting plays no part
// in those checks.
constexpr int kRoomyLength = 1024;

// Equals 8389634 in decimal, the number that the "@" readings below use for the same key.
constexpr CTkey kColourKey = 0x00800402;  // named "Test_keyColour" below
// Equals 8389785 in decimal. No line of kTableText has this value, so printers must fall back to
// "@8389785"; adding a symbol with this value would break those expectations.
constexpr CTkey kNamelessKey = 0x00800499;

// The symbols of a key walk, one of each kind of constant, and the three
// names that start-up adds.
const char* const kTableText =
    "symbol Kvs_keyStart 0x00800400\n"
    "symbol Kvs_keyEnd 0x00800401\n"
    "symbol Test_keyColour 0x00800402\n"
    "uint Test_uintSeven 7\n"
    "int Test_intMinusThree -3\n"
    "string Test_strGreeting \"hello\"\n";

// A sink that keeps the error texts it is given.
class W1T_CapturingOutput : public W1T_Output {
public:
    // Copies the text into a string, so a test can still read it after the caller's buffer is
    // gone.
    unsigned FullErrorLog(const char* text, long) override {
        errors.emplace_back(text);
        return 1;
    }
    std::vector<std::string> errors;
};

// Installs a loaded symbol table and a capturing sink, and restores both after.
class ConversionsTest : public ::testing::Test {
protected:
    // The previous table and sinks are saved before the first ASSERT. GoogleTest runs TearDown
    // even after a fatal failure here, so TearDown must already have the real values to put back.
    void SetUp() override {
        previousTable = pNXLSSymbolTable;
        GetLogging(previousInput, previousOutput);
        ASSERT_EQ(table.Parse(kTableText).status, 1u);
        table.AddUint("CT_boolFalse", 0);
        table.AddUint("CT_boolTrue", 1);
        table.AddUint("NULL", 0);
        // Runs after the three AddUint calls, so the added names are sorted in with the parsed
        // ones.
        table.Sort();
        pNXLSSymbolTable = &table;
        SetLogging(&input, &output);
    }
    // The global table pointer and the sinks point into members of this fixture. They have to be
    // put back before the fixture is destroyed, or later tests would use dangling pointers.
    void TearDown() override {
        SetLogging(previousInput, previousOutput);
        pNXLSSymbolTable = previousTable;
    }

    SymbolTable table;
    W1T_Input input;
    // GoogleTest builds a new fixture for each test, so the error list starts out empty every
    // time.
    W1T_CapturingOutput output;

private:
    SymbolTable* previousTable = nullptr;
    W1T_Input* previousInput = nullptr;
    W1T_Output* previousOutput = nullptr;
};

// The buffer starts zeroed, so a type whose printer writes nothing at all comes back as an empty
// string instead of stray bytes.
std::string Printed(const void* value, CTuint32 type) {
    char text[kRoomyLength] = {};
    Var2Str(value, type, text, kRoomyLength);
    return text;
}

// Gives the bit pattern and not the converted number: 2.5F becomes 0x40200000, where a cast would
// give 2. This lets float and integer rows share the same word fields.
CTuint32 Bits(float value) { return std::bit_cast<CTuint32>(value); }
// The conversion is modulo 2^32, so -42 becomes 0xFFFFFFD6, the word that a stored CTint32 of -42
// has in memory.
CTuint32 Bits(CTint32 value) { return static_cast<CTuint32>(value); }

// ---------------------------------------------------------------------------
// Str2Var

struct Reading {
    const char* text;
    CTuint32 type;
    // The return value expected from Str2Var: 1 for a reading, 0 for a refusal.
    int result;
    // The value expected in the first bytes of the area: one word, or two for
    // a range. A failed reading leaves the whole area as it was.
    CTuint32 words[2];
    // The number of bytes the reading may touch. The test requires every byte from here to the end
    // of the area to keep the fill pattern.
    std::size_t size;
};

constexpr std::size_t kWord = 4;
constexpr std::size_t kPair = 8;

// Joins the fixture with a row of the table, so each row runs as a test of its own with a freshly
// loaded symbol table.
class Str2VarReading : public ConversionsTest, public ::testing::WithParamInterface<Reading> {};

TEST_P(Str2VarReading, ReadsTheValueOrLeavesTheAreaAlone) {
    const Reading& reading = GetParam();
    alignas(8) unsigned char area[kAreaSize];
    std::memset(area, kFill, sizeof area);
    EXPECT_EQ(Str2Var(reading.text, reading.type, area), reading.result);
    if (reading.result == 1) {
        // Both words start as kUntouched. A four-byte reading overwrites the first only, so the
        // second still matches the kUntouched in its row; an eight-byte range replaces both.
        CTuint32 words[2] = {kUntouched, kUntouched};
        std::memcpy(words, area, reading.size);
        EXPECT_EQ(words[0], reading.words[0]);
        EXPECT_EQ(words[1], reading.words[1]);
    }
    // After a success the check starts behind the value, so "[1->5]" covers bytes 8 to 255. After
    // a refusal it starts at byte 0. ASSERT stops at the first changed byte instead of reporting
    // up to 256 of them.
    for (std::size_t i = reading.result == 1 ? reading.size : 0; i < kAreaSize; ++i) {
        ASSERT_EQ(area[i], kFill) << "byte " << i;
    }
    // Holds for refused rows too: a text that cannot be read is reported by the result alone,
    // without a log entry.
    EXPECT_TRUE(output.errors.empty());
}

// Integers wrap modulo 2^32 and do not saturate: 4294967297 is 2^32 + 1 and reads as 1, and the
// BOOL text 4294967296 wraps to 0 and so reads as false. Digits end at the first other character,
// so "0x1F" gives 0 and "[1e-3->2.5]" gives 1 and 2 as an IRANGE but 0.001 and 2.5 as an FRANGE. A
// result of 1 does not prove that a value was stored: the BOOL rows "#x" and "#" expect the word
// to stay kUntouched.
const Reading kReadings[] = {
    // INT: signs, trailing text, no hexadecimal, symbol-table names, wrap-around.
    {"-42", CTkvs_valtypInt, 1, {Bits(-42), kUntouched}, kWord},
    {"+42", CTkvs_valtypInt, 1, {42, kUntouched}, kWord},
    {"42abc", CTkvs_valtypInt, 1, {42, kUntouched}, kWord},
    {"abc", CTkvs_valtypInt, 0, {}, 0},
    {"", CTkvs_valtypInt, 0, {}, 0},
    {" 5", CTkvs_valtypInt, 0, {}, 0},
    {"0x1F", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"-", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"+", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"+-5", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"4294967297", CTkvs_valtypInt, 1, {1, kUntouched}, kWord},
    {"-2147483649", CTkvs_valtypInt, 1, {Bits(2147483647), kUntouched}, kWord},
    {"-2147483648", CTkvs_valtypInt, 1, {0x80000000U, kUntouched}, kWord},
    {"99999999999999999999999", CTkvs_valtypInt, 1, {0xF67FFFFFU, kUntouched}, kWord},
    {"CT_boolTrue", CTkvs_valtypInt, 1, {1, kUntouched}, kWord},
    {"CT_boolFalse", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"NULL", CTkvs_valtypInt, 1, {0, kUntouched}, kWord},
    {"Test_keyColour", CTkvs_valtypInt, 1, {kColourKey, kUntouched}, kWord},
    {"Test_uintSeven", CTkvs_valtypInt, 1, {7, kUntouched}, kWord},
    {"Test_intMinusThree", CTkvs_valtypInt, 1, {Bits(-3), kUntouched}, kWord},
    {"test_uintseven", CTkvs_valtypInt, 0, {}, 0},
    // UINT and the handles read the same way.
    {"4294967295", CTkvs_valtypUInt, 1, {0xFFFFFFFFU, kUntouched}, kWord},
    {"-1", CTkvs_valtypUInt, 1, {0xFFFFFFFFU, kUntouched}, kWord},
    {"CT_boolTrue", CTkvs_valtypUInt, 1, {1, kUntouched}, kWord},
    {"NULL", CTkvs_valtypUInt, 1, {0, kUntouched}, kWord},
    {"NULL", CTkvs_valtypSession, 1, {0, kUntouched}, kWord},
    {"NULL", CTkvs_valtypGroup, 1, {0, kUntouched}, kWord},
    {"NULL", CTkvs_valtypConnection, 1, {0, kUntouched}, kWord},
    {"NULL", CTkvs_valtypConference, 1, {0, kUntouched}, kWord},
    {"17", CTkvs_valtypService, 1, {17, kUntouched}, kWord},
    {"none", CTkvs_valtypGroup, 0, {}, 0},
    // BOOL
    {"0", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    {"7", CTkvs_valtypBool, 1, {1, kUntouched}, kWord},
    {"TRUE", CTkvs_valtypBool, 1, {1, kUntouched}, kWord},
    {"t", CTkvs_valtypBool, 1, {1, kUntouched}, kWord},
    {"false", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    {"F", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    {"#f", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    {"#T", CTkvs_valtypBool, 1, {1, kUntouched}, kWord},
    {"#x", CTkvs_valtypBool, 1, {kUntouched, kUntouched}, kWord},
    {"#", CTkvs_valtypBool, 1, {kUntouched, kUntouched}, kWord},
    {"yes", CTkvs_valtypBool, 0, {}, 0},
    {"-1", CTkvs_valtypBool, 0, {}, 0},
    {"4294967296", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    {"CT_boolTrue", CTkvs_valtypBool, 1, {1, kUntouched}, kWord},
    {"CT_boolFalse", CTkvs_valtypBool, 1, {0, kUntouched}, kWord},
    // SYMBOL and ERROR: a name or "@" and a number.
    {"Test_keyColour", CTkvs_valtypSymbol, 1, {kColourKey, kUntouched}, kWord},
    {"@8389634", CTkvs_valtypSymbol, 1, {kColourKey, kUntouched}, kWord},
    {"@4294967297", CTkvs_valtypSymbol, 1, {1, kUntouched}, kWord},
    {"@abc", CTkvs_valtypSymbol, 1, {0, kUntouched}, kWord},
    {"Test_uintSeven", CTkvs_valtypSymbol, 0, {}, 0},
    {"8389634", CTkvs_valtypSymbol, 0, {}, 0},
    {"@5", CTkvs_valtypError, 1, {5, kUntouched}, kWord},
    // float: always read, no number is 0.0.
    {"2.5", CTkvs_valtypFloat, 1, {Bits(2.5F), kUntouched}, kWord},
    {"-1e-3", CTkvs_valtypFloat, 1, {Bits(-1e-3F), kUntouched}, kWord},
    {"abc", CTkvs_valtypFloat, 1, {Bits(0.0F), kUntouched}, kWord},
    // STATUS: the beginning of the word counts.
    {"ok", CTkvs_valtypStatus, 1, {1, kUntouched}, kWord},
    {"CT_statusFail", CTkvs_valtypStatus, 1, {3, kUntouched}, kWord},
    {"failed", CTkvs_valtypStatus, 1, {3, kUntouched}, kWord},
    {"Fatal", CTkvs_valtypStatus, 1, {4, kUntouched}, kWord},
    {"ct_statusstarted", CTkvs_valtypStatus, 1, {0, kUntouched}, kWord},
    {"TIMEOUT", CTkvs_valtypStatus, 1, {5, kUntouched}, kWord},
    {"Destroy", CTkvs_valtypStatus, 1, {6, kUntouched}, kWord},
    {"Warn", CTkvs_valtypStatus, 0, {}, 0},
    {"1", CTkvs_valtypStatus, 0, {}, 0},
    {"CTses_statusTimeout", CTkvs_valtypStatus, 0, {}, 0},
    // CTmode: the whole word.
    {"async", W1T_typeMode, 1, {CT_modeAsync, kUntouched}, kWord},
    {"CT_MODESYNC", W1T_typeMode, 1, {CT_modeSync, kUntouched}, kWord},
    {"ct_modeasync", W1T_typeMode, 1, {CT_modeAsync, kUntouched}, kWord},
    {"Sync", W1T_typeMode, 1, {CT_modeSync, kUntouched}, kWord},
    {"Asynchronous", W1T_typeMode, 0, {}, 0},
    {"SYN", W1T_typeMode, 0, {}, 0},
    // IRANGE and FRANGE
    {"[1->5]", CTkvs_valtypIRange, 1, {1, 5}, kPair},
    {"[-5->10]", CTkvs_valtypIRange, 1, {Bits(-5), 10}, kPair},
    {"[-5->-1]", CTkvs_valtypIRange, 1, {Bits(-5), Bits(-1)}, kPair},
    {"[1->5 ] and more", CTkvs_valtypIRange, 1, {1, 5}, kPair},
    {"[1e-3->2.5]", CTkvs_valtypIRange, 1, {1, 2}, kPair},
    {"1->5", CTkvs_valtypIRange, 0, {}, 0},
    {"[1-5]", CTkvs_valtypIRange, 0, {}, 0},
    {"[1->5", CTkvs_valtypIRange, 0, {}, 0},
    {"[x->5]", CTkvs_valtypIRange, 0, {}, 0},
    {"[1->x]", CTkvs_valtypIRange, 0, {}, 0},
    {"[1e-3->2.5]", CTkvs_valtypFRange, 1, {Bits(1e-3F), Bits(2.5F)}, kPair},
    {"[0.5->2]", CTkvs_valtypFRange, 1, {Bits(0.5F), Bits(2.0F)}, kPair},
    {"[0.5->2", CTkvs_valtypFRange, 0, {}, 0},
    // VALTYP: a typed type name.
    {"CTstring", W1T_typeValtyp, 1, {CTkvs_valtypString, kUntouched}, kWord},
    {"ctINT", W1T_typeValtyp, 1, {CTkvs_valtypInt, kUntouched}, kWord},
    {"INT", W1T_typeValtyp, 0, {}, 0},
    {"CTnull", W1T_typeValtyp, 0, {}, 0},
    // Sets, records, NULL, arrays and unknown codes are never read.
    {"1", CTkvs_valtypNull, 0, {}, 0},
    {"1", CTkvs_valtypKVSet, 0, {}, 0},
    {"1", W1T_typeTranInfo, 0, {}, 0},
    {"1", CTkvs_valtypUIntArray, 0, {}, 0},
    {"1", CTkvs_valtypContainer, 0, {}, 0},
    {"1", 9999, 0, {}, 0},
};

// The generated test names end in the row's index, so a row inserted in the middle renumbers those
// after it, and a filter on a number then picks another row.
INSTANTIATE_TEST_SUITE_P(Table, Str2VarReading, ::testing::ValuesIn(kReadings));

// Each call passes one null and otherwise usable arguments, so the 0 can only come from the null
// under test.
TEST_F(ConversionsTest, NullTextsAndDestinationsFail) {
    alignas(8) unsigned char area[kAreaSize] = {};
    CTuint32 number = 0;
    CTmode mode = CT_modeSync;
    CTint32 low = 0;
    CTint32 high = 0;
    EXPECT_EQ(Str2Var(nullptr, CTkvs_valtypInt, area), 0);
    EXPECT_EQ(Str2Var(nullptr, CTkvs_valtypString, area), 0);
    EXPECT_EQ(Str2Var("1", CTkvs_valtypInt, nullptr), 0);
    EXPECT_EQ(Str2Key(nullptr, &number), 0);
    EXPECT_EQ(Str2Key("@1", nullptr), 0);
    EXPECT_EQ(Str2CTstatus(nullptr, &number), 0);
    EXPECT_EQ(Str2CTstatus("OK", nullptr), 0);
    EXPECT_EQ(Str2Mode(nullptr, &mode), 0);
    EXPECT_EQ(Str2Mode("SYNC", nullptr), 0);
    EXPECT_EQ(Str2Range(nullptr, CTkvs_valtypInt, &low, &high), 0);
    EXPECT_EQ(Str2Range("[1->2]", CTkvs_valtypInt, nullptr, &high), 0);
    EXPECT_EQ(Str2Range("[1->2]", CTkvs_valtypInt, &low, nullptr), 0);
    // Str2Type has no separate result code, so a null text gives the same CTkvs_valtypNull as a
    // name it does not know.
    EXPECT_EQ(Str2Type(nullptr), CTkvs_valtypNull);
}

// Bounds are 32-bit numbers; both are written only when the whole range reads.
TEST_F(ConversionsTest, Str2RangeReadsIntOrFloatBoundsOnly) {
    // The value -7 is neither 0 nor a bound in any text below, so a write by a refused reading
    // would show.
    CTint32 low = -7;
    CTint32 high = -7;
    // Both numbers are readable here and only the closing bracket is missing, which shows that the
    // low bound is not stored before the whole text has been accepted.
    EXPECT_EQ(Str2Range("[1->2", CTkvs_valtypInt, &low, &high), 0);
    EXPECT_EQ(low, -7);
    EXPECT_EQ(high, -7);
    // The text is the one that reads as INT further down in form, so the refusal is due to the
    // type: unsigned and string bounds are not supported.
    EXPECT_EQ(Str2Range("[1->2]", CTkvs_valtypUInt, &low, &high), 0);
    EXPECT_EQ(Str2Range("[1->2]", CTkvs_valtypString, &low, &high), 0);
    EXPECT_EQ(low, -7);
    EXPECT_EQ(Str2Range("[3->4]", CTkvs_valtypInt, &low, &high), 1);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 4);
    float lowFloat = 0;
    float highFloat = 0;
    // A float without digits counts as 0.0, so "abc" is accepted as the high bound. The integer
    // range "[1->x]" in kReadings is refused for the same kind of text.
    EXPECT_EQ(Str2Range("[-0.25->abc]", CTkvs_valtypFloat, &lowFloat, &highFloat), 1);
    EXPECT_EQ(lowFloat, -0.25F);
    EXPECT_EQ(highFloat, 0.0F);
}

TEST_F(ConversionsTest, StringReadingsKeepAtMost255CharactersAndWarnOnce) {
    struct Case {
        std::string text;
        std::string stored;
        std::size_t warnings;
    };
    // The limit lies between 255 and 256 characters: 255 fit beside the terminator, while 256 lose
    // one character and log one warning. A string symbol is replaced by its value, so
    // "Test_strGreeting" stores "hello"; the lower-case spelling matches no symbol and is stored
    // as typed.
    const Case cases[] = {
        {"abc", "abc", 0},
        {"", "", 0},
        {"Test_strGreeting", "hello", 0},
        {"test_strgreeting", "test_strgreeting", 0},
        {std::string(255, 'x'), std::string(255, 'x'), 0},
        {std::string(256, 'y'), std::string(255, 'y'), 1},
        {std::string(300, 'z'), std::string(300, 'z').substr(0, 255), 1},
    };
    for (const Case& c : cases) {
        // The sink is shared by the cases of this test, so warnings from an earlier case would
        // otherwise be counted again.
        output.errors.clear();
        // One byte more than the area that Str2Var may use; the extra byte stays at the fill
        // pattern unless a write runs past the end.
        char area[kAreaSize + 1];
        std::memset(area, kFill, sizeof area);
        EXPECT_EQ(Str2Var(c.text.c_str(), CTkvs_valtypString, area), 1);
        EXPECT_EQ(std::string(area), c.stored);
        EXPECT_EQ(static_cast<unsigned char>(area[kAreaSize]), kFill) << "the area's end was passed";
        ASSERT_EQ(output.errors.size(), c.warnings) << c.text.size() << " characters";
        if (c.warnings != 0) {
            EXPECT_EQ(output.errors[0], "Warning Str2type() truncated CTkvs_valtypString");
        }
    }
}

TEST_F(ConversionsTest, WithoutASymbolTableOnlyNumbersRead) {
    // Only the global pointer is cleared. The fixture's table still exists, and TearDown puts the
    // earlier pointer back.
    pNXLSSymbolTable = nullptr;
    alignas(8) unsigned char area[kAreaSize] = {};
    EXPECT_EQ(Str2Var("CT_boolTrue", CTkvs_valtypInt, area), 0);
    EXPECT_EQ(Str2Var("CT_boolTrue", CTkvs_valtypBool, area), 0);
    EXPECT_EQ(Str2Var("NULL", CTkvs_valtypSession, area), 0);
    EXPECT_EQ(Str2Var("Test_keyColour", CTkvs_valtypSymbol, area), 0);
    // The "@" form carries its own number and needs no lookup, so it still reads. A string needs
    // none either: it falls back to the text as typed.
    EXPECT_EQ(Str2Var("@12", CTkvs_valtypSymbol, area), 1);
    EXPECT_EQ(Str2Var("Test_strGreeting", CTkvs_valtypString, area), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(area), "Test_strGreeting");
    char text[kRoomyLength] = {};
    EXPECT_EQ(Key2Str(kColourKey, text, kRoomyLength), 1);
    EXPECT_STREQ(text, "@8389634");
}

// ---------------------------------------------------------------------------
// Var2Str

struct Printing {
    CTuint32 type;
    // Copied as raw bytes to the start of a zeroed area. Types of one word ignore the second
    // entry; ranges use the pair as low and high bound.
    CTuint32 words[2];
    const char* text;
};

// For BOOL the low eight bits decide: 0x100 prints as false and 0x201 as true, and "True " carries
// a blank to match the width of "False". Error 0 prints as "@0" although the table holds NULL with
// value 0, because that entry is a uint and not a symbol. An empty text means that the printer
// leaves the buffer alone, without even a terminator; the length test below relies on this.
const Printing kPrintings[] = {
    {CTkvs_valtypNull, {1, 0}, ""},
    {CTkvs_valtypInt, {Bits(-42), 0}, "-42"},
    {CTkvs_valtypInt, {0x80000000U, 0}, "-2147483648"},
    {CTkvs_valtypUInt, {0xFFFFFFFFU, 0}, "4294967295"},
    {CTkvs_valtypBool, {1, 0}, "True "},
    {CTkvs_valtypBool, {0, 0}, "False"},
    {CTkvs_valtypBool, {0x100, 0}, "False"},
    {CTkvs_valtypBool, {0x201, 0}, "True "},
    {CTkvs_valtypSession, {7, 0}, "7"},
    {CTkvs_valtypGroup, {0xFFFFFFFFU, 0}, "4294967295"},
    {CTkvs_valtypConnection, {8, 0}, "8"},
    {CTkvs_valtypConference, {9, 0}, "9"},
    {CTkvs_valtypService, {10, 0}, "10"},
    {CTkvs_valtypSymbol, {kColourKey, 0}, "Test_keyColour"},
    {CTkvs_valtypSymbol, {kNamelessKey, 0}, "@8389785"},
    {CTkvs_valtypError, {kColourKey, 0}, "Test_keyColour"},
    {CTkvs_valtypError, {0, 0}, "@0"},
    {CTkvs_valtypFloat, {Bits(2.5F), 0}, "2.500000"},
    {CTkvs_valtypFloat, {Bits(-0.125F), 0}, "-0.125000"},
    {CTkvs_valtypStatus, {1, 0}, "OK"},
    {CTkvs_valtypStatus, {5, 0}, "TIMEOUT"},
    {CTkvs_valtypStatus, {6, 0}, "DESTROY"},
    {CTkvs_valtypStatus, {99, 0}, "UNKNOWN"},
    {CTkvs_valtypIRange, {1, 5}, "[1->5]"},
    {CTkvs_valtypIRange, {Bits(-5), 10}, "[-5->10]"},
    {CTkvs_valtypFRange, {Bits(0.5F), Bits(2.0F)}, "[0.500000->2.000000]"},
    {CTkvs_valtypBoolArray, {0, 0}, "Array - Unsupported"},
    {CTkvs_valtypConnectionArray, {0, 0}, "Array - Unsupported"},
    {CTkvs_valtypStatusArray, {0, 0}, "Array - Unsupported"},
    {CTkvs_valtypUIntArray, {0, 0}, ""},
    {CTkvs_valtypBulkData, {0, 0}, ""},
    {CTkvs_valtypContainer, {3, 0}, ""},
    {W1T_typeMode, {1, 0}, ""},
    {W1T_typeValtyp, {CTkvs_valtypString, 0}, "STRING"},
    {W1T_typeValtyp, {CTkvs_valtypIRangeArray, 0}, "IRANGEARRAY"},
    {W1T_typeValtyp, {CTkvs_valtypFloat, 0}, "FLOAT"},
    {W1T_typeValtyp, {99, 0}, "**Unknown**"},
    {9999, {1, 0}, ""},
};

class Var2StrPrinting : public ConversionsTest, public ::testing::WithParamInterface<Printing> {};

TEST_P(Var2StrPrinting, PrintsTheText) {
    const Printing& printing = GetParam();
    alignas(8) unsigned char area[kAreaSize] = {};
    std::memcpy(area, printing.words, sizeof printing.words);
    EXPECT_EQ(Printed(area, printing.type), printing.text);
}

// Any length: at most length - 1 characters and a terminator, nothing past the
// buffer, nothing at all for a length of 0 or less.
TEST_P(Var2StrPrinting, HonoursEveryLength) {
    const Printing& printing = GetParam();
    alignas(8) unsigned char area[kAreaSize] = {};
    std::memcpy(area, printing.words, sizeof printing.words);
    const std::string full = printing.text;
    // For "OK" the lengths run from -1 to 3: -1 and 0 write nothing, 1 gives an empty text, 2
    // gives "O" and 3 gives "OK". Stopping at the size plus one means that text and terminator
    // fill the given length exactly, so checking from there on leaves no byte out.
    for (int length = -1; length <= static_cast<int>(full.size()) + 1; ++length) {
        char buffer[kRoomyLength];
        std::memset(buffer, kFill, sizeof buffer);
        Var2Str(area, printing.type, buffer, length);
        const std::size_t room = length > 0 ? static_cast<std::size_t>(length) : 0;
        // When nothing is written the buffer holds only fill bytes and no terminator, so it must
        // not be read as a string. The loop below then checks it from byte 0.
        const bool writes = room > 0 && !full.empty();
        if (writes) {
            EXPECT_EQ(std::string(buffer), full.substr(0, room - 1)) << "length " << length;
        }
        for (std::size_t i = writes ? room : 0; i < sizeof buffer; ++i) {
            ASSERT_EQ(static_cast<unsigned char>(buffer[i]), kFill) << "length " << length << ", byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Var2StrPrinting, ::testing::ValuesIn(kPrintings));

// A STRING value holds the address of its text.
TEST_F(ConversionsTest, StringValuesPrintInDoubleQuotes) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {{"abc", "\"abc\""}, {"", "\"\""}, {nullptr, "\"\""}};
    for (const Case& c : cases) {
        alignas(8) unsigned char area[kAreaSize] = {};
        // Copies the pointer itself and not the characters, so the text must stay alive until it
        // has been printed. A null pointer prints like an empty text.
        std::memcpy(area, &c.text, sizeof c.text);
        EXPECT_EQ(Printed(area, CTkvs_valtypString), c.printed);
    }
    const std::string text = "abcdef";
    const char* address = text.c_str();
    alignas(8) unsigned char area[kAreaSize] = {};
    std::memcpy(area, &address, sizeof address);
    char buffer[8];
    std::memset(buffer, kFill, sizeof buffer);
    // A length of 4 leaves three characters and the terminator: the opening quote, a and b. The
    // closing quote is simply cut off, so a shortened string is not closed again.
    Var2Str(area, CTkvs_valtypString, buffer, 4);
    EXPECT_STREQ(buffer, "\"ab");
    EXPECT_EQ(static_cast<unsigned char>(buffer[4]), kFill);
}

TEST_F(ConversionsTest, NullValuesOrDestinationsPrintNothing) {
    char buffer[8];
    std::memset(buffer, kFill, sizeof buffer);
    Var2Str(nullptr, CTkvs_valtypInt, buffer, sizeof buffer);
    // Uses the same buffer as the call before, so the one check below covers both null values.
    TranInfo2Str(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kFill);
    const CTuint32 value = 5;
    // There is no result to compare; the test passes this line if nothing is written through the
    // null destination.
    Var2Str(&value, CTkvs_valtypInt, nullptr, kRoomyLength);
    // Key2Str answers 1 even when it has nowhere to write, so its result says nothing about
    // whether text was produced.
    EXPECT_EQ(Key2Str(value, nullptr, kRoomyLength), 1);
}

// What the printers write, the parsers read back.
TEST_F(ConversionsTest, PrintedFormsReadBack) {
    // Relies on the status codes being consecutive, from 0 for STARTED to 6 for DESTROY.
    for (CTuint32 status = CT_statusStarted; status <= CT_statusDestroy; ++status) {
        // Starts at 99, which is no status code, so a reading that succeeds without storing
        // anything is noticed.
        CTuint32 read = 99;
        ASSERT_NE(CTstatus2Str(status), nullptr);
        EXPECT_EQ(Str2CTstatus(CTstatus2Str(status), &read), 1) << status;
        EXPECT_EQ(read, status);
    }
    // The round trip starts from the text, so only spellings that the printers produce belong
    // here: "+42" reads well but comes back as "42". STRING cannot be listed, because Str2Var
    // stores the characters in the area while Var2Str expects an address there.
    const struct {
        CTuint32 type;
        const char* text;
    } cases[] = {
        {CTkvs_valtypSymbol, "@8389785"},
        {CTkvs_valtypSymbol, "Test_keyColour"},
        {CTkvs_valtypError, "@4294967295"},
        {CTkvs_valtypIRange, "[1->5]"},
        {CTkvs_valtypIRange, "[-2147483648->2147483647]"},
        {CTkvs_valtypFRange, "[0.500000->2.000000]"},
        {CTkvs_valtypInt, "-17"},
        {CTkvs_valtypUInt, "4000000000"},
        {CTkvs_valtypFloat, "2.500000"},
        {CTkvs_valtypStatus, "WARNING"},
    };
    for (const auto& c : cases) {
        alignas(8) unsigned char area[kAreaSize] = {};
        ASSERT_EQ(Str2Var(c.text, c.type, area), 1) << c.text;
        EXPECT_EQ(Printed(area, c.type), c.text);
    }
}

// ---------------------------------------------------------------------------
// Names

TEST(TypeNames, Type2StrNamesEveryCode) {
    // The codes are written as plain numbers and not as constants, so a change in a constant's
    // value cannot slip through unnoticed. Numbers in the gaps, such as 20, 61 and 70, must give
    // the unknown name.
    const struct {
        CTuint32 code;
        const char* name;
    } cases[] = {
        {10, "NULL"},          {11, "INT"},
        {12, "UINT"},          {13, "BOOL"},
        {14, "SESSION"},       {15, "GROUP"},
        {16, "CONNECTION"},    {17, "CONFERENCE"},
        {18, "SYMBOL"},        {19, "FLOAT"},
        {20, "**Unknown**"},   {21, "**Unknown**"},
        {22, "ERROR"},         {23, "STATUS"},
        {24, "SERVICE"},       {40, "IRANGE"},
        {41, "FRANGE"},        {42, "KVS"},
        {44, "STRING"},        {61, "**Unknown**"},
        {62, "**Unknown**"},   {63, "BOOLARRAY"},
        {64, "FRANGEARRAY"},   {65, "IRANGEARRAY"},
        {66, "KVSARRAY"},      {67, "SESSIONARRAY"},
        {68, "GROUPARRAY"},    {69, "CONNECTIONARRAY"},
        {70, "**Unknown**"},   {77, "STRINGARRAY"},
        {79, "ERRORARRAY"},    {80, "STATUSARRAY"},
        {1985, "**Unknown**"}, {1986, "VALTYP"},
        {1987, "TRANINFO"},    {0, "**Unknown**"},
        {99, "**Unknown**"},   {0xFFFFFFFFU, "**Unknown**"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Type2Str(c.code), c.name) << c.code;
}

TEST(TypeNames, Str2TypeReadsTypedNamesIgnoringCase) {
    // The whole name must match apart from case, so "CTint " with a blank and "CTin" both fail.
    // Failure is code 10, which is also the code of NULL, so "CTnull" looks the same as an unknown
    // name; that is why kReadings expects "CTnull" to be refused as a VALTYP.
    const struct {
        const char* text;
        CTuint32 code;
    } cases[] = {
        {"CTint", 11},    {"ctINT", 11},     {"CTuint", 12},    {"CTbool", 13},   {"CTses_ct", 14},
        {"CTgrp_ct", 15}, {"CTconn_ct", 16}, {"CTconf_ct", 17}, {"CTsymbol", 18}, {"CTfloat", 19},
        {"CTerror", 22},  {"CTstatus", 23},  {"CTsrv_ct", 24},  {"CTirange", 40}, {"CTfrange", 41},
        {"CTkvs_ct", 42}, {"CTSTRING", 44},  {"CTnull", 10},    {"INT", 10},      {"CTint ", 10},
        {"CTin", 10},     {"", 10},          {"VALTYP", 10},    {"CTvaltyp", 10}, {"CTmode", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(Str2Type(c.text), c.code) << c.text;
}

TEST(TypeNames, StatusAndObjectClassNames) {
    // The position in the array is the status code, so the order of the names matters.
    const char* const statuses[] = {"STARTED", "OK", "WARNING", "FAIL", "FATAL", "TIMEOUT", "DESTROY"};
    for (CTuint32 code = 0; code < 7; ++code) EXPECT_STREQ(CTstatus2Str(code), statuses[code]);
    // An unknown status gives a null pointer here, not a text. Var2Str turns the same case into
    // "UNKNOWN", so direct callers need a check of their own.
    EXPECT_EQ(CTstatus2Str(7), nullptr);
    EXPECT_EQ(CTstatus2Str(0xFFFFFFFFU), nullptr);

    // Only the five handle types are object classes. Code 18 is a valid type for Type2Str but
    // gives "Unknown" here, spelled without the asterisks that Type2Str uses.
    const struct {
        CTuint32 code;
        const char* name;
    } classes[] = {
        {14, "SESSION"}, {15, "GROUP"},   {16, "CONNECTION"}, {17, "CONFERENCE"},
        {24, "SERVICE"}, {18, "Unknown"}, {0, "Unknown"},     {42, "Unknown"},
    };
    for (const auto& c : classes) EXPECT_STREQ(ObjectClass2Str(c.code), c.name) << c.code;
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(ConversionsTest, Key2StrNamesTheKeyOrWritesItsNumberWithinTheLength) {
    // A length counts the terminator, so 3 leaves room for "@8" and 1 for an empty text. Names and
    // numbers are cut by the same rule.
    const struct {
        CTkey key;
        int length;
        const char* text;
    } cases[] = {
        {kColourKey, kRoomyLength, "Test_keyColour"},
        {kColourKey, 5, "Test"},
        {kNamelessKey, kRoomyLength, "@8389785"},
        {kNamelessKey, 3, "@8"},
        {kNamelessKey, 1, ""},
    };
    for (const auto& c : cases) {
        char buffer[kRoomyLength];
        std::memset(buffer, kFill, sizeof buffer);
        EXPECT_EQ(Key2Str(c.key, buffer, c.length), 1);
        EXPECT_STREQ(buffer, c.text);
        // Looks at the byte directly behind the terminator, so a printer that padded the rest of
        // the buffer with zeros would fail. For "@8" this is byte 3.
        EXPECT_EQ(static_cast<unsigned char>(buffer[std::strlen(c.text) + 1]), kFill);
    }
    char buffer[4];
    std::memset(buffer, kFill, sizeof buffer);
    EXPECT_EQ(Key2Str(kColourKey, buffer, 0), 1);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kFill);
}

// ---------------------------------------------------------------------------
// Sets and transaction records, through the key-value-set library

// A set made in the library, destroyed at the end of the test.
class W1T_TestSet {
public:
    // GoogleTest's ASSERT macros cannot be used in a constructor, so the status is kept and each
    // test asserts it before using the handle.
    W1T_TestSet() {
        CTerror error = 0;
        status = CTkvs_Create(&handle, &error);
    }
    ~W1T_TestSet() {
        CTerror error = 0;
        // Destroys only what was really created; after a failed create there is no set behind the
        // handle.
        if (status == CT_statusOK) CTkvs_Destroy(handle, &error);
    }
    // The object owns its handle, and a copy would destroy the same set a second time.
    W1T_TestSet(const W1T_TestSet&) = delete;
    W1T_TestSet& operator=(const W1T_TestSet&) = delete;

    CTkvs_ct handle = 0;
    CTstatus status = CT_statusFail;
};

// The formatter's own text for a set, or "<failed>".
std::string FormatterText(CTkvs_ct kvs) {
    const CTdataElement element{CTkvs_valtypKVSet, kvs};
    char* text = nullptr;
    const VX_Status status = DEtoA(&element, &text, VXsym_SymbolTranslator, nullptr);
    // The text is copied into the result before the formatter's buffer is released on the next
    // line.
    std::string result = (status.status == CT_statusOK && text != nullptr) ? text : "<failed>";
    // Depends on the pointer and not on the status, so a buffer handed out along with a failure is
    // released as well.
    if (text != nullptr) DEtoA_Free(text);
    return result;
}

std::string SetText(CTkvs_ct kvs, int length = kRoomyLength) {
    // The spare byte and the '#' fill supply no terminator, so strlen depends on the one KVS2Str
    // writes. The length must therefore be at least 1, since KVS2Str writes nothing for 0.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '#');
    KVS2Str(kvs, buffer.data(), length);
    return std::string(buffer.data(), std::strlen(buffer.data()));
}

TEST_F(ConversionsTest, KVS2StrShowsTheFormattersTextWithinTheLength) {
    W1T_TestSet set;
    ASSERT_EQ(set.status, CT_statusOK);
    CTerror error = 0;
    ASSERT_EQ(CTkvs_PutInt(set.handle, kColourKey, -12, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(set.handle, kNamelessKey, "blue", &error), CT_statusOK);
    const std::string expected =
        "{\n"
        "    Test_keyColour (INT) = -12\n"
        "    @8389785 (STRING) = \"blue\"\n"
        "}";
    // Checks the formatter on its own first, so a failure shows whether the formatter or KVS2Str
    // produced a different text.
    EXPECT_EQ(FormatterText(set.handle), expected);
    EXPECT_EQ(SetText(set.handle), expected);

    // Cut to length - 1, the byte after the terminator untouched.
    std::vector<char> buffer(8, '#');
    // Five characters and a terminator fill bytes 0 to 5, so byte 6 is the first that must still
    // hold '#'.
    KVS2Str(set.handle, buffer.data(), 6);
    EXPECT_EQ(std::string(buffer.data()), expected.substr(0, 5));
    EXPECT_EQ(buffer[6], '#');
    // A length of 0 writes nothing, not even a terminator, so the cut text of the previous call is
    // still there.
    KVS2Str(set.handle, buffer.data(), 0);
    EXPECT_EQ(std::string(buffer.data()), expected.substr(0, 5));

    // A KVS value prints the same text.
    alignas(8) unsigned char area[kAreaSize] = {};
    // The value of a KVS is its handle, so the area receives the handle and not the contents of
    // the set.
    std::memcpy(area, &set.handle, sizeof set.handle);
    EXPECT_EQ(Printed(area, CTkvs_valtypKVSet), expected);

    // The set itself is left as it was: only the private copy was changed.
    CTuint32 count = 0;
    EXPECT_EQ(CTkvs_NumElements(set.handle, &count, &error), CT_statusOK);
    EXPECT_EQ(count, 2u);
}

// A handle that names no live set (never issued, or destroyed) is copied into
// nothing: the statuses of the copy's calls are not examined, and the empty
// copy shows as "{}".
TEST_F(ConversionsTest, KVS2StrShowsTheEmptyCopyForASetThatIsGone) {
    CTkvs_ct destroyed = 0;
    CTerror error = 0;
    ASSERT_EQ(CTkvs_Create(&destroyed, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(destroyed, kColourKey, 7, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_Destroy(destroyed, &error), CT_statusOK);
    for (const CTkvs_ct gone : {CTkvs_ct{0xDEADBEEF}, destroyed}) {
        SCOPED_TRACE(gone);
        // Starts with other text, so "{}" can only appear if KVS2Str really wrote it.
        char buffer[16] = "unchanged";
        KVS2Str(gone, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "{}");
        alignas(8) unsigned char area[kAreaSize] = {};
        std::memcpy(area, &gone, sizeof gone);
        EXPECT_EQ(Printed(area, CTkvs_valtypKVSet), "{}");
    }
}

// The values differ wherever possible, so two swapped fields would show in the text. RecordLines
// repeats the printed forms of these values, and both must be changed together.
CTtranInfo FilledRecord(CTkvs_ct eventData) {
    CTtranInfo record{};
    record.size = sizeof(CTtranInfo);
    record.eventData = eventData;
    record.eventID = kColourKey;
    record.qualifier = kNamelessKey;
    // Above 2147483647 on purpose: printed as a signed number it would come out as -294967296.
    record.objectID = 4000000000U;
    record.objectClass = CTkvs_valtypGroup;
    record.sessionID = 3;
    record.sessionACT = 17;
    // Not a known status, so its line must read "UNKNOWN" although CTstatus2Str gives a null
    // pointer for such a code.
    record.status = 99;
    record.error = 0;
    record.suberror = 42;
    record.tranID = 9;
    record.msgType = 1;
    return record;
}

// Only the set text varies. With an empty one this gives the bare frame, from which the long-text
// test works out how much room is left for the set.
std::string RecordLines(const std::string& setText) {
    return "eventData: " + setText + "\n" +
           "eventID: Test_keyColour\n"
           "qualifier: @8389785\n"
           "objectID: 4000000000\n"
           "objectClass: GROUP\n"
           "sessionID: 3\n"
           "sessionACT: 17\n"
           "status: UNKNOWN\n"
           "error: @0\n"
           "suberror: 42\n"
           "tranID: 9\n"
           "msgType: 1\n";
}

TEST_F(ConversionsTest, TranInfo2StrWritesTheTwelveLines) {
    W1T_TestSet set;
    ASSERT_EQ(set.status, CT_statusOK);
    CTerror error = 0;
    W1T_TestSet nested;
    ASSERT_EQ(nested.status, CT_statusOK);
    ASSERT_EQ(CTkvs_PutInt(nested.handle, kColourKey, -12, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutUInt(set.handle, kColourKey, 5, &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutKVSet(set.handle, kNamelessKey, nested.handle, &error), CT_statusOK);
    const CTtranInfo record = FilledRecord(set.handle);
    const std::string expected =
        "eventData: {\n"
        "    Test_keyColour (UINT) = 5\n"
        "    @8389785 (KVS) = {\n"
        "        Test_keyColour (INT) = -12\n"
        "    }\n"
        "}\n"
        "eventID: Test_keyColour\n"
        "qualifier: @8389785\n"
        "objectID: 4000000000\n"
        "objectClass: GROUP\n"
        "sessionID: 3\n"
        "sessionACT: 17\n"
        "status: UNKNOWN\n"
        "error: @0\n"
        "suberror: 42\n"
        "tranID: 9\n"
        "msgType: 1\n";
    // Compares the helper with the text written out in full, since the other record tests build
    // their expectations from the helper alone.
    EXPECT_EQ(RecordLines(FormatterText(set.handle)), expected);

    std::vector<char> buffer(4096, '#');
    TranInfo2Str(&record, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(std::string(buffer.data()), expected);
    // Together with the next check this shows two terminators: one directly after the text and one
    // in the last byte of the given length, with the bytes behind the first left as they were.
    EXPECT_EQ(buffer[expected.size() + 1], '#');
    EXPECT_EQ(buffer.back(), '\0');  // the last character is always a terminator

    // Var2Str of a TRANINFO value gives the same text.
    alignas(8) unsigned char area[kAreaSize] = {};
    std::memcpy(area, &record, sizeof record);
    EXPECT_EQ(Printed(area, W1T_typeTranInfo), expected);

    // Cut to length - 1; the byte past the buffer untouched.
    std::vector<char> small(21, '#');
    // Of the 21 bytes only 20 are offered: 19 characters, the terminator at index 19, and index 20
    // as the guard.
    TranInfo2Str(&record, small.data(), 20);
    EXPECT_EQ(std::string(small.data()), expected.substr(0, 19));
    EXPECT_EQ(small[20], '#');
}

// The set text is cut so that the twelve lines stay within 99999 characters;
// the other eleven lines survive whole.
TEST_F(ConversionsTest, TranInfo2StrCutsALongSetTextToKeepTheOtherLines) {
    W1T_TestSet set;
    ASSERT_EQ(set.status, CT_statusOK);
    CTerror error = 0;
    const std::string longText(CTkvs_maxStringLength, 'a');
    ASSERT_EQ(CTkvs_PutString(set.handle, kColourKey, longText.c_str(), &error), CT_statusOK);
    ASSERT_EQ(CTkvs_PutString(set.handle, kNamelessKey, longText.c_str(), &error), CT_statusOK);
    const std::string setText = FormatterText(set.handle);
    constexpr std::size_t kMaxRecordText = 99999;
    // Makes sure the set text alone is over the limit; otherwise nothing would be cut and the
    // checks below would prove little.
    ASSERT_GT(setText.size(), kMaxRecordText);

    const CTtranInfo record = FilledRecord(set.handle);
    // Drops the first 12 characters, "eventData: " and its line end, and keeps the other eleven
    // lines, 172 characters for this record.
    const std::string otherLines = RecordLines("").substr(std::strlen("eventData: \n"));
    // With these values 99999 - 12 - 172 leaves 99815 characters for the set text. Changing a
    // value in FilledRecord changes this room, which is why it is calculated.
    const std::size_t setRoom = kMaxRecordText - std::strlen("eventData: \n") - otherLines.size();
    // Twice the limit, so any cut comes from the record's own bound and not from the length passed
    // in.
    std::vector<char> buffer(2 * kMaxRecordText, '#');
    TranInfo2Str(&record, buffer.data(), static_cast<int>(buffer.size()));
    const std::string text(buffer.data());
    EXPECT_EQ(text.size(), kMaxRecordText);
    EXPECT_EQ(text, "eventData: " + setText.substr(0, setRoom) + "\n" + otherLines);
}

TEST_F(ConversionsTest, TranInfo2StrShowsTheEmptyCopyForAnEventSetThatIsGone) {
    const CTtranInfo record = FilledRecord(0xDEADBEEF);
    // Left uninitialised, so the comparison below also depends on TranInfo2Str ending its text
    // with a terminator.
    char buffer[kRoomyLength];
    TranInfo2Str(&record, buffer, kRoomyLength);
    EXPECT_EQ(std::string(buffer), RecordLines("{}"));
}

}  // namespace
