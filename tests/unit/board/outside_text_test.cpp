// How a log entry carries a text from outside: every character that a
// reader of the log could take for a line end or a control is a blank.
#include <string>

#include <gtest/gtest.h>

#include "outside_text.h"
#include "sdk_text.h"
#include "table_test.h"

namespace {

struct OutsideText {
    const char* name;
    std::string bytes;  // as the library or the configuration gives them
    std::string logged; // as the log carries them

    friend void PrintTo(const OutsideText& row, std::ostream* out) { *out << row.name; }
};

using OutsideTextForLogTest = TableTest<testing::Test, OutsideText>;

TEST_P(OutsideTextForLogTest, WritesLineEndsAndControlsAsBlanks)
{
    const OutsideText& row = GetParam();
    EXPECT_EQ(BytesFromText(OutsideTextForLog(TextFromBytes(row.bytes.c_str()))), row.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, OutsideTextForLogTest,
    testing::Values(OutsideText{"CarriageReturnAndLineFeed", "a\r\n[01/01/99 00:00:00]: b",
                                "a  [01/01/99 00:00:00]: b"},
                    OutsideText{"VerticalTab", "a\v[01/01/99", "a [01/01/99"},
                    OutsideText{"FormFeed", "a\f[01/01/99", "a [01/01/99"},
                    OutsideText{"NextLine", "a\xC2\x85[01/01/99", "a [01/01/99"},
                    OutsideText{"LineSeparator", "a\xE2\x80\xA8[01/01/99", "a [01/01/99"},
                    OutsideText{"ParagraphSeparator", "a\xE2\x80\xA9[01/01/99", "a [01/01/99"},
                    // Up a line and erase it: the entry above would vanish on a terminal.
                    OutsideText{"Escape", "a\x1B[1A\x1B[2Kb", "a [1A [2Kb"},
                    OutsideText{"OtherC0", "a\x01\x1C\x1D\x1E\x1F-b", "a     -b"},
                    OutsideText{"Delete", "a\x7F-b", "a -b"},
                    OutsideText{"C1", "a\xC2\x9B[1A\xC2\x80\xC2\x9F-b", "a [1A  -b"},
                    // Bytes that are not valid UTF-8 would go back out as they came.
                    OutsideText{"C1BytesNotValidUtf8", "a\x9B[1A\x80\x85\x9F-b\xF4\x80",
                                "a [1A   -b\xF4 "},
                    OutsideText{"TabsAndOtherTextStay",
                                "tab\tcaf\xC3\xA9\xC2\xA0\xC2\xA0\xE2\x80\x8B\xFF\xA0 %s",
                                "tab\tcaf\xC3\xA9\xC2\xA0\xC2\xA0\xE2\x80\x8B\xFF\xA0 %s"}),
    CaseName());

} // namespace
