/*
 * Compares quoted arguments with their expected texts and, on Windows, has the system split them
 * again to see that the same argument comes back. Whole comparer command lines are then checked
 * field by field.
 */
#include "run/comparer_command.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// One case: name labels a failure, argument is the raw text and quoted the exact result, outer
// quotes included.
struct QuoteRow {
    const char* name;
    std::string argument;
    std::string quoted;
};

const QuoteRow kQuoteRows[] = {
    {"plain path", "C:\\src\\a.cpp", "\"C:\\src\\a.cpp\""},
    {"spaces stay inside", "C:\\My Files\\a b.cpp", "\"C:\\My Files\\a b.cpp\""},
    {"quote is escaped", "C:\\a\"b", "\"C:\\a\\\"b\""},
    {"backslashes before a quote are doubled", "a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
    {"trailing backslash is doubled", "C:\\dir\\", "\"C:\\dir\\\\\""},
    {"a field that looks like options stays one field", "x 1 2 3", "\"x 1 2 3\""},
    {"trail byte 0x5C of a two-byte character is no backslash", "C:\\\x95\x5c", "\"C:\\\x95\x5c\""},
    {"empty", "", "\"\""},
};

}  // namespace

TEST(QuoteArgument, SystemSplittingReadsTheArgumentBack) {
    for (const QuoteRow& row : kQuoteRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuoteArgument(row.argument), row.quoted);
#ifdef _WIN32
        // What the comparer will see: the wide command line split by the system.
        std::string line = "prog " + row.quoted;
        // A length of -1 counts the terminating null too, so the converted text ends with it and
        // c_str() can go straight to the splitting.
        int wideLength = MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, wide.data(), wideLength);
        int count = 0;
        LPWSTR* arguments = CommandLineToArgvW(wide.c_str(), &count);
        // The leading "prog" takes the first place, which the system parses by rules of its own,
        // so the argument under test is arguments[1].
        ASSERT_EQ(count, 2);
        char back[1024];
        WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, back, sizeof back, nullptr, nullptr);
        LocalFree(arguments);
        EXPECT_EQ(std::string(back), row.argument);
#endif
    }
}

TEST(MakeComparerCommandLine, FieldsInOrder) {
    EXPECT_EQ(MakeComparerCommandLine("C:\\Tool\\DuomatchU_Tool.exe", "C:\\old\\a.cpp", "C:\\new dir\\a.cpp", 196912,
                                      {2, 1, 0, 0, 0, 1, 0}),
              "\"C:\\Tool\\DuomatchU_Tool.exe\" \"C:\\old\\a.cpp\" \"C:\\new dir\\a.cpp\" 196912 2 1 0 0 0 1 0");
    // Negative numbers keep their sign and stay unquoted.
    EXPECT_EQ(MakeComparerCommandLine("p", "a", "b", -5, {-1, 0, 0, 0, 0, -1, 0}),
              "\"p\" \"a\" \"b\" -5 -1 0 0 0 0 -1 0");
}
