/*
 * Pins the line format: padding of small numbers, a year of more than four digits, and an empty
 * text.
 */
#include "run/log_line.h"

#include <gtest/gtest.h>

TEST(FormatLogLine, TimeToTheMillisecondThenTheTextAndOneLineFeed) {
    EXPECT_EQ(FormatLogLine({2024, 3, 5, 9, 7, 3, 42}, "->StatusDialog WM_APP + 1"),
              "2024/03/05 09:07:03.042 ->StatusDialog WM_APP + 1\n");
    EXPECT_EQ(FormatLogLine({12345, 12, 31, 23, 59, 59, 999}, ""), "12345/12/31 23:59:59.999 \n");
}
