/*
 * Tests FieldText on both sides of the inline limit: what it gives back, how it compares and
 * joins, and how copies share a long text's block. Global operator new and delete are replaced to
 * keep g_LiveAllocations, and the ownership test reads differences of that count around the moment
 * the last copy goes. The final test goes through the writer and BreakpointXMLStream to see that
 * records read from a file share their repeated long texts.
 */
#include "breakpoints/field_text.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"

// Every allocation of this test program is counted, so that a test can see blocks being freed.
namespace {

std::atomic<long> g_LiveAllocations{0};

long LiveSince(long start) {
    // A difference from start, because the test framework and the runtime hold allocations of
    // their own.
    return g_LiveAllocations.load() - start;
}

}  // namespace

void* operator new(std::size_t size) {
    // malloc(0) may return null, which would be taken for running out of memory.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    // Relaxed order is enough for a plain count; where threads take part, the tests join them
    // before reading it.
    g_LiveAllocations.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    g_LiveAllocations.fetch_sub(1, std::memory_order_relaxed);
    std::free(memory);
}

// Compilers may call this sized form for the same memory. It forwards to the one above so that the
// count goes down once for each block.
void operator delete(void* memory, std::size_t) noexcept {
    ::operator delete(memory);
}

namespace {

// Texts of every length around the largest one held inline, and bytes a C string would stop at.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    // With 8-byte pointers kInlineSize is 7, so the lengths run from 0 to 9: 7 is the last held
    // inline and 8 the first to need a block. Each length has its own letter.
    for (std::size_t size = 0; size <= FieldText::kInlineSize + 2; ++size)
        texts.push_back(std::string(size, 'a' + size));
    // The length is passed because the constructor from a C string would stop after "a".
    texts.push_back(std::string("a\0b", 3));
    // All zeros and too long for inline: a size worked out by looking for a closing 0 would come
    // out as 0.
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
        // Gives the field something to replace, so the next line assigns over a text and not over
        // an empty field.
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
    // "1" and "150" are a prefix and an extension of "15", so comparing just the shorter length
    // would fail.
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
    // first gives up its block for an inline text, and third's reference alone must keep the old
    // bytes alive.
    first = "0";
    EXPECT_EQ(third, ".\\src\\module1\\file123.cpp");
}

// Assigning a part of a text's own bytes to it: the old bytes go only after the new text is made.
TEST(FieldText, TakesAPartOfItsOwnText) {
    for (const std::string& text : Texts()) {
        // substr(1) on an empty view would throw.
        if (text.empty()) continue;
        FieldText field(text);
        // The source view points into field itself. With 8-byte pointers, 8 bytes become 7 and
        // move from a block to inline, while 9 become 8 and need a new block; both ways must read
        // the old bytes before letting them go.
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
                // The vector adds three more references, so each round takes and drops four on the
                // one shared count.
                std::vector<FieldText> more(3, copy);
                if (more.back() != shared) std::abort();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared, "a text shared by every thread's copies");
}

// Every way the last copy of a long text can go frees its block, and no copy before the last does:
// the count of live allocations is taken before the last copy goes and after.
TEST(FieldText, ALongTextIsFreedWhenItsLastCopyGoes) {
    static const char kLong[] = "a text too long to be held inline";
    static const char kOther[] = "another text too long to be held inline";
    struct Counts {
        long beforeLast, afterLast;  // live allocations more than at the start
    };
    struct Row {
        const char* name;
        // The rows' lambdas capture nothing, which lets them convert to this plain function
        // pointer; start therefore comes in as an argument.
        Counts (*run)(long start);
        Counts expected;
    } rows[] = {
        {"destroyed",
         [](long start) {
             long beforeLast;
             {
                 // The inner scope ends the text's life before the second count is taken; in the
                 // return statement of the outer scope it would still be alive.
                 FieldText text(kLong);
                 { FieldText copy = text, other(copy); }
                 beforeLast = LiveSince(start);
             }
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"copy-assigned over",
         [](long start) {
             FieldText text(kLong), copy(text), small("x");
             // The block now hangs on text alone, so the assignment two lines down has to free it.
             copy = small;
             long beforeLast = LiveSince(start);
             text = small;
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"move-assigned over",
         [](long start) {
             FieldText text(kLong), copy(text);
             copy = FieldText("x");
             long beforeLast = LiveSince(start);
             text = FieldText("y");
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"moved on, then destroyed",
         [](long start) {
             FieldText text(kLong);
             // Moving allocates nothing and adds no reference: one block passes from text to moved
             // to last and goes with last.
             FieldText moved(std::move(text));
             long beforeLast = LiveSince(start);
             { FieldText last(std::move(moved)); }
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"assigned a short text",
         [](long start) {
             FieldText text(kLong), copy(text);
             copy = "0";
             long beforeLast = LiveSince(start);
             text = std::string_view("15");
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"assigned another long text, which takes a block of its own",
         [](long start) {
             FieldText text(kLong), copy(text);
             copy = kOther;
             long beforeLast = LiveSince(start);
             // Equal bytes do not make two texts share. copy and text each get a block for kOther
             // and the one for kLong is freed, so the count is 2 before and after.
             text = std::string_view(kOther);
             return Counts{beforeLast, LiveSince(start)};
         },
         {2, 2}},
        {"cleared",
         [](long start) {
             FieldText text(kLong), copy(text);
             copy.clear();
             long beforeLast = LiveSince(start);
             text.clear();
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 0}},
        {"assigned a part of its own text",
         [](long start) {
             FieldText text(kLong);
             long beforeLast = LiveSince(start);
             // One byte shorter is still too long for inline, so a new block replaces the old one
             // and the count stays at 1.
             text = text.View().substr(1);
             return Counts{beforeLast, LiveSince(start)};
         },
         {1, 1}},
        {"dropped on other threads, the last one too",
         [](long start) {
             FieldText text(kLong);
             std::vector<FieldText> copies(4, text);  // one more allocation: the vector's
             text.clear();
             {
                 std::vector<std::thread> threads;
                 // Each thread clears an element of its own; what they share is the block's
                 // reference count.
                 for (int i = 0; i < 3; ++i) threads.emplace_back([&copies, i] { copies[i].clear(); });
                 for (std::thread& thread : threads) thread.join();
             }
             // Taken after the inner scope has closed, so the memory of the threads vector is not
             // counted. What is left is the copies vector's buffer and the block, and after the
             // last clear the buffer alone.
             long beforeLast = LiveSince(start);
             std::thread([&copies] { copies[3].clear(); }).join();
             return Counts{beforeLast, LiveSince(start)};
         },
         {2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Read after SCOPED_TRACE, so whatever that allocates is already part of start.
        long start = g_LiveAllocations.load();
        Counts counts = row.run(start);
        EXPECT_EQ(counts.beforeLast, row.expected.beforeLast);
        EXPECT_EQ(counts.afterLast, row.expected.afterLast);
        // By now the row's locals are gone as well, so anything above 0 is a leak and anything
        // below 0 a block freed twice.
        EXPECT_EQ(LiveSince(start), 0);
    }
}

// The stream reads a long text that repeats from one breakpoint to the next once and shares it.
TEST(FieldText, TheStreamSharesTextsThatRepeat) {
    BreakpointXMLData data;
    data.TextPosition.FileName = ".\\src\\a_file_with_a_long_name.cpp";
    data.Language = "3f5162f8-07c6-11d3-9053-00c04fa302a1";
    data.IsEnabled = "1";
    // The document is plain bytes, so sharing found in read comes from the reader and not from
    // data being copied three times.
    std::string text = FormatBreakpointXML({data, data, data});
    std::vector<BreakpointXMLData> read;
    BreakpointXMLStream stream(read);
    ASSERT_TRUE(stream.Feed(text));
    ASSERT_TRUE(stream.Finish());
    // Stops the test before the indexing below if a record is missing.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[2].TextPosition.FileName.SharesWith(read[0].TextPosition.FileName));
    EXPECT_TRUE(read[1].Language.SharesWith(read[0].Language));
    // Changing one record must leave the others that shared its file name as they were.
    read[1].TextPosition.FileName = ".\\other.cpp";
    EXPECT_EQ(read[0].TextPosition.FileName, ".\\src\\a_file_with_a_long_name.cpp");
    EXPECT_EQ(FormatBreakpointXML({read[0], read[2]}), FormatBreakpointXML({data, data}));
}
