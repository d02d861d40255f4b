/*
 * Checks the table of named variables, a single variable, and the sharing of a table between
 * shells. A name is found in whatever letter case and takes the lowest empty slot when new; making
 * a known name again retypes its variable. NextVariable walks the filled slots, and that walk
 * serves as the picture of the table. A variable has one value area that stays in place through
 * retyping, and a string also has a text whose address stands at the start of that area.
 */
#include "shell/variables.h"

#include "commands/command_tables.h"
#include "ct_kvs.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Typed as CTuint32 so that comparing them with GetType does not mix signs.
constexpr CTuint32 kInt = CTkvs_valtypInt;
constexpr CTuint32 kUInt = CTkvs_valtypUInt;
constexpr CTuint32 kKvs = CTkvs_valtypKVSet;
constexpr CTuint32 kString = CTkvs_valtypString;

// The stored names of the walk over the table, in slot order.
std::vector<std::string> Walk(const W1T_VariablesTable& table) {
    std::vector<std::string> names;
    // Null asks for the first filled slot; after that the variable just returned marks the place,
    // and null comes back at the end.
    for (W1T_Variable* v = table.NextVariable(nullptr); v != nullptr; v = table.NextVariable(v)) {
        names.emplace_back(v->GetName());
    }
    return names;
}

// The text address held at the start of a variable's value area.
char* StoredText(W1T_Variable& variable) {
    char* address = nullptr;
    // Meaningful for a string variable; for a number these bytes are the value itself.
    std::memcpy(&address, variable.GetPtr(), sizeof address);
    return address;
}

TEST(VariablesTable, StartsWithAnEmptySetInSlotZero) {
    W1T_VariablesTable table;
    EXPECT_EQ(Walk(table), std::vector<std::string>{"%empty"});
    W1T_Variable* empty = table.GetVariable("%empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), kKvs);
    // Preset to 99 so that a zero must have come from the call.
    CTuint32 count = 99;
    CTerror error = 0;
    EXPECT_EQ(CTkvs_NumElements(*static_cast<CTkvs_ct*>(empty->GetPtr()), &count, &error), CT_statusOK);
    EXPECT_EQ(count, 0u);
}

TEST(VariablesTable, NamesAreFoundIgnoringCaseAndKeepTheirCase) {
    W1T_VariablesTable table;
    W1T_Variable* made = table.NewVariable("%MyVar", kInt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(table.GetVariable("%myvar"), made);
    EXPECT_EQ(table.GetVariable("%MYVAR"), made);
    EXPECT_STREQ(made->GetName(), "%MyVar");
    // Reusing the name in another case keeps the first spelling.
    EXPECT_EQ(table.NewVariable("%MYVAR", kUInt), made);
    EXPECT_STREQ(made->GetName(), "%MyVar");
    EXPECT_EQ(table.GetVariable("%other"), nullptr);
    EXPECT_EQ(table.GetVariable(nullptr), nullptr);
    EXPECT_EQ(table.NewVariable(nullptr, kInt), nullptr);
}

TEST(VariablesTable, ANewVariableTakesTheLowestEmptySlotAndTheWalkPassesHoles) {
    W1T_VariablesTable table;
    for (const char* name : {"%a", "%b", "%c", "%d", "%e"}) ASSERT_NE(table.NewVariable(name, kInt), nullptr);
    table.RemoveVariable("%B");
    table.RemoveVariable("%d");
    table.RemoveVariable("%nosuch");  // changes nothing
    EXPECT_EQ(Walk(table), (std::vector<std::string>{"%empty", "%a", "%c", "%e"}));
    // The walk goes on after a variable whose neighbour was emptied.
    EXPECT_EQ(table.NextVariable(table.GetVariable("%a")), table.GetVariable("%c"));
    // %empty holds slot 0 and the removals left 2 and 4 empty. %x takes 2, %y takes 4, and %z,
    // with no hole left, goes to 6 after %e.
    table.NewVariable("%x", kInt);
    table.NewVariable("%y", kInt);
    table.NewVariable("%z", kInt);
    EXPECT_EQ(Walk(table), (std::vector<std::string>{"%empty", "%a", "%x", "%c", "%y", "%e", "%z"}));
}

TEST(VariablesTable, TheWalkOverTenVariablesEndsWithNone) {
    W1T_VariablesTable table;
    std::vector<std::string> expected = {"%empty"};
    for (int i = 1; i < 10; ++i) {
        expected.push_back("%v" + std::to_string(i));
        table.NewVariable(expected.back().c_str(), kInt);
    }
    EXPECT_EQ(Walk(table), expected);
    // A variable made outside the table has no slot to go on from, so the walk ends there.
    W1T_Variable other("%foreign", kInt);
    EXPECT_EQ(table.NextVariable(&other), nullptr);
}

TEST(VariablesTable, AFullTableRefusesNewNamesButReusesKnownOnes) {
    W1T_VariablesTable table;
    // Counting starts at 1 because %empty already holds slot 0; the last name made is %v255.
    for (std::size_t i = 1; i < W1T_VariablesTable::kSlots; ++i) {
        ASSERT_NE(table.NewVariable(("%v" + std::to_string(i)).c_str(), kInt), nullptr) << i;
    }
    EXPECT_EQ(table.NewVariable("%one_too_many", kInt), nullptr);
    EXPECT_EQ(table.GetVariable("%one_too_many"), nullptr);
    W1T_Variable* known = table.NewVariable("%V255", kString);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known, table.GetVariable("%v255"));
    EXPECT_EQ(known->GetType(), kString);
    EXPECT_EQ(Walk(table).size(), W1T_VariablesTable::kSlots);
    // A slot made free is taken again.
    table.RemoveVariable("%v17");
    EXPECT_NE(table.NewVariable("%one_too_many", kInt), nullptr);
}

TEST(VariablesTable, EmptyIsRemovedByItsNameInCapitals) {
    W1T_VariablesTable table;
    table.NewVariable("%after", kInt);
    // %empty can be removed like other entries; the slot it leaves goes to the next new name, so
    // %first comes before the older %after.
    table.RemoveVariable("%EMPTY");
    EXPECT_EQ(table.GetVariable("%empty"), nullptr);
    // Slot 0 is empty now; the walk still finds the rest.
    EXPECT_EQ(Walk(table), std::vector<std::string>{"%after"});
    table.NewVariable("%first", kInt);
    EXPECT_EQ(Walk(table), (std::vector<std::string>{"%first", "%after"}));
}

TEST(Variable, TheValueAreaStartsZeroFilled) {
    W1T_Variable variable("%t", CTkvs_valtypInt);
    const auto* bytes = static_cast<const unsigned char*>(variable.GetPtr());
    for (std::size_t i = 0; i < W1T_Variable::kValueSize; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// Between number types, retyping changes the type alone. The bytes of -5 read as unsigned are
// 0xFFFFFFFB, and the mark at byte 200 shows that the rest of the area is kept too. SetType
// returns the type it replaces.
TEST(Variable, RetypingKeepsTheValueAreaInPlace) {
    W1T_VariablesTable table;
    W1T_Variable* v = table.NewVariable("%n", kInt);
    void* area = v->GetPtr();
    *static_cast<CTint32*>(area) = -5;
    static_cast<unsigned char*>(area)[200] = 0x5a;
    EXPECT_EQ(table.NewVariable("%n", kUInt), v);
    EXPECT_EQ(v->GetType(), kUInt);
    EXPECT_EQ(v->GetPtr(), area);
    EXPECT_EQ(*static_cast<CTuint32*>(area), 0xFFFFFFFBu);
    EXPECT_EQ(static_cast<unsigned char*>(area)[200], 0x5a);
    EXPECT_EQ(v->SetType(kInt), kUInt);
}

TEST(Variable, AStringOwnsAnEmptyTextOfItsOwn) {
    W1T_VariablesTable table;
    W1T_Variable* s = table.NewVariable("%s", kString);
    ASSERT_NE(s->GetText(), nullptr);
    EXPECT_STREQ(s->GetText(), "");
    EXPECT_EQ(StoredText(*s), s->GetText());
    std::strcpy(s->GetText(), "abc");
    // Retyped to STRING again: a new, empty text.
    EXPECT_EQ(table.NewVariable("%S", kString), s);
    // A text pointer taken before the retyping must not be used again; GetText and the value area
    // now give the new one.
    ASSERT_NE(s->GetText(), nullptr);
    EXPECT_STREQ(s->GetText(), "");
    EXPECT_EQ(StoredText(*s), s->GetText());
    // Another type releases the text and leaves no address behind.
    EXPECT_EQ(s->SetType(kInt), kString);
    EXPECT_EQ(s->GetText(), nullptr);
    // The start of the area is zeroed, so the old address cannot be read as a number.
    EXPECT_EQ(*static_cast<CTuint32*>(s->GetPtr()), 0u);
    // A number retyped to STRING gets a text.
    W1T_Variable* n = table.NewVariable("%n", kInt);
    *static_cast<CTint32*>(n->GetPtr()) = 42;
    // Here the area does change: the address of the text replaces the 42.
    n->SetType(kString);
    ASSERT_NE(n->GetText(), nullptr);
    EXPECT_EQ(StoredText(*n), n->GetText());
    // The text has room for 256 characters and the terminator.
    std::memset(n->GetText(), 'x', W1T_Variable::kStringBufferSize - 1);
    // The memset wrote 256 characters and no terminator, so strlen stops here because the last
    // byte of the new text is still zero.
    EXPECT_EQ(std::strlen(n->GetText()), W1T_Variable::kStringBufferSize - 1);
}

// A source and a sink that do nothing, for shells built here.
class QuietOutput : public W1T_Output {
public:
    unsigned StdOutAndStandardLog(const char* /*text*/, long /*newline*/) override { return 1; }
};

TEST(ShellVariables, TheTopLevelShellOwnsTheTableAndNestedShellsShareIt) {
    // Starts from an empty logging route, so that what the top shell has to put back at its end is
    // known.
    SetLogging(nullptr, nullptr);
    W1T_Input input;
    QuietOutput output;
    W1T_Input nestedInput;
    QuietOutput nestedOutput;
    {
        W1T_Shell top(KalderRegistry(), &input, &output, "Quit");
        ASSERT_NE(top.GetVarTab(), nullptr);
        EXPECT_EQ(top.IsRunningAsScript(), 0);
        EXPECT_NE(top.GetVarTab()->GetVariable("%empty"), nullptr);
        top.GetVarTab()->NewVariable("%kept", kInt);
        {
            // The nested shell uses the table of the shell it is given and puts its own input and
            // output in the logging route while it lives; the end of the block destroys it and
            // gives the route back.
            W1T_Shell nested(top, &nestedInput, &nestedOutput, 0, "Quit");
            EXPECT_EQ(nested.GetVarTab(), top.GetVarTab());
            EXPECT_EQ(nested.IsRunningAsScript(), 1);
            W1T_Input* in = nullptr;
            W1T_Output* out = nullptr;
            GetLogging(in, out);
            EXPECT_EQ(in, &nestedInput);
            EXPECT_EQ(out, &nestedOutput);
            nested.GetVarTab()->NewVariable("%made_inside", kInt);
        }
        // The nested shell left the table and the logging route as they were.
        EXPECT_NE(top.GetVarTab()->GetVariable("%kept"), nullptr);
        EXPECT_NE(top.GetVarTab()->GetVariable("%made_inside"), nullptr);
        W1T_Input* in = nullptr;
        W1T_Output* out = nullptr;
        GetLogging(in, out);
        EXPECT_EQ(in, &input);
        EXPECT_EQ(out, &output);
    }
    // Preset to non-null, so the nulls below prove that GetLogging wrote them and that the top
    // shell restored the route set at the start.
    W1T_Input* in = &input;
    W1T_Output* out = &output;
    GetLogging(in, out);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
