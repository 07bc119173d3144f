/*
 * Checks the UTF-8 encoder, decoder, streaming validator and repair function against literal byte
 * strings, mostly table by table. One table of samples feeds both the decoder test and the test
 * that cuts texts into pieces, so a row added there must suit both. Expected bytes are written out
 * by hand instead of being produced by the code under test, so an error shared by encoder and
 * decoder cannot cancel itself out. Tables name their row through SCOPED_TRACE, which puts that
 * name into a failure message.
 */
#include "text/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace text {
namespace {

// The rows sit on both sides of each change of length, where a wrong comparison in the encoder
// would show. For 0x8868 the three bytes are E0 | 8 = E8, 80 | 21 = A1 and 80 | 28 = A8, all in
// hex.
TEST(AppendUtf8, EachLengthUpToItsLargestCharacter) {
    struct Row {
        const char* name;
        std::uint32_t codePoint;
        // The NUL row passes an explicit length, because a string built from the bare literal
        // would end before its first byte.
        std::string bytes;
    };
    const Row rows[] = {
        {"NUL", 0, std::string("\0", 1)},
        {"largest of one byte", 0x7F, "\x7F"},
        {"smallest of two", 0x80, "\xC2\x80"},
        {"largest of two", 0x7FF, "\xDF\xBF"},
        {"smallest of three", 0x800, "\xE0\xA0\x80"},
        {"a kanji", 0x8868, "\xE8\xA1\xA8"},
        {"the replacement character", 0xFFFD, "\xEF\xBF\xBD"},
        {"largest of three", 0xFFFF, "\xEF\xBF\xBF"},
        {"smallest of four", 0x10000, "\xF0\x90\x80\x80"},
        {"largest character", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting with a character already in place shows that the encoder appends and does not
        // overwrite.
        std::string out = "x";
        AppendUtf8(row.codePoint, out);
        EXPECT_EQ(out, "x" + row.bytes);
    }
}

// Rows of well-formed and ill-formed text, shared by the readers below. A valid row is one
// character (or none) so that its code point can be checked.
struct Sample {
    const char* name;
    std::string bytes;
    bool valid;
    std::uint32_t codePoint;  // of a valid row with one character
};

// An ill-formed row has to be wrong from its first byte, since the decoder test reads at index 0
// and expects length 0. A row such as "a\x80" would return 1 there.
const Sample kSamples[] = {
    {"empty", "", true, 0},
    {"ASCII", "a", true, 'a'},
    {"NUL", std::string("\0", 1), true, 0},
    {"two bytes", "\xC3\xA9", true, 0xE9},
    {"three bytes", "\xE8\xA1\xA8", true, 0x8868},
    {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600},
    {"smallest after the overlong three", "\xE0\xA0\x80", true, 0x800},
    {"last before the surrogates", "\xED\x9F\xBF", true, 0xD7FF},
    {"first after the surrogates", "\xEE\x80\x80", true, 0xE000},
    {"smallest after the overlong four", "\xF0\x90\x80\x80", true, 0x10000},
    {"largest character", "\xF4\x8F\xBF\xBF", true, 0x10FFFF},
    {"code page 932", "\x95\x5C", false, 0},
    {"cut short", "\xE8\xA1", false, 0},
    {"cut short of four", "\xF0\x9F\x98", false, 0},
    {"overlong slash", "\xC0\xAF", false, 0},
    {"overlong two bytes", "\xC1\xBF", false, 0},
    {"overlong three bytes", "\xE0\x80\xAF", false, 0},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0},
    {"surrogate", "\xED\xA0\x80", false, 0},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0},
    {"lead byte past F4", "\xF5\x80\x80\x80", false, 0},
    {"lone continuation byte", "\x80", false, 0},
    {"ASCII where a continuation byte belongs", "\xE8\x41\xA8", false, 0},
    {"a second continuation byte out of range", "\xE8\xA1\x41", false, 0},
};

TEST(DecodeUtf8, LengthAndCharacterOfWellFormedSequencesOnly) {
    for (const Sample& row : kSamples) {
        // DecodeUtf8 reads text[i] before any length check, so an empty text has no index it may
        // be called with.
        if (row.bytes.empty()) continue;
        SCOPED_TRACE(row.name);
        std::uint32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(row.bytes, 0, codePoint);
        if (row.valid) {
            EXPECT_EQ(length, row.bytes.size());
            EXPECT_EQ(codePoint, row.codePoint);
        } else {
            EXPECT_EQ(length, 0u);
        }
    }
}

TEST(DecodeUtf8, ReadsFromTheGivenPlaceUpToTheEndOnly) {
    std::uint32_t codePoint = 0;
    // The z also ends the escape before it: a hex digit there, such as b, would be read as part of
    // \xA8.
    const std::string text = "a\xE8\xA1\xA8z";
    // From index 1 four bytes are left and E8 needs three, so the z is not touched. The shorter
    // view below leaves only two, and the length check returns 0 before any continuation byte is
    // read.
    EXPECT_EQ(DecodeUtf8(text, 1, codePoint), 3u);
    EXPECT_EQ(codePoint, 0x8868u);
    // The same character cut by the end of the view, though its bytes go on in memory.
    EXPECT_EQ(DecodeUtf8(std::string_view(text).substr(0, 3), 1, codePoint), 0u);
}

TEST(IsValidUtf8, RejectsWhatIsNotUtf8) {
    struct Row {
        const char* name;
        std::string_view bytes;
        bool valid;
    } rows[] = {
        {"ASCII", "a\\b.cpp", true},
        {"two, three and four bytes", "\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80", true},
        {"largest character", "\xF4\x8F\xBF\xBF", true},
        {"empty", "", true},
        {"code page 932", "\x95\x5C", false},
        {"cut short", "\xE8\xA1", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation byte", "\x80", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid);
    }
}

TEST(IsValidUtf8, WholeTextsAndEverySplitOfThem) {
    for (const Sample& row : kSamples) {
        SCOPED_TRACE(row.name);
        // Behind and before ASCII, so that the eight-byte steps over ASCII meet each row too.
        for (const std::string& text : {row.bytes, "0123456789" + row.bytes, row.bytes + "0123456789abcdef"}) {
            // The added digits never change the verdict. After a cut sequence a digit lies below
            // 0x80 and fails the range check, where the bare row fails because bytes are still
            // pending.
            EXPECT_EQ(IsValidUtf8(text), row.valid) << text.size();
            // Fed in two and three pieces, cut anywhere, even inside a character.
            for (std::size_t a = 0; a <= text.size(); ++a) {
                // Starting b at a lets pieces be empty, which must leave the validator's state as
                // it was. A text of n bytes gives (n + 1)(n + 2) / 2 splits, 231 for the longest
                // of 20 bytes.
                for (std::size_t b = a; b <= text.size(); ++b) {
                    Utf8Validator validator;
                    validator.Feed(std::string_view(text).substr(0, a));
                    validator.Feed(std::string_view(text).substr(a, b - a));
                    validator.Feed(std::string_view(text).substr(b));
                    EXPECT_EQ(validator.Valid(), row.valid) << a << " " << b;
                }
            }
        }
    }
}

TEST(Utf8Validator, ACharacterLeftOpenIsNotValidUntilItEnds) {
    Utf8Validator validator;
    // E8 leaves two continuation bytes pending, and each of the next two pieces takes one off.
    validator.Feed("ab\xE8");
    EXPECT_FALSE(validator.Valid());
    validator.Feed("\xA1");
    EXPECT_FALSE(validator.Valid());
    validator.Feed("\xA8");
    EXPECT_TRUE(validator.Valid());
    // Once out of place, what follows cannot make it valid again.
    validator.Feed("\xFF");
    validator.Feed("abc");
    EXPECT_FALSE(validator.Valid());
}

// After a failed decode the repair moves on by one byte, not by the length the lead byte promised.
// In "a\xE8\xA1" E8 fails for want of a third byte, then A1 fails as a lead, which gives two
// replacements; in "\x95\x5C" the 5C survives as plain ASCII.
TEST(ValidUtf8, ReplacesEachByteThatBeginsNoCharacter) {
    struct Row {
        const char* name;
        std::string text;
        std::string valid;
    };
    const Row rows[] = {
        {"ASCII and characters", "a\xE8\xA1\xA8\xF0\x9F\x98\x80", "a\xE8\xA1\xA8\xF0\x9F\x98\x80"},
        {"code page 932", "\x95\x5C", "\xEF\xBF\xBD\x5C"},
        {"a cut character", "a\xE8\xA1", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ValidUtf8(row.text), row.valid);
    }
}

}  // namespace
}  // namespace text
