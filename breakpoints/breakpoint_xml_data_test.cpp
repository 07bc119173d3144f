/*
 * Checks the parts of a breakpoint record that work without any XML: the lenient number parsing,
 * the ordering built on it, and the clearing of a record with nested groups. The parsing cases
 * stand in a table, each with a name that is reported on failure.
 */
#include "breakpoints/breakpoint_xml_data.h"

#include <climits>

#include <gtest/gtest.h>

// The saturating rows have 20 digits, more than 64 bits can hold, so they fail if the value is
// limited only after the last digit.
TEST(LenientInt, ReadsLikeAtoi) {
    struct Row {
        const char* name;
        const char* text;
        std::int32_t value;
    } rows[] = {
        {"plain", "7", 7},
        {"leading blank", " 7", 7},
        {"leading tab and line feed", "\t\n7", 7},
        {"trailing letters", "7a", 7},
        {"leading zeros", "007", 7},
        {"empty", "", 0},
        {"no digits", "x", 0},
        {"negative", "-1", -1},
        {"plus sign", "+12", 12},
        {"sign alone", "-", 0},
        {"space after sign", "- 3", 0},
        {"largest", "2147483647", INT_MAX},
        {"smallest", "-2147483648", INT_MIN},
        {"too large saturates", "99999999999999999999", INT_MAX},
        {"too small saturates", "-99999999999999999999", INT_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LenientInt(row.text), row.value);
    }
}

TEST(BreakpointXMLData, OrdersByNumericStartLineOnly) {
    // The column defaults to empty, so that only the checks about ties need to give one.
    auto at = [](const char* line, const char* column = "") {
        BreakpointXMLData data;
        data.TextPosition.startLine = line;
        data.TextPosition.StartColumn = column;
        return data;
    };
    EXPECT_TRUE(at("9") < at("10"));  // numeric, not text order
    EXPECT_FALSE(at("10") < at("9"));
    EXPECT_TRUE(at("-1") < at("0"));
    EXPECT_TRUE(at("") < at("1"));
    EXPECT_TRUE(at("x") < at("1"));
    // 7, " 7" and "7a" are one line; other fields take no part.
    for (const char* same : {" 7", "7a", "7"}) {
        // False in both directions is what makes two records equivalent. The columns 1 and 9
        // differ on purpose: a tie broken by column would make the first check fail.
        EXPECT_FALSE(at("7", "1") < at(same, "9"));
        EXPECT_FALSE(at(same, "9") < at("7", "1"));
    }
}

TEST(BreakpointXMLData, ClearEmptiesEveryGroupAndFieldsWithSharedNamesStayApart) {
    BreakpointXMLData data;
    data.TextPosition.Version = "4";
    data.TextPosition.MarkerId = "71";
    data.Language = "lang";
    // Only the text position's Version and MarkerId and the breakpoint's own Language were set, so
    // the fields of the same name in other groups must still be empty.
    EXPECT_EQ(data.Version, "");
    EXPECT_EQ(data.TextPosition.Checksum.Version, "");
    EXPECT_EQ(data.AddressLocation.Version, "");
    EXPECT_EQ(data.AddressLocation.MarkerId, "");
    EXPECT_EQ(data.AddressLocation.Language, "");

    data.Version = "15";
    data.TextPosition.Checksum.Bytes = "ab";
    data.AddressLocation.FunctionLine = "3";
    data.parentIndex = "-1";
    // Taken before Clear, so that independence is tested both ways: changing the copy leaves the
    // original alone, and clearing the original leaves the copy's Version at 15.
    BreakpointXMLData copy = data;
    copy.TextPosition.startLine = "12";
    EXPECT_EQ(data.TextPosition.startLine, "");

    data.Clear();
    EXPECT_EQ(data.Version, "");
    EXPECT_EQ(data.Language, "");
    EXPECT_EQ(data.parentIndex, "");
    EXPECT_EQ(data.TextPosition.Version, "");
    EXPECT_EQ(data.TextPosition.MarkerId, "");
    EXPECT_EQ(data.TextPosition.Checksum.Bytes, "");
    EXPECT_EQ(data.AddressLocation.FunctionLine, "");
    EXPECT_EQ(copy.Version, "15");
}
