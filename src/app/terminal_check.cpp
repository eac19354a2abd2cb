// See terminal_check.h.
#include "app/terminal_check.h"

#include <fcntl.h>
#include <unistd.h>

namespace dovrin {

bool HaveTerminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    const bool tty = ::isatty(fd) != 0;
    ::close(fd);
    if (tty) return true;
  }
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

}  // namespace dovrin
