// ConvertNumber: what a numeric field's text stores into a settings field,
// and when the conversion counts as failed.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_checks.h"

namespace dovrin {
namespace {

struct Case {
  const char* text;
  int digits;
  const char* stored;
  bool converted;
};

TEST(ConvertNumber, StoresTheLastDigitsAndTellsWhetherTheyEqualTheValue) {
  const Case cases[] = {
      {"", 1, "0", true},  // blank is zero, no failure
      {" ", 1, "0", true},
      {"  ", 2, "00", true},
      {"-", 1, "0", true},     // a lone sign is the value 0
      {"-1", 2, "01", false},  // negative
      {"-0", 1, "0", true},
      {"7 ", 2, "07", true},
      {" 7", 2, "07", true},
      {"1,2", 2, "12", true},       // a comma between digits is skipped
      {"1,2", 1, "2", false},       // but 12 does not fit one digit
      {"1.5", 1, "1", false},       // a fraction
      {"1.00000", 1, "1", true},    // five zero decimals are a whole number
      {"1.000000", 1, "0", false},  // a sixth decimal leaves text unused
      {"2.", 1, "2", true},
      {"123456789012", 2, "12", false},   // twelve digits are a number, too long for 2
      {"1234567890123", 2, "00", false},  // thirteen are no number at all
      {"12345678901234", 2, "00", false},
      {"$5", 1, "5", true},
      {"*3", 1, "3", true},
      {"+5", 1, "5", true},
      {"5+", 1, "5", true},  // trailing sign
      {"5-", 1, "5", false},
      {"5CR", 1, "5", false},  // CR and DB mean minus
      {"5DB", 1, "5", false},
      {"-5-", 1, "0", false},  // only one sign
      {"-5CR", 1, "0", false},
      {"5cr", 1, "0", false},
      {"99", 2, "99", true},
      {"1 2", 2, "00", false},  // nothing may follow the trailing spaces
      {",5", 1, "0", false},    // a comma only between digits
      {"5,", 1, "0", false},
      {"x", 1, "0", false},
      {"4", 1, "4", true},
      {"                    5", 1, "0", true},  // past position 20 is not looked at
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    char field[2] = {'?', '?'};
    const bool converted = ConvertNumber(text, field, c.digits);
    EXPECT_EQ(std::string(field, c.digits), c.stored) << "text \"" << text << "\"";
    EXPECT_EQ(converted, c.converted) << "text \"" << text << "\"";
  }
}

TEST(ConvertNumber, ANulCountsAsASpace) {
  const char text[] = {'\0', '8', '\0'};
  char field[1];
  EXPECT_TRUE(ConvertNumber(std::string_view(text, 3), field, 1));
  EXPECT_EQ(field[0], '8');
}

}  // namespace
}  // namespace dovrin
