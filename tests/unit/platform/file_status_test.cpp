// File statuses as the messages show them.
#include "platform/file_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace dovrin {
namespace {

// resize also cuts, so an expected text longer than length would lose its end unnoticed; keep the
// texts within 80 characters.
std::string Padded(std::string s, std::size_t length) {
  s.resize(length, ' ');
  return s;
}

TEST(FileErrorMessage, StatusShownAsTheSystemShowsIt) {
  struct Case {
    const char* name;
    FileStatus status;
    const char* text;
  };
  // An error number takes three digits, so 13 shows as 013. Both 4000, too big for them, and 0,
  // which is no error, come out as 255. The ENOSPC row needs a platform where that constant is 28.
  const Case cases[] = {
      {"XELCNF", FileStatus::FromErrno(13), "Error on file XELCNF, file status 9/013"},
      {"XELOUT", FileStatus::FromErrno(ENOSPC), "Error on file XELOUT, file status 9/028"},
      {"XELRCD", FileStatus::FromErrno(2), "Error on file XELRCD, file status 9/002"},
      {"XELRCD", FileStatus::FromErrno(4000), "Error on file XELRCD, file status 9/255"},
      {"XELRCD", FileStatus::FromErrno(0), "Error on file XELRCD, file status 9/255"},
      {"XELCNF", FileStatus::EndOfFile(), "Error on file XELCNF, file status 10"},
      {"XELCNF", FileStatus{{'4', '7'}}, "Error on file XELCNF, file status 47"},
  };
  for (const Case& c : cases) {
    const Text<80> message = FileErrorMessage(c.name, c.status);
    // View gives the whole field, trailing blanks included, so the expected text is padded to
    // match.
    EXPECT_EQ(message.View(), Padded(c.text, 80));
  }
}

}  // namespace
}  // namespace dovrin
