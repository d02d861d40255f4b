// Bounds tables of values: the string constant slot of 251 characters, the
// STRING variable of 256, the STRING reading of 255, variable names of any
// length, the table of 256 variables, the value text of View (4095) and the
// texts that Assert compares (9999). Every row gives a length (or a count)
// at and around the bound and checks what is kept and that the data beside
// it (the next constant slot, the next variable, a guard) is untouched.

#include "bounds_texts.h"
#include "commands/command_tables.h"
#include "ct_kvs.h"
#include "io/log.h"
#include "io/text.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "test_shell.h"
#include "values/conversions.h"
#include "values/ctfunction.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t k64KiB = 65536;
constexpr unsigned char kGuardByte = 0x5A;
constexpr CTuint32 kString = CTkvs_valtypString;
constexpr CTuint32 kInt = CTkvs_valtypInt;
constexpr CTuint32 kKvs = CTkvs_valtypKVSet;
constexpr const char* kTruncatedWarning = "Warning Str2type() truncated CTkvs_valtypString@0";

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

struct Row {
    std::size_t length;  // the length (or count) fed in
    std::size_t kept;    // what the documented bound keeps of it
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return "length" + std::to_string(info.param.length); }
void PrintTo(const Row& row, std::ostream* out) { *out << "length " << row.length << ", kept " << row.kept; }
std::string CountName(const ::testing::TestParamInfo<Row>& info) { return "count" + std::to_string(info.param.length); }

CTint32 IntOf(W1T_Variable* variable) {
    CTint32 value = 0;
    std::memcpy(&value, variable->GetPtr(), sizeof value);
    return value;
}

void SetInt(W1T_Variable* variable, CTint32 value) { std::memcpy(variable->GetPtr(), &value, sizeof value); }

// A variable's whole value area still holds the bytes it was given.
bool AreaHolds(W1T_Variable* variable, unsigned char byte) {
    const auto* area = static_cast<const unsigned char*>(variable->GetPtr());
    for (std::size_t i = 0; i < W1T_Variable::kValueSize; ++i) {
        if (area[i] != byte) return false;
    }
    return true;
}

// A top-level shell over scripted input and a recording sink, with nothing
// to answer prompts, and no symbol table: keys print as "@" and a number,
// and no text reads as a string constant's name.
class ShellFixture {
protected:
    ShellFixture()
        : previousTable(pNXLSSymbolTable), shell(std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit")) {
        pNXLSSymbolTable = nullptr;
    }
    ~ShellFixture() {
        shell.reset();
        SetLogging(nullptr, nullptr);
        pNXLSSymbolTable = previousTable;
    }

    W1T_VariablesTable& Table() { return *shell->GetVarTab(); }
    W1T_EndResult_e Line(const std::string& line) {
        std::string copy = line;
        return shell->ExecuteSingleCommand(copy.data(), Exec_Run);
    }
    // The variable's text, or a mark when it is no STRING.
    std::string TextOf(const char* name) {
        W1T_Variable* variable = Table().GetVariable(name);
        if (variable == nullptr) return "<missing>";
        if (variable->GetText() == nullptr) return "<no text>";
        return variable->GetText();
    }

    SymbolTable* previousTable;
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

// ---------------------------------------------------------------------------
// The string constant slot: 251 characters

// An API command that binds INT constants at positions 1 and 3 as addresses
// into their slots, then the string constant at position 2 between them,
// and reads both neighbours again after it.
class SlotProbe : public W1T_CTfunction {
public:
    using W1T_CTfunction::W1T_CTfunction;
    const char* Name() override { return "CTprobe_Slots"; }
    const char* Help() override { return "Probe the constant slots"; }

    std::string text = "<unbound>";
    CTint32 left = 0;
    CTint32 right = 0;
    bool ran = false;

protected:
    CTuint32 ExecuteCTfunction() override {
        void* leftSlot = nullptr;
        void* rightSlot = nullptr;
        const char* bound = nullptr;
        ArgIn_CTvoid(1, kInt, leftSlot, "Enter 'Left'");
        ArgIn_CTvoid(3, kInt, rightSlot, "Enter 'Right'");
        ArgIn_CTstring(2, bound, "Enter 'String'");
        if (!CanExecute()) return CT_statusFail;
        ran = true;
        text = bound != nullptr ? bound : "<none>";
        std::memcpy(&left, leftSlot, sizeof left);
        std::memcpy(&right, rightSlot, sizeof right);
        return CT_statusOK;
    }
};

class BoundsStringConstant : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// A quoted constant keeps at most 251 characters of its text in its slot,
// and the constants in the slots on both sides keep their values.
TEST_P(BoundsStringConstant, AStringConstantKeeps251CharactersInItsSlot) {
    const Row row = GetParam();
    SlotProbe probe(shell.get());
    std::string line = "CTprobe_Slots 1111 " + Quoted(Pattern(row.length)) + " 3333";
    probe.Execute(line.data(), Exec_Run);
    ASSERT_TRUE(probe.ran);
    EXPECT_EQ(Describe(probe.text), Describe(Pattern(row.kept)));
    EXPECT_EQ(probe.left, 1111);
    EXPECT_EQ(probe.right, 3333);
    EXPECT_TRUE(input.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsStringConstant,
                         ::testing::Values(Row{250, 250}, Row{251, 251}, Row{252, 251}, Row{502, 251},
                                           Row{k64KiB, 251}),
                         RowName);

// ---------------------------------------------------------------------------
// The STRING variable: 256 characters

class BoundsStringVariable : public ::testing::TestWithParam<Row>, protected ShellFixture {
protected:
    static constexpr CTkey kTextKey = 0x00800402;
};

// CTkvs_GetString copies at most 256 characters into the string variable's
// buffer and terminates it; the variable made next keeps its value area, and
// Assign copies the 256 characters on whole.
TEST_P(BoundsStringVariable, AStringVariableHoldsAtMost256Characters) {
    const Row row = GetParam();
    W1T_Variable* set = Table().NewVariable("%set", kKvs);
    CTerror error = 0;
    CTkvs_ct handle = 0;
    ASSERT_EQ(CTkvs_Create(&handle, &error), CT_statusOK);
    std::memcpy(set->GetPtr(), &handle, sizeof handle);
    ASSERT_EQ(CTkvs_PutString(handle, kTextKey, Pattern(row.length).c_str(), &error), CT_statusOK);
    W1T_Variable* text = Table().NewVariable("%s", kString);
    W1T_Variable* next = Table().NewVariable("%next", kInt);
    std::memset(next->GetPtr(), kGuardByte, W1T_Variable::kValueSize);

    Line("CTkvs_GetString %set @" + std::to_string(kTextKey) + " %s %e");
    ASSERT_EQ(Table().GetVariable("%s"), text);
    ASSERT_NE(text->GetText(), nullptr);
    EXPECT_EQ(Describe(TextOf("%s")), Describe(Pattern(row.kept)));
    char* stored = nullptr;
    std::memcpy(&stored, text->GetPtr(), sizeof stored);
    EXPECT_EQ(stored, text->GetText()) << "the value area still names the text";
    EXPECT_TRUE(AreaHolds(next, kGuardByte));

    Line("Assign %copy %s");
    EXPECT_EQ(Describe(TextOf("%copy")), Describe(Pattern(row.kept)));
    EXPECT_TRUE(AreaHolds(next, kGuardByte));
    EXPECT_TRUE(output.messages.empty()) << output.messages.front();
    CTkvs_Destroy(handle, &error);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsStringVariable,
                         ::testing::Values(Row{255, 255}, Row{256, 256}, Row{257, 256}, Row{512, 256},
                                           Row{k64KiB, 256}),
                         RowName);

// ---------------------------------------------------------------------------
// The STRING reading: 255 characters and its warning

class BoundsStringReading : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// Str2Var keeps at most 255 characters and the terminator in an area of 256;
// a longer text is cut and warned about once. The guard behind the area in
// the same struct is untouched.
TEST_P(BoundsStringReading, Str2VarKeeps255CharactersAndWarnsWhenItCuts) {
    const Row row = GetParam();
    struct {
        char area[256];
        unsigned char guard[16];
    } value{};
    std::memset(value.area, 'Q', sizeof value.area);
    std::memset(value.guard, kGuardByte, sizeof value.guard);
    EXPECT_EQ(Str2Var(Pattern(row.length).c_str(), kString, value.area), 1);
    EXPECT_EQ(Describe(std::string(value.area, BoundedLength(value.area, sizeof value.area))),
              Describe(Pattern(row.kept)));
    for (unsigned char byte : value.guard) ASSERT_EQ(byte, kGuardByte);
    const std::vector<std::string> warnings =
        row.length > 255 ? std::vector<std::string>{kTruncatedWarning} : std::vector<std::string>{};
    EXPECT_EQ(output.errors, warnings);
}

// Assign of a string constant reads it so: the variable keeps 255 of its
// characters, with the one warning, and the next variable is untouched.
TEST_P(BoundsStringReading, AssignOfAStringConstantKeeps255Characters) {
    const Row row = GetParam();
    Table().NewVariable("%s", kString);
    W1T_Variable* next = Table().NewVariable("%next", kInt);
    std::memset(next->GetPtr(), kGuardByte, W1T_Variable::kValueSize);
    Line("Assign %s CTstring " + Quoted(Pattern(row.length)));
    EXPECT_EQ(Describe(TextOf("%s")), Describe(Pattern(row.kept)));
    EXPECT_TRUE(AreaHolds(next, kGuardByte));
    const std::vector<std::string> warnings =
        row.length > 255 ? std::vector<std::string>{kTruncatedWarning} : std::vector<std::string>{};
    EXPECT_EQ(output.errors, warnings);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsStringReading,
                         ::testing::Values(Row{254, 254}, Row{255, 255}, Row{256, 255}, Row{510, 255},
                                           Row{k64KiB, 255}),
                         RowName);

// ---------------------------------------------------------------------------
// Variable names: no bound

class BoundsVariableName : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// A name of any length is kept whole: two names that differ only in their
// last character, and a third that is one of them and one more character,
// are three variables, each found by its name in capitals and holding its
// own value; View shows each long name whole.
TEST_P(BoundsVariableName, LongNamesWorkAndStayDistinct) {
    const Row row = GetParam();
    const std::string stem = "%" + Pattern(row.length - 2);
    const std::string names[] = {stem + "x", stem + "y", stem + "xz"};
    ASSERT_EQ(names[0].size(), row.length);
    for (int i = 0; i < 3; ++i) Line("Assign " + names[i] + " CTint " + std::to_string(100 + i));
    for (int i = 0; i < 3; ++i) {
        std::string capitals = names[i];
        for (char& c : capitals) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        W1T_Variable* variable = Table().GetVariable(capitals.c_str());
        ASSERT_NE(variable, nullptr) << i;
        EXPECT_EQ(Describe(variable->GetName()), Describe(names[i])) << i;
        EXPECT_EQ(IntOf(variable), 100 + i) << i;
    }
    output.messages.clear();
    Line("View " + names[0] + " " + names[2]);
    ASSERT_EQ(output.messages.size(), 2u);
    EXPECT_EQ(output.messages[0], "... " + names[0] + " =      100 (INT)");
    EXPECT_EQ(output.messages[1], "... " + names[2] + " =      102 (INT)");
    // The table holds %empty and the three.
    int count = 0;
    for (W1T_Variable* v = Table().NextVariable(nullptr); v != nullptr; v = Table().NextVariable(v)) ++count;
    EXPECT_EQ(count, 4);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsVariableName,
                         ::testing::Values(Row{255, 255}, Row{256, 256}, Row{257, 257}, Row{4095, 4095},
                                           Row{k64KiB, k64KiB}),
                         RowName);

// ---------------------------------------------------------------------------
// The table of 256 variables

class BoundsVariableCount : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// Asked to hold this many variables, "%empty" counted, the table makes the
// first 256 and refuses the rest; every variable made keeps its own value,
// "%empty" is still the empty set, a known name is still reused, and Assign
// to a new name on a full table says so.
TEST_P(BoundsVariableCount, TheTableHoldsAtMost256Variables) {
    const Row row = GetParam();
    std::size_t made = 1;  // "%empty"
    std::size_t refused = 0;
    for (std::size_t i = 1; i < row.length; ++i) {
        W1T_Variable* variable = Table().NewVariable(("%v" + std::to_string(i)).c_str(), kInt);
        if (variable == nullptr) {
            ++refused;
            continue;
        }
        ++made;
        SetInt(variable, static_cast<CTint32>(i * 7));
    }
    EXPECT_EQ(made, row.kept);
    EXPECT_EQ(refused, row.length - row.kept);

    std::size_t walked = 0;
    for (W1T_Variable* v = Table().NextVariable(nullptr); v != nullptr; v = Table().NextVariable(v)) ++walked;
    EXPECT_EQ(walked, row.kept);
    for (std::size_t i = 1; i < row.kept; ++i) {
        W1T_Variable* variable = Table().GetVariable(("%V" + std::to_string(i)).c_str());
        ASSERT_NE(variable, nullptr) << i;
        ASSERT_EQ(IntOf(variable), static_cast<CTint32>(i * 7)) << i;
    }
    EXPECT_EQ(Table().GetVariable(("%v" + std::to_string(row.kept)).c_str()), nullptr);
    W1T_Variable* empty = Table().GetVariable("%empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), kKvs);
    CTuint32 elements = 99;
    CTerror error = 0;
    CTkvs_ct handle = 0;
    std::memcpy(&handle, empty->GetPtr(), sizeof handle);
    EXPECT_EQ(CTkvs_NumElements(handle, &elements, &error), CT_statusOK);
    EXPECT_EQ(elements, 0u);

    // A known name is reused on a full table too; a new one is refused.
    Line("Assign %v1 CTint 5");
    EXPECT_EQ(IntOf(Table().GetVariable("%v1")), 5);
    Line("Assign %brand_new CTint 6");
    if (row.kept == 256) {
        EXPECT_EQ(Table().GetVariable("%brand_new"), nullptr);
        EXPECT_EQ(output.messages,
                  (std::vector<std::string>{"Destination variable unknown", "Unable to assign variable"}));
    } else {
        ASSERT_NE(Table().GetVariable("%brand_new"), nullptr);
        EXPECT_EQ(IntOf(Table().GetVariable("%brand_new")), 6);
        EXPECT_TRUE(output.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsVariableCount,
                         ::testing::Values(Row{255, 255}, Row{256, 256}, Row{257, 256}, Row{512, 256},
                                           Row{k64KiB, 256}),
                         CountName);

// ---------------------------------------------------------------------------
// The value text of View: 4095 characters

class BoundsViewText : public ::testing::TestWithParam<Row>, protected ShellFixture {
protected:
    static constexpr CTkey kTextKey = 0x00800402;
};

// A set whose text would be this long is shown by View cut to its first 4095
// characters, on one line with the name and the type; the next name given
// is shown whole after it.
TEST_P(BoundsViewText, ViewShowsAtMost4095CharactersOfAValue) {
    const Row row = GetParam();
    const std::string head = "{\n    @" + std::to_string(kTextKey) + " (STRING) = \"";
    const std::string tail = "\"\n}";
    const std::string entry = Pattern(row.length - head.size() - tail.size());
    const std::string full = head + entry + tail;
    ASSERT_EQ(full.size(), row.length);

    W1T_Variable* set = Table().NewVariable("%k", kKvs);
    CTerror error = 0;
    CTkvs_ct handle = 0;
    ASSERT_EQ(CTkvs_Create(&handle, &error), CT_statusOK);
    std::memcpy(set->GetPtr(), &handle, sizeof handle);
    ASSERT_EQ(CTkvs_PutString(handle, kTextKey, entry.c_str(), &error), CT_statusOK);
    SetInt(Table().NewVariable("%n", kInt), 42);

    Line("View %k %n");
    ASSERT_EQ(output.messages.size(), 2u);
    const std::string expected = "... %k         = " + full.substr(0, row.kept) + " (KVS)";
    EXPECT_EQ(output.messages[0].size(), expected.size());
    EXPECT_TRUE(output.messages[0] == expected)
        << "the line differs from the value's first " << row.kept << " characters";
    EXPECT_EQ(output.messages[1], "... %n         =       42 (INT)");
    CTkvs_Destroy(handle, &error);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsViewText,
                         ::testing::Values(Row{4094, 4094}, Row{4095, 4095}, Row{4096, 4095}, Row{8190, 4095},
                                           Row{k64KiB, 4095}),
                         RowName);

// ---------------------------------------------------------------------------
// The compared texts of Assert: 10000 characters, terminator included

class BoundsAssertText : public ::testing::TestWithParam<Row>, protected ShellFixture {
protected:
    static constexpr CTkey kTextKey = 0x00800402;

    // A set variable holding one string entry.
    CTkvs_ct MakeSet(const char* name, const std::string& entry) {
        W1T_Variable* variable = Table().NewVariable(name, kKvs);
        CTerror error = 0;
        CTkvs_ct handle = 0;
        EXPECT_EQ(CTkvs_Create(&handle, &error), CT_statusOK);
        std::memcpy(variable->GetPtr(), &handle, sizeof handle);
        EXPECT_EQ(CTkvs_PutString(handle, kTextKey, entry.c_str(), &error), CT_statusOK);
        return handle;
    }
};

// Two sets whose printed texts differ only in the character at this
// position (counted from 1): Assert compares the first 9999 characters of
// each, so it sees the difference up to there and not beyond.
TEST_P(BoundsAssertText, AssertComparesTheFirst9999Characters) {
    const Row row = GetParam();
    const std::string head = "{\n    @" + std::to_string(kTextKey) + " (STRING) = \"";
    std::string entry = Pattern(row.length - head.size());
    const CTkvs_ct left = MakeSet("%left", entry);
    entry.back() = entry.back() == 'a' ? 'b' : 'a';
    const CTkvs_ct right = MakeSet("%right", entry);
    const bool seen = row.kept != 0;

    Line("Assert %left == %right continue");
    EXPECT_EQ(output.errors, seen ? std::vector<std::string>{"Check - Test Failed@0"} : std::vector<std::string>{});
    output.errors.clear();
    Line("Assert %left != %right continue");
    EXPECT_EQ(output.errors, seen ? std::vector<std::string>{} : std::vector<std::string>{"Check - Test Failed@0"});
    CTerror error = 0;
    CTkvs_Destroy(left, &error);
    CTkvs_Destroy(right, &error);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsAssertText,
                         ::testing::Values(Row{9998, 9998}, Row{9999, 9999}, Row{10000, 0}, Row{20000, 0},
                                           Row{k64KiB, 0}),
                         RowName);

}  // namespace
