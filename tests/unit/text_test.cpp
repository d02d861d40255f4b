// The text helpers: a folded name is the lower-case form of the name at every
// length, in the room of its own and past it.
#include "io/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldedName, IsTheLowerCaseFormAtEveryLength) {
    for (const std::size_t length : {0, 1, 15, 16, 63, 64, 65, 200, 4095}) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name += static_cast<char>("AbC_%z9\xc9"[i % 8]);
        const FoldedName folded(name.c_str());
        EXPECT_EQ(folded.View(), ToLower(name)) << length;
        EXPECT_EQ(folded.View().size(), length);
    }
}

TEST(TextMap, IsSearchedWithAFoldedView) {
    TextMap<int> map;
    map.emplace("ctkvs_putint", 1);
    map.emplace(std::string(100, 'x'), 2);
    EXPECT_EQ(map.find(FoldedName("CTkvs_PutInt").View())->second, 1);
    EXPECT_EQ(map.find(FoldedName(std::string(100, 'X').c_str()).View())->second, 2);
    EXPECT_EQ(map.find(FoldedName("CTkvs_PutIn").View()), map.end());
}

}  // namespace
