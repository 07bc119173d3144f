#include "breakpoints/field_text.h"

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"

namespace {

// Texts of every length around the largest one held inline, and bytes a C string would stop at.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (std::size_t size = 0; size <= FieldText::kInlineSize + 2; ++size)
        texts.push_back(std::string(size, 'a' + size));
    texts.push_back(std::string("a\0b", 3));
    texts.push_back(std::string(FieldText::kInlineSize + 5, '\0'));
    texts.push_back("3f5162f8-07c6-11d3-9053-00c04fa302a1");
    return texts;
}

}  // namespace

TEST(FieldText, HoldsEveryTextAsItWasGiven) {
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(text.size());
        FieldText field(text);
        EXPECT_EQ(field.View(), text);
        EXPECT_EQ(field.size(), text.size());
        EXPECT_EQ(field.empty(), text.empty());
        EXPECT_EQ(std::string(field), text);

        FieldText copy = field;
        EXPECT_EQ(copy, field);
        FieldText moved = std::move(copy);
        EXPECT_EQ(moved.View(), text);
        EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty

        FieldText assigned;
        assigned = "x";
        assigned = text;
        EXPECT_EQ(assigned.View(), text);
        assigned.clear();
        EXPECT_TRUE(assigned.empty());
        EXPECT_EQ(assigned, "");
    }
    EXPECT_TRUE(FieldText().empty());
}

TEST(FieldText, ComparesAndJoinsAsTheTextItHolds) {
    FieldText one("15"), other("65536"), same(std::string("15"));
    EXPECT_TRUE(one == same && one == "15" && "15" == one && one == std::string("15") && std::string_view("15") == one);
    EXPECT_TRUE(one != other && one != "1" && "150" != one && one != std::string("5"));
    EXPECT_EQ(one + "n", "15n");
    EXPECT_EQ(std::string("v") + one + other, "v1565536");
    std::ostringstream out;
    out << one << ',' << FieldText("a longer text than fits inline");
    EXPECT_EQ(out.str(), "15,a longer text than fits inline");
}

// A copy shares a long text's block; assigning to either never changes the other.
TEST(FieldText, CopiesShareLongTextsAndStayApart) {
    FieldText first(".\\src\\module1\\file123.cpp");
    FieldText second = first;
    EXPECT_TRUE(second.SharesWith(first));
    second = "changed, and longer than fits inline";
    EXPECT_EQ(first, ".\\src\\module1\\file123.cpp");
    EXPECT_FALSE(second.SharesWith(first));
    FieldText third = first;
    first = "0";
    EXPECT_EQ(third, ".\\src\\module1\\file123.cpp");
}

// Assigning a part of a text's own bytes to it: the old bytes go only after the new text is made.
TEST(FieldText, TakesAPartOfItsOwnText) {
    for (const std::string& text : Texts()) {
        if (text.empty()) continue;
        FieldText field(text);
        field = field.View().substr(1);
        EXPECT_EQ(field.View(), std::string_view(text).substr(1));
    }
}

// Copies made and dropped on several threads at once leave the shared text whole.
TEST(FieldText, CopiesOnSeveralThreads) {
    const FieldText shared("a text shared by every thread's copies");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                FieldText copy = shared;
                std::vector<FieldText> more(3, copy);
                if (more.back() != shared) std::abort();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared, "a text shared by every thread's copies");
}

// The stream reads a long text that repeats from one breakpoint to the next once and shares it.
TEST(FieldText, TheStreamSharesTextsThatRepeat) {
    BreakpointXMLData data;
    data.TextPosition.FileName = ".\\src\\a_file_with_a_long_name.cpp";
    data.Language = "3f5162f8-07c6-11d3-9053-00c04fa302a1";
    data.IsEnabled = "1";
    std::string text = FormatBreakpointXML({data, data, data});
    std::vector<BreakpointXMLData> read;
    BreakpointXMLStream stream(read);
    ASSERT_TRUE(stream.Feed(text));
    ASSERT_TRUE(stream.Finish());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[2].TextPosition.FileName.SharesWith(read[0].TextPosition.FileName));
    EXPECT_TRUE(read[1].Language.SharesWith(read[0].Language));
    read[1].TextPosition.FileName = ".\\other.cpp";
    EXPECT_EQ(read[0].TextPosition.FileName, ".\\src\\a_file_with_a_long_name.cpp");
    EXPECT_EQ(FormatBreakpointXML({read[0], read[2]}), FormatBreakpointXML({data, data}));
}
