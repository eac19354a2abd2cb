// Printer ports on this system: the mapping of a port name to a device, a
// command, a network printer or the print spooler, and opening each kind.
// A command or the spooler gets the stream on its standard input; its
// standard output is discarded (it would land on the full-screen form) and
// its error output is kept in an unlinked file and shown when the output is
// closed, when the user's terminal is back.
#include "print/printer_port.h"

#include "platform/command_shell.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace dovrin {

namespace {

constexpr int kConnectTimeoutMs = 10 * 1000;
constexpr int kDrainTimeoutMs = 10 * 1000;
constexpr int kChildWaitMs = 60 * 1000;

constexpr const char* kShell = "/bin/sh";
constexpr const char* kSpoolerCommand = "lp";
constexpr std::size_t kTitleLimit = 30;

struct BuiltInPort {
  const char* name;
  PortTarget::Kind kind;
  const char* text;
};
constexpr BuiltInPort kBuiltInPorts[] = {
    {"PRN", PortTarget::Kind::kSpooler, ""},           {"LPT1", PortTarget::Kind::kSpooler, ""},
    {"LPT2", PortTarget::Kind::kDevice, "/dev/lp1"},   {"LPT3", PortTarget::Kind::kDevice, "/dev/lp2"},
    {"COM1", PortTarget::Kind::kDevice, "/dev/ttyS0"}, {"COM2", PortTarget::Kind::kDevice, "/dev/ttyS1"},
    {"COM3", PortTarget::Kind::kDevice, "/dev/ttyS2"}, {"COM4", PortTarget::Kind::kDevice, "/dev/ttyS3"},
};

char UpperCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool SameName(std::string_view a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (UpperCase(a[i]) != b[i]) return false;
  return true;
}

FileStatus Refused(int error) { return FileStatus::FromErrno(error); }

void WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

timespec Now() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

long MillisecondsSince(const timespec& start) {
  const timespec now = Now();
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void SleepMilliseconds(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// ---- Devices and file paths -------------------------------------------------

FileStatus OpenDevice(const char* path, bool create, PortConnection& connection) {
  // O_NONBLOCK: a FIFO without a reader is refused instead of waited for, and
  // a serial line opens without waiting for its carrier.
  int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (create) flags |= O_CREAT | O_TRUNC;
  const int fd = ::open(path, flags, 0666);
  if (fd < 0) return Refused(errno);
  SetUpPortDevice(fd);
  connection.fd = fd;
  return FileStatus::Success();
}

// ---- Commands and the spooler ---------------------------------------------------

// An unlinked file for the child's error output; -1 if none can be made.
int MakeErrorCapture() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  char name[512];
  if (std::snprintf(name, sizeof name, "%s/dovrin-errors-XXXXXX", dir) >= static_cast<int>(sizeof name)) return -1;
  fd = ::mkostemp(name, O_CLOEXEC);
  if (fd >= 0) ::unlink(name);
  return fd;
}

// Runs in the child between fork and exec; never returns. It starts with
// every signal blocked (see StartWithInput).
[[noreturn]] void StartChild(int input, int errors, int report, const char* const argv[]) {
  // Move the descriptors above the standard three first: with a closed
  // standard input the pipe itself may have been given descriptor 0.
  input = ::fcntl(input, F_DUPFD_CLOEXEC, 3);
  if (errors >= 0) errors = ::fcntl(errors, F_DUPFD_CLOEXEC, 3);
  report = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

  // The program's handlers (which would flush its printer stream, or give
  // back its terminal) are not the command's: every handled signal gets
  // its default action before any is let in. One ignored by whoever
  // started the program stays ignored, except SIGPIPE, which the program
  // ignores for its own output.
  DefaultSignalsForExec();
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  ::dup2(input, 0);
  if (discard >= 0) ::dup2(discard, 1);
  // Without its capture the error output is discarded: on the terminal it
  // would land on the form.
  if (errors >= 0) ::dup2(errors, 2);
  else if (discard >= 0) ::dup2(discard, 2);
  ::execvp(argv[0], const_cast<char* const*>(argv));
  const int error = errno;
  WriteAll(report, reinterpret_cast<const char*>(&error), sizeof error);
  ::_exit(127);
}

// Starts argv with its standard input on a pipe whose other end becomes
// connection.fd. The status says whether the program could be started.
FileStatus StartWithInput(const char* const argv[], PortConnection& connection) {
  int stream[2];
  int report[2];
  if (::pipe2(stream, O_CLOEXEC) != 0) return Refused(errno);
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(stream[0]);
    ::close(stream[1]);
    return Refused(error);
  }
  const int errors = MakeErrorCapture();
  // No signal reaches the child before its dispositions are its own.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  const pid_t child = ::fork();
  if (child == 0) StartChild(stream[0], errors, report[1], argv);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  ::close(stream[0]);
  ::close(report[1]);
  if (child < 0) {
    ::close(stream[1]);
    ::close(report[0]);
    if (errors >= 0) ::close(errors);
    return Refused(forkError);
  }

  // The report pipe closes unread when the exec succeeds.
  int execError = 0;
  ssize_t got;
  do { got = ::read(report[0], &execError, sizeof execError); } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof execError)) {
    ::close(stream[1]);
    if (errors >= 0) ::close(errors);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return Refused(execError);
  }
  connection.fd = stream[1];
  connection.child = child;
  connection.childErrors = errors;
  return FileStatus::Success();
}

// ---- Network printers -------------------------------------------------------

// Connects one address within the timeout; the error number, or 0.
int ConnectWithin(const addrinfo& address, int timeoutMs, int& fdOut) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) return errno;
  int error = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do { ready = ::poll(&p, 1, timeoutMs); } while (ready < 0 && errno == EINTR);
      if (ready == 0) {
        error = ETIMEDOUT;
      } else {
        socklen_t len = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
      }
    }
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  fdOut = fd;
  return 0;
}

FileStatus ConnectSocket(const char* address, PortConnection& connection) {
  char buffer[512];
  const char* host;
  const char* port;
  if (!SplitNetworkAddress(address, buffer, host, port)) return Refused(EINVAL);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The name lookup and the connection share one limit, however many
  // addresses the name has.
  const timespec start = Now();
  const int lookup = ::getaddrinfo(host, port, &hints, &found);
  if (lookup != 0) return Refused(lookup == EAI_SYSTEM && errno != 0 ? errno : EHOSTUNREACH);
  int error = EHOSTUNREACH;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const long left = kConnectTimeoutMs - MillisecondsSince(start);
    if (left <= 0) {
      error = ETIMEDOUT;
      break;
    }
    int fd = -1;
    error = ConnectWithin(*a, static_cast<int>(left), fd);
    if (error == 0) {
      connection.fd = fd;
      break;
    }
  }
  ::freeaddrinfo(found);
  return error == 0 ? FileStatus::Success() : Refused(error);
}

}  // namespace

void SetUpPortDevice(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  termios t;
  if (::isatty(fd) && ::tcgetattr(fd, &t) == 0) {
    // The stream goes out byte for byte: no LF to CR LF, no modem lines.
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cflag |= CLOCAL;
    ::tcsetattr(fd, TCSANOW, &t);
  }
}

bool SplitNetworkAddress(const char* address, char (&buffer)[512], const char*& host, const char*& port) {
  const std::size_t n = std::strlen(address);
  if (n == 0 || n >= sizeof buffer) return false;
  std::memcpy(buffer, address, n + 1);
  char* colon;
  if (buffer[0] == '[') {
    char* close = std::strchr(buffer, ']');
    if (close == nullptr || close[1] != ':') return false;
    *close = '\0';
    host = buffer + 1;
    colon = close + 1;
  } else {
    colon = std::strrchr(buffer, ':');
    if (colon == nullptr) return false;
    host = buffer;
  }
  *colon = '\0';
  port = colon + 1;
  if (*host == '\0' || *port == '\0') return false;
  // A port number is taken modulo 65536 by the lookup: 99999 would reach
  // some other port instead of being refused.
  if (std::strspn(port, "0123456789") == std::strlen(port)) {
    const unsigned long number = std::strtoul(port, nullptr, 10);
    if (number == 0 || number > 65535) return false;
  }
  return true;
}

PortTarget ResolvePrinterPort(std::string_view portName) {
  PortTarget target;
  if (portName.empty() || portName.size() > 4) return target;

  char variable[16] = "XELPORT_";
  std::size_t n = std::strlen(variable);
  bool usable = true;
  for (char ch : portName) {
    if (ch == '=' || ch == '\0') usable = false;
    variable[n++] = UpperCase(ch);
  }
  variable[n] = '\0';
  const char* value = usable ? std::getenv(variable) : nullptr;
  if (value != nullptr && *value != '\0') {
    if (value[0] == '|') {
      target.kind = PortTarget::Kind::kCommand;
      target.text = value + 1;
    } else if (std::strncmp(value, "tcp:", 4) == 0) {
      target.kind = PortTarget::Kind::kSocket;
      target.text = value + 4;
    } else if (std::strncmp(value, "lp:", 3) == 0) {
      target.kind = PortTarget::Kind::kSpooler;
      target.text = value + 3;
    } else {
      target.kind = PortTarget::Kind::kPath;
      target.text = value;
    }
    return target;
  }

  for (const BuiltInPort& port : kBuiltInPorts) {
    if (SameName(portName, port.name)) {
      target.kind = port.kind;
      target.text = port.text;
      return target;
    }
  }
  return target;
}

FileStatus OpenPort(const PortTarget& target, PortConnection& connection) {
  connection = PortConnection{};
  switch (target.kind) {
    case PortTarget::Kind::kPath: return OpenDevice(target.text, true, connection);
    case PortTarget::Kind::kDevice: return OpenDevice(target.text, false, connection);
    case PortTarget::Kind::kCommand: {
      const char* const argv[] = {kShell, "-c", target.text, nullptr};
      return StartWithInput(argv, connection);
    }
    case PortTarget::Kind::kSpooler:
      // Its jobs are started file by file (StartSpoolerJob).
      return FindSpooler();
    case PortTarget::Kind::kSocket: return ConnectSocket(target.text, connection);
    case PortTarget::Kind::kNone: break;
  }
  return Refused(ENODEV);
}

FileStatus FindSpooler() {
  const char* path = std::getenv("PATH");
  if (path == nullptr || *path == '\0') path = "/usr/bin:/bin";
  char candidate[4096];
  for (const char* dir = path;;) {
    const char* end = std::strchr(dir, ':');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - dir) : std::strlen(dir);
    // An empty entry is the current directory, as for execvp.
    const int length = std::snprintf(candidate, sizeof candidate, "%.*s%s%s", static_cast<int>(n), dir,
                                     n > 0 ? "/" : "", kSpoolerCommand);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof candidate && ::access(candidate, X_OK) == 0)
      return FileStatus::Success();
    if (end == nullptr) break;
    dir = end + 1;
  }
  return Refused(ENOENT);
}

FileStatus StartSpoolerJob(const char* queue, std::string_view title, PortConnection& connection) {
  connection = PortConnection{};
  char titleText[kTitleLimit + 1];
  const std::size_t n = title.size() < kTitleLimit ? title.size() : kTitleLimit;
  std::memcpy(titleText, title.data(), n);
  titleText[n] = '\0';
  const char* argv[] = {kSpoolerCommand, "-o", "raw", "-t", titleText, nullptr, nullptr, nullptr};
  if (queue != nullptr && *queue != '\0') {
    argv[5] = "-d";
    argv[6] = queue;
  }
  return StartWithInput(argv, connection);
}

void DrainSocket(int fd) {
  if (::shutdown(fd, SHUT_WR) != 0) return;
  char discard[512];
  const timespec start = Now();
  for (;;) {
    const long elapsed = MillisecondsSince(start);
    if (elapsed >= kDrainTimeoutMs) return;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(kDrainTimeoutMs - elapsed));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t got = ::read(fd, discard, sizeof discard);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
  }
}

bool PortProcessEnded(int child, int fd, int waitMs, int& status) {
  long waited = 0;
  for (;;) {
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child) return true;
    if (r < 0 && errno != EINTR) return false;
    if (waited >= waitMs || UnreadBytes(fd) == 0) return false;
    SleepMilliseconds(5);
    waited += 5;
  }
}

int UnreadBytes(int fd) {
  int unread = 0;
  if (::ioctl(fd, FIONREAD, &unread) != 0) return 0;
  return unread;
}

std::size_t FirstErrorLine(int childErrors, char* line, std::size_t room) {
  if (room == 0) return 0;
  line[0] = '\0';
  if (childErrors < 0) return 0;
  const ssize_t got = ::pread(childErrors, line, room - 1, 0);
  std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (line[i] == '\n' || line[i] == '\r') {
      n = i;
      break;
    }
  }
  line[n] = '\0';
  return n;
}

bool EndPortProcess(int child, int childErrors, std::string_view portName, bool spooler, int reportFd,
                    const int* endedStatus) {
  const int nameLength = static_cast<int>(portName.size());
  const char* what = spooler ? "the print spooler (lp)" : "the printer command";
  int status = endedStatus != nullptr ? *endedStatus : 0;
  bool ended = endedStatus != nullptr;
  long waited = 0;
  long step = 1;
  int waitError = 0;
  while (!ended) {
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child) {
      ended = true;
      break;
    }
    if (r < 0 && errno != EINTR) {
      waitError = errno;
      break;
    }
    if (waited >= kChildWaitMs) break;
    SleepMilliseconds(step);
    waited += step;
    if (step < 50) step *= 2;
  }

  if (childErrors >= 0) {
    char chunk[4096];
    std::size_t copied = 0;
    if (::lseek(childErrors, 0, SEEK_SET) == 0) {
      ssize_t got;
      while (copied < 64 * 1024 && (got = ::read(childErrors, chunk, sizeof chunk)) > 0) {
        WriteAll(reportFd, chunk, static_cast<std::size_t>(got));
        copied += static_cast<std::size_t>(got);
      }
    }
    ::close(childErrors);
  }

  char message[200];
  int n = 0;
  if (waitError != 0) {
    n = std::snprintf(message, sizeof message, "DOVRIN: %s for %.*s could not be waited for: %s\n", what, nameLength,
                      portName.data(), std::strerror(waitError));
  } else if (!ended) {
    n = std::snprintf(message, sizeof message, "DOVRIN: %s for %.*s is still running; it was left to finish\n", what,
                      nameLength, portName.data());
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    n = std::snprintf(message, sizeof message, "DOVRIN: %s for %.*s ended with exit status %d\n", what, nameLength,
                      portName.data(), WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    n = std::snprintf(message, sizeof message, "DOVRIN: %s for %.*s was ended by signal %d\n", what, nameLength,
                      portName.data(), WTERMSIG(status));
  }
  if (n > 0)
    WriteAll(reportFd, message,
             static_cast<std::size_t>(n < static_cast<int>(sizeof message) ? n : sizeof message - 1));
  return n == 0 && ended;
}

}  // namespace dovrin
