// ConvertNumber on any field text into a settings field of 1 to 3 digits:
// it stores digits only, exactly as many as the field holds, and a
// conversion that succeeded stores a value the text reads as.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "settings/settings_checks.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "ConvertNumber: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const int digits = provider.ConsumeIntegralInRange<int>(1, 3);
  const std::string text = provider.ConsumeRemainingBytesAsString();
  // Exactly the field's size on the heap, so a store past it is caught.
  const std::unique_ptr<char[]> field(new char[static_cast<std::size_t>(digits)]);
  std::memset(field.get(), 'x', static_cast<std::size_t>(digits));
  const bool converted = dovrin::ConvertNumber(text, field.get(), digits);
  for (int k = 0; k < digits; ++k) Check(field[k] >= '0' && field[k] <= '9', "a stored character is no digit");
  if (converted) {
    // The digits of the text (up to a decimal point) end in the stored ones.
    std::string whole;
    for (std::size_t k = 0; k < text.size() && k < 20 && text[k] != '.'; ++k)
      if (text[k] >= '0' && text[k] <= '9') whole.push_back(text[k]);
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    if (whole.empty()) whole = "0";
    std::string stored(field.get(), static_cast<std::size_t>(digits));
    while (stored.size() > 1 && stored[0] == '0') stored.erase(0, 1);
    Check(stored == whole, "the stored value is not the text's");
  }
  return 0;
}
