// The text encoding settings of the run.
#include "settings/text_encoding.h"

#include <cstdlib>

#include "platform/code_page_437.h"

namespace dovrin {

bool TakeTextEncoding(RunState& run, std::string& complaint) {
  run.utf8Names = LocaleUsesUtf8();
  const char* value = std::getenv("DOVRIN_TEXT");
  if (ParseTextMode(value, run.textMode)) return true;
  // The value is shown as far as it is printable, so the line stays one.
  std::string shown;
  for (const char* c = value; *c != '\0' && shown.size() < 40; ++c)
    shown.push_back(static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? '?' : *c);
  complaint = "DOVRIN_TEXT=\"" + shown + "\" is not auto, utf-8 or bytes; auto is used";
  return false;
}

}  // namespace dovrin
