/*
 * Checks the lead and trail byte tests against a table of single bytes, each judged by both
 * functions.
 */
#include "text/cp932.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(CodePage932, LeadAndTrailBytesAtTheEdgesOfTheirRanges) {
    struct Row {
        const char* name;
        unsigned char byte;
        bool lead;
        bool trail;
    };
    // The rows sit on both sides of the range limits, where a wrong comparison would show. Lead
    // bytes are 0x81 to 0x9F and 0xE0 to 0xFC; trail bytes run from 0x40 to 0xFC except 0x7F. So
    // 0xA0 and 0xDF can follow a lead byte but not be one.
    const Row rows[] = {
        {"NUL", 0x00, false, false},
        {"below the trail bytes", 0x3F, false, false},
        {"first trail byte", 0x40, false, true},
        {"backslash, the second byte of 表", 0x5C, false, true},
        {"last trail byte below DEL", 0x7E, false, true},
        {"DEL", 0x7F, false, false},
        {"0x80", 0x80, false, true},
        {"first lead byte", 0x81, true, true},
        {"last lead byte of the first range", 0x9F, true, true},
        {"half-width katakana", 0xA0, false, true},
        {"last half-width katakana", 0xDF, false, true},
        {"first lead byte of the second range", 0xE0, true, true},
        {"last lead byte", 0xFC, true, true},
        {"past the lead bytes", 0xFD, false, false},
        {"0xFF", 0xFF, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsLeadByte932(row.byte), row.lead);
        EXPECT_EQ(IsTrailByte932(row.byte), row.trail);
    }
}

}  // namespace
}  // namespace text
