/*
 * Checks the fixed-length text field: assigning pads with blanks or cuts to the field's length,
 * and the reading and comparing calls then work on that padded content.
 */
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dovrin {
namespace {

TEST(FixedText, AssignPadsAndCuts) {
  Text<6> t;
  t.Assign("AB");
  EXPECT_EQ(t.View(), "AB    ");
  t.Assign("ABCDEFGH");
  EXPECT_EQ(t.View(), "ABCDEF");
  t.Assign("");
  EXPECT_EQ(t.View(), "      ");
  t.Assign(std::string_view());
  EXPECT_TRUE(t.IsBlank());

  Text<3> shorter;
  // The source may be a longer field: its first three characters stay and the W is lost.
  shorter.Assign(Text<6>{{'X', 'Y', 'Z', 'W', ' ', ' '}});
  EXPECT_EQ(shorter.View(), "XYZ");
}

TEST(FixedText, AssignFromItsOwnParts) {
  Text<10> t;
  t.Assign("AB CD");
  // The source lies inside the target, so padding before copying would destroy it.
  t.Assign(t.UsedPart());
  EXPECT_EQ(t.View(), "AB        ");
  t.Assign("XYZ");
  // The source starts one character into the target, so the copy has to cope with overlap: "YZ"
  // moves left and the freed places become blanks.
  t.Assign(t.View().substr(1));  // overlapping, shifted
  EXPECT_EQ(t.View(), "YZ        ");
}

TEST(FixedText, UsedPartAndTrimmed) {
  struct Case {
    const char* content;  // 8 characters
    const char* usedPart;
    const char* trimmed;
  };
  // The used part ends at the first blank, so a leading blank leaves it empty, while trimming
  // drops trailing blanks alone. The ESC literals are split because E is a hex digit and would
  // otherwise join the \x1b escape.
  const Case cases[] = {
      {"AB CD   ", "AB", "AB CD"},
      {"        ", "", ""},
      {" AB     ", "", " AB"},
      {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH"},
      {"\x1b"
       "E      ",
       "\x1b"
       "E",
       "\x1b"
       "E"},
  };
  for (const Case& c : cases) {
    Text<8> t;
    t.Assign(c.content);
    EXPECT_EQ(t.UsedPart(), c.usedPart) << '"' << c.content << '"';
    EXPECT_EQ(t.Trimmed(), c.trimmed) << '"' << c.content << '"';
  }
}

TEST(FixedText, IsComparesOneValueAsPaddedField) {
  struct Case {
    const char* content;
    const char* value;
    bool equal;
  };
  // "CTLXY" is longer than the field, yet must not match by its cut-off start.
  const Case cases[] = {
      {"Y", "Y", true},     {"Y", "N", false},      {"y", "Y", false},    {"", "", true},          {"Y", "", false},
      {"CTL", "CTL", true}, {"CTLX", "CTL", false}, {"CT", "CTL", false}, {"CTL", "CTLXY", false},
  };
  for (const Case& c : cases) {
    Text<4> t;
    t.Assign(c.content);
    EXPECT_EQ(t.Is(c.value), c.equal) << '"' << c.content << "\" vs \"" << c.value << '"';
  }
}

TEST(FixedText, AssignFromAreaStopsAtNulOrLimit) {
  Text<8> t;
  const char area[] = {'a', 'b', '\0', 'c'};
  // The NUL at index 2 ends the copy before the limit of 4, so the c is not taken.
  AssignFromArea(t, area, sizeof area);
  EXPECT_EQ(t.View(), "ab      ");
  const char noNul[] = {'1', '2', '3', '4', '5'};
  AssignFromArea(t, noNul, 3);
  EXPECT_EQ(t.View(), "123     ");
}

}  // namespace
}  // namespace dovrin
