// The text encoding settings of the run.
#include "settings/text_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/code_page_437.h"

namespace dovrin {

void TakeTextEncoding(RunState& run, int errorFd) {
  run.utf8Names = LocaleUsesUtf8();
  const char* value = std::getenv("DOVRIN_TEXT");
  if (ParseTextMode(value, run.textMode) || errorFd < 0) return;
  // The value is shown as far as it is printable, so the line stays one.
  std::string shown;
  for (const char* c = value; *c != '\0' && shown.size() < 40; ++c)
    shown.push_back(static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? '?' : *c);
  const std::string line =
      "dovrin: DOVRIN_TEXT=\"" + shown + "\" is not auto, utf-8 or bytes; auto is used\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(errorFd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace dovrin
