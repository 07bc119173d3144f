// The tests of the library, a GoogleTest program: some reach a changed line, some do not, one
// fails and one crashes; parameterised and typed tests list themselves with instance names.
#include <gtest/gtest.h>

#include "calc.h"

TEST(Calc, Adds) {
    EXPECT_EQ(Add(2, 3), 5);
}

TEST(Calc, AddsAndSubtracts) {
    EXPECT_EQ(Subtract(Add(2, 3), 1), 4);
}

TEST(Calc, ReachesNoChangedLine) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(Calc, FailsOnPurpose) {
    EXPECT_EQ(Divide(6, 3), 3);
    EXPECT_EQ(Divide(1, 0), 1);  // fails: Divide answers 0
}

TEST(Calc, Crashes) {
    EXPECT_EQ(Twice(2), 4);
    *Nowhere() = 1;
}

class CalcTwice : public testing::TestWithParam<int> {};

TEST_P(CalcTwice, Doubles) {
    EXPECT_EQ(Twice(GetParam()), GetParam() * 2);
}

INSTANTIATE_TEST_SUITE_P(Small, CalcTwice, testing::Values(1, 2));

template <typename T>
class CalcTyped : public testing::Test {};
using Types = testing::Types<int, long>;
TYPED_TEST_SUITE(CalcTyped, Types);

TYPED_TEST(CalcTyped, Subtracts) {
    EXPECT_EQ(Subtract(static_cast<int>(TypeParam(5)), 2), 3);
}
