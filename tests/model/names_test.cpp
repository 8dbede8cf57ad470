/*
 * Checks how controls are picked by number, both from an array with a first index and a count and
 * from a plain list counted from 1, and that a number outside either ends the program.
 */
#include "model/names.h"

#include <gtest/gtest.h>

using namespace model;

namespace {

// First index 10 and three members, so 10 to 12 are inside and 13 is not.
constexpr ControlArray keys{"keys", 10, 3};
constexpr ControlName cells[] = {{"Label1"}, {"Label2"}, {"Label3"}};

TEST(Names, AMemberOfAnArrayIsPickedByItsNumberWithinTheArray) {
    const std::pair<int, bool> cases[] = {
        {9, false}, {10, true}, {12, true}, {13, false}, {-1, false}};
    for (const auto& [index, inside] : cases) {
        EXPECT_EQ(keys.has(index), inside) << index;
        if (inside) {
            EXPECT_EQ(keys.at(index), (ControlName{"keys", index})) << index;
        }
    }
    EXPECT_EQ(numbered(cells, 1, "cell").name, "Label1");
    EXPECT_EQ(numbered(cells, 3, "cell").name, "Label3");
}

TEST(NamesDeathTest, ANumberOutsideTheDesignEndsTheProgramNamingIt) {
    EXPECT_DEATH(keys.at(13), "no keys numbered 13");
    EXPECT_DEATH(keys.at(-1), "no keys numbered -1");
    EXPECT_DEATH(numbered(cells, 0, "cell"), "no cell numbered 0");
    EXPECT_DEATH(numbered(cells, 4, "cell"), "no cell numbered 4");
}

} // namespace
