/*
 * Checks a string-to-integer store: a missing key reads as -1, a second set replaces the first,
 * and a copy holds its own values.
 */
#include <gtest/gtest.h>

#include "app/Parameter.h"

TEST(Parameter, AbsentKeyIsMinusOneAndSetOverwrites) {
    Parameter parameter;
    EXPECT_EQ(parameter.get("MusicNum"), -1);
    parameter.set("MusicNum", 3);
    EXPECT_EQ(parameter.get("MusicNum"), 3);
    parameter.set("MusicNum", 7);
    EXPECT_EQ(parameter.get("MusicNum"), 7);
    EXPECT_EQ(parameter.get("musicnum"), -1);  // keys are exact bytes
}

TEST(Parameter, CopyIsIndependent) {
    Parameter original;
    original.set("MusicNum", 1);
    // The copy is taken between the two sets, so it must keep 1.
    Parameter copy(original);
    original.set("MusicNum", 2);
    original.set("Other", 5);
    EXPECT_EQ(copy.get("MusicNum"), 1);
    EXPECT_EQ(copy.get("Other"), -1);
}
