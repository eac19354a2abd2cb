// The checks the main options screen makes of the print settings it
// stores, with its messages, and the number conversion its numeric fields
// go through. The screen and dovrin-print both refuse a setting with them,
// so a value is refused the same way wherever it was given.
#pragma once
#include <cstdint>
#include <string_view>

#include "run/configuration_record.h"

namespace dovrin {

// Messages of the main options screen's validation.
namespace main_message {
constexpr std::string_view kConversionFailed = "Numeric conversion failed";
constexpr std::string_view kYesNo = "Invalid Response (MUST be a 'Y' or 'N').";
constexpr std::string_view kYesCommaNo = "Invalid Response (MUST be a 'Y', or 'N').";
constexpr std::string_view kColumns = "Invalid Nr of Columns (MUST be either a 1 or 2).";
constexpr std::string_view kLpi = "Invalid LPI (MUST be a 1, or 2, 3, or 4).";
constexpr std::string_view kCpi = "Invalid CPI (MUST be a 1, or 2, 3, or 4).";
constexpr std::string_view kOutput = "Invalid Output (MUST be either a 'D' or 'P').";
}  // namespace main_message

// The settings the checks look at.
enum class SettingItem : uint8_t {
  kBlankFileName,
  kStopBeforePrint,
  kColumns,
  kLpi,
  kCpi,
  kPrintHeading,
  kDuplex,
  kOutput,
};
constexpr int kCheckedSettings = 8;

struct SettingRefusal {
  SettingItem item;
  std::string_view message;
};

// The range checks of the stored settings, in the screen's order: every
// refused setting with its message into refused; returns how many.
int CheckSettings(const PrintSettings& settings, SettingRefusal refused[kCheckedSettings]);

// Converts a field's text into a settings field of `digits` digits (1 or
// 2), which always receives the last digits of the integer part. Returns
// false when the conversion fails: the text is no number, or the stored
// digits do not equal its value (a negative value, a fraction, too many
// digits).
bool ConvertNumber(std::string_view fieldText, char* settingsField, int digits);

}  // namespace dovrin
