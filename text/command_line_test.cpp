/*
 * Checks the quoting of single fields and of whole command lines against literal results.
 */
#include "text/command_line.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(QuoteArgument, AsTheCRuntimeSplitsItBack) {
    struct Row {
        const char* argument;
        const char* quoted;
    };
    // In the row a\"b, the one backslash before the quote becomes 2 * 1 + 1 = 3; the one ending a
    // field becomes 2, so the closing quote still closes.
    const Row rows[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\\b", "\"a\\b\""},
        {"ends\\", "\"ends\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        // 表 is 0x95 0x5C: its second byte is no backslash before the closing quote.
        {"\x95\x5C", "\"\x95\x5C\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        EXPECT_EQ(QuoteArgument(row.argument), row.quoted);
    }
}

TEST(CommandLine, EachFieldQuotedAndSpaced) {
    EXPECT_EQ(CommandLine("C:\\a b\\t.exe", {"--x", "", "say \"hi\""}),
              "\"C:\\a b\\t.exe\" \"--x\" \"\" \"say \\\"hi\\\"\"");
    // Without arguments no space follows the program.
    EXPECT_EQ(CommandLine("t.exe", {}), "\"t.exe\"");
}

}  // namespace
}  // namespace text
