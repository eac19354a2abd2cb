// The main options screen's checks of the settings, and its number
// conversion, apart from the screen so that every way of giving a setting
// refuses the same values with the same message.
#include "settings/settings_checks.h"

#include <cstring>

namespace dovrin {

int CheckSettings(const PrintSettings& s, SettingRefusal refused[kCheckedSettings]) {
  auto yesNo = [](const Text<1>& t) { return t.Is("Y") || t.Is("N"); };
  auto oneToFour = [](const Text<1>& t) { return t[0] >= '1' && t[0] <= '4'; };
  const struct {
    bool accepted;
    SettingItem item;
    std::string_view message;
  } checks[kCheckedSettings] = {
      {yesNo(s.blankFileName), SettingItem::kBlankFileName, main_message::kYesNo},
      {yesNo(s.stopBeforePrint), SettingItem::kStopBeforePrint, main_message::kYesNo},
      {s.columns.Is("1") || s.columns.Is("2"), SettingItem::kColumns, main_message::kColumns},
      {oneToFour(s.lpiCode), SettingItem::kLpi, main_message::kLpi},
      {oneToFour(s.cpiCode), SettingItem::kCpi, main_message::kCpi},
      {yesNo(s.printHeading), SettingItem::kPrintHeading, main_message::kYesNo},
      {yesNo(s.duplex), SettingItem::kDuplex, main_message::kYesCommaNo},
      {s.output.Is("D") || s.output.Is("P"), SettingItem::kOutput, main_message::kOutput},
  };
  int count = 0;
  for (const auto& check : checks)
    if (!check.accepted) refused[count++] = SettingRefusal{check.item, check.message};
  return count;
}

bool ConvertNumber(std::string_view fieldText, char* settingsField, int digits) {
  // The text at the start of an 80-character work area; only its first 20
  // characters are examined.
  constexpr int kExamined = 20;
  char w[80];
  std::memset(w, ' ', sizeof w);
  if (!fieldText.empty()) std::memcpy(w, fieldText.data(), fieldText.size() < sizeof w ? fieldText.size() : sizeof w);
  auto digitAt = [&](int k) { return w[k] >= '0' && w[k] <= '9'; };
  auto isDigit = [&](int k) { return k < kExamined && digitAt(k); };
  // A comma between two digits is skipped.
  auto isInnerComma = [&](int k) {
    return k > 0 && k + 1 < kExamined && w[k] == ',' && digitAt(k - 1) && digitAt(k + 1);
  };

  int i = 0;
  while (i < kExamined && (w[i] == ' ' || w[i] == '$' || w[i] == '*' || w[i] == '\0')) ++i;
  bool negative = false;
  bool leadingSign = false;
  if (i < kExamined && (w[i] == '+' || w[i] == '-')) {
    negative = w[i] == '-';
    leadingSign = true;
    ++i;
  }
  // Digits, a comma between two of them skipped, at most `limit` of them.
  auto takeDigits = [&](int limit, uint64_t& value) {
    int taken = 0;
    while (i < kExamined && taken < limit) {
      if (isDigit(i)) {
        value = value * 10 + static_cast<uint64_t>(w[i] - '0');
        ++taken;
        ++i;
      } else if (isInnerComma(i)) {
        ++i;
      } else {
        break;
      }
    }
    return taken;
  };
  uint64_t integer = 0;
  bool valid = takeDigits(13, integer) < 13;
  uint64_t fraction = 0;  // five decimal places
  if (i < kExamined && w[i] == '.') {
    ++i;
    for (int k = takeDigits(5, fraction); k < 5; ++k) fraction *= 10;
  }
  if (!leadingSign && i < kExamined) {
    if (w[i] == '+' || w[i] == '-') {
      negative = w[i] == '-';
      ++i;
    } else if (i + 1 < kExamined && ((w[i] == 'C' && w[i + 1] == 'R') || (w[i] == 'D' && w[i + 1] == 'B'))) {
      negative = true;
      i += 2;
    }
  }
  while (i < kExamined && (w[i] == ' ' || w[i] == '\0')) ++i;
  if (i < kExamined) valid = false;
  if (!valid) {
    integer = 0;
    fraction = 0;
    negative = false;
  }

  uint64_t stored = integer;
  uint64_t modulus = 1;
  for (int k = 0; k < digits; ++k) modulus *= 10;
  stored %= modulus;
  uint64_t rest = stored;
  for (int k = digits - 1; k >= 0; --k) {
    settingsField[k] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  const bool zero = integer == 0 && fraction == 0;
  return valid && stored == integer && fraction == 0 && (!negative || zero);
}

}  // namespace dovrin
