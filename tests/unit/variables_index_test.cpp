// The variables table finds its variables through a name index: every
// variable by every letter case of its name, none once removed, a removed
// name free for a new variable in any case, and the slots as before.
#include "shell/variables.h"

#include "ct_kvs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

TEST(VariablesIndex, AFullTableFindsEveryVariableInEveryCase) {
    W1T_VariablesTable table;
    std::vector<W1T_Variable*> made;
    for (std::size_t i = 1; i < W1T_VariablesTable::kSlots; ++i) {
        made.push_back(table.NewVariable(("%Var" + std::to_string(i)).c_str(), CTkvs_valtypInt));
        ASSERT_NE(made.back(), nullptr) << i;
    }
    EXPECT_EQ(table.NewVariable("%onetoomany", CTkvs_valtypInt), nullptr);
    EXPECT_EQ(table.GetVariable("%onetoomany"), nullptr);
    for (std::size_t i = 1; i < W1T_VariablesTable::kSlots; ++i) {
        const std::string name = "%Var" + std::to_string(i);
        EXPECT_EQ(table.GetVariable(name.c_str()), made[i - 1]) << name;
        EXPECT_EQ(table.GetVariable(Upper(name).c_str()), made[i - 1]) << name;
        EXPECT_EQ(table.GetVariable(("%var" + std::to_string(i)).c_str()), made[i - 1]) << name;
        EXPECT_STREQ(made[i - 1]->GetName(), name.c_str());
    }
    EXPECT_EQ(table.GetVariable("%Var"), nullptr);
    EXPECT_EQ(table.GetVariable("%Var2550"), nullptr);
    EXPECT_EQ(table.GetVariable(""), nullptr);
}

TEST(VariablesIndex, ARemovedNameIsGoneAndFreeForANewVariable) {
    W1T_VariablesTable table;
    W1T_Variable* first = table.NewVariable("%Count", CTkvs_valtypInt);
    W1T_Variable* second = table.NewVariable("%other", CTkvs_valtypUInt);
    ASSERT_NE(first, nullptr);
    table.RemoveVariable("%COUNT");
    EXPECT_EQ(table.GetVariable("%Count"), nullptr);
    EXPECT_EQ(table.GetVariable("%other"), second);
    // Removing it again, or a name never made, changes nothing.
    table.RemoveVariable("%count");
    table.RemoveVariable("%never");
    EXPECT_EQ(table.GetVariable("%other"), second);

    // The new variable takes the freed slot (the lowest empty one), under its own spelling.
    W1T_Variable* again = table.NewVariable("%COUNT", CTkvs_valtypString);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "%COUNT");
    EXPECT_EQ(table.GetVariable("%count"), again);
    EXPECT_EQ(table.NextVariable(table.NextVariable(nullptr)), again);
    EXPECT_EQ(table.NextVariable(again), second);
    // Made again under a known name, a variable is retyped, not doubled.
    EXPECT_EQ(table.NewVariable("%Count", CTkvs_valtypInt), again);
    EXPECT_EQ(again->GetType(), static_cast<CTuint32>(CTkvs_valtypInt));
    EXPECT_EQ(table.NextVariable(second), nullptr);
}

}  // namespace
