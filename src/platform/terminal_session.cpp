// The terminal session: taking the terminal at the first screen call and
// giving it back on every way out. See terminal_session.h.
//
// The state is file-scope because signal handlers reach it. The strings that
// take and give back the terminal are rebuilt only with the handled signals
// blocked, so a handler never sees half of one.
#include "platform/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace dovrin::terminal {
namespace {

constexpr std::size_t kModeBytes = 256;
constexpr std::size_t kSequenceBytes = 4 * kModeBytes;

// Signals after which the process ends; the terminal is given back first.
constexpr int kExitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Crash signals: given back, then raised again for the core dump.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

struct SavedAction {
  int signal;
  struct sigaction action;
  bool installed;
};

bool started = false;
bool haveTerminal = false;
int inputFd = -1;
int outputFd = STDOUT_FILENO;
bool ownFd = false;
int savedInputFlags = 0;
int savedOutputFlags = 0;
struct termios savedModes;
struct termios rawModes;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t ended = 0;
volatile sig_atomic_t stopping = 0;
volatile sig_atomic_t repaintRequested = 0;
volatile sig_atomic_t resizeCount = 0;
volatile sig_atomic_t cursorStyle = 4;
// Whether this process's group had the terminal's foreground when it was
// given back for a command shell.
bool foregroundWhenLeft = false;
int wakePipe[2] = {-1, -1};
// The part of the screen write under way that the terminal has not taken
// yet. Changed only with the session's signals blocked; a handler that
// gives the terminal back sends it first, so no escape sequence is cut.
const char* volatile pendingBytes = nullptr;
volatile std::size_t pendingLength = 0;

char keyboardEnable[kModeBytes] = "";
char keyboardDisable[kModeBytes] = "";
// Prepared sequences: taking and giving back the screen.
char enterBytes[kSequenceBytes];
std::size_t enterLength = 0;
char leaveBytes[kSequenceBytes];
std::size_t leaveLength = 0;

SavedAction savedActions[16];
int savedActionCount = 0;
alignas(16) char alternateStack[64 * 1024];

// Copies at most `room` - 1 bytes and terminates; async-signal-safe.
void CopyBounded(char* to, const char* from, std::size_t room) {
  std::size_t n = 0;
  if (from != nullptr) {
    while (n + 1 < room && from[n] != '\0') {
      to[n] = from[n];
      ++n;
    }
  }
  to[n] = '\0';
}

void Append(char* to, std::size_t& length, const char* text) {
  for (std::size_t i = 0; text[i] != '\0' && length + 1 < kSequenceBytes; ++i) to[length++] = text[i];
  to[length] = '\0';
}

// Taking: alternate screen, plain SGR, the keyboard's modes. Giving back:
// the keyboard's modes off, plain SGR, the terminal's own cursor shape,
// cursor shown, main screen (which also brings back its cursor position).
void BuildSequences() {
  enterLength = 0;
  Append(enterBytes, enterLength, "\033[?1049h\033[0m\033[H\033[2J");
  Append(enterBytes, enterLength, keyboardEnable);
  leaveLength = 0;
  Append(leaveBytes, leaveLength, keyboardDisable);
  Append(leaveBytes, leaveLength, "\033[0m\033[0 q\033[?25h\033[?1049l");
}

// Blocks the signals whose handlers touch the session, for the life of
// the object.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kExitSignals) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  // The mask from before, under which a wait lets the signals in.
  const sigset_t& Previous() const { return previous_; }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

// write() everything; async-signal-safe. While the terminal is held its
// descriptor does not block, so a terminal that takes no more for two
// seconds is given up on and the way out can never hang.
bool WriteAllRaw(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, 2000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

void RequestRepaint() {
  const int saved = errno;
  repaintRequested = 1;
  if (wakePipe[1] >= 0) {
    const char one = 1;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &one, 1);
  }
  errno = saved;
}

// tcsetattr of the saved modes also from a background process group: with
// SIGTTOU blocked the change is made instead of stopping the process.
void SetModesAnywhere(const struct termios& modes) {
  sigset_t set, previous;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  sigprocmask(SIG_BLOCK, &set, &previous);
  while (tcsetattr(inputFd, TCSANOW, &modes) < 0 && errno == EINTR) {}
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Finishes the screen write that a signal came into; false when the
// terminal would not take it.
bool SendPending() {
  const std::size_t length = pendingLength;
  pendingLength = 0;
  return length == 0 || WriteAllRaw(outputFd, pendingBytes, length);
}

// Give the terminal back; async-signal-safe.
void Leave() {
  if (!haveTerminal || !active) return;
  active = 0;
  // A terminal that took nothing for two seconds would not take the rest.
  if (SendPending()) WriteAllRaw(outputFd, leaveBytes, leaveLength);
  SetModesAnywhere(savedModes);
  fcntl(inputFd, F_SETFL, savedInputFlags);
  if (outputFd != inputFd) fcntl(outputFd, F_SETFL, savedOutputFlags);
}

// Take the terminal; async-signal-safe.
void Enter() {
  if (!haveTerminal || active || ended) return;
  while (tcsetattr(inputFd, TCSANOW, &rawModes) < 0 && errno == EINTR) {}
  // Writes wait in poll(), where the ending signals get in; Leave puts
  // the flags back.
  fcntl(inputFd, F_SETFL, savedInputFlags | O_NONBLOCK);
  if (outputFd != inputFd) fcntl(outputFd, F_SETFL, savedOutputFlags | O_NONBLOCK);
  WriteAllRaw(outputFd, enterBytes, enterLength);
  static const char* const kStyles[] = {"\033[0 q", "\033[1 q", "\033[2 q", "\033[3 q",
                                        "\033[4 q", "\033[5 q", "\033[6 q"};
  const int style = cursorStyle;
  if (style >= 0 && style <= 6) WriteAllRaw(outputFd, kStyles[style], 5);
  active = 1;
}

const struct sigaction* PreviousAction(int signal) {
  for (int i = 0; i < savedActionCount; ++i) {
    if (savedActions[i].signal == signal) return &savedActions[i].action;
  }
  return nullptr;
}

// The way out by a signal: give back, then let the signal do what it
// would have done without us (the previous action, normally the default).
void EndBySignal(int signal) {
  const int saved = errno;
  Leave();
  ended = 1;
  const struct sigaction* previous = PreviousAction(signal);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(signal, previous != nullptr ? previous : &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // A crash signal comes back here only when the previous handler returned;
  // returning lets the faulting instruction run again under it.
  errno = saved;
}

void OnExitSignal(int signal) { EndBySignal(signal); }

void OnStop(int signal) {
  const int saved = errno;
  stopping = 1;
  // Given back for a command shell: it stays so after the stop.
  const bool held = active != 0;
  Leave();
  struct sigaction dfl, ours;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(signal, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Continued.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(signal, &ours, nullptr);
  stopping = 0;
  if (held) {
    Enter();
    RequestRepaint();
  }
  errno = saved;
}

// Continued after a stop we did not see coming (SIGSTOP): the shell may have
// changed the modes meanwhile, so they are set again.
void OnContinue(int) {
  if (stopping || ended || !haveTerminal || !active) return;
  const int saved = errno;
  // The keyboard's modes are still on: undo them before taking the
  // terminal again, or the kitty push would be doubled and the second save
  // of the Alt setting would keep ours, not the user's, for the end.
  std::size_t disableLength = 0;
  while (keyboardDisable[disableLength] != '\0') ++disableLength;
  if (SendPending()) WriteAllRaw(outputFd, keyboardDisable, disableLength);
  active = 0;
  Enter();
  RequestRepaint();
  errno = saved;
}

void OnResize(int) {
  resizeCount = resizeCount + 1;
  RequestRepaint();
}

// As on the signal path, no handled signal comes in while the terminal is
// given back.
void AtExit() {
  SignalBlock block;
  Leave();
  ended = 1;
}

void Install(int signal, void (*handler)(int), bool keepIgnored, int extraFlags) {
  struct sigaction previous;
  if (sigaction(signal, nullptr, &previous) < 0) return;
  if (keepIgnored && !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kExitSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGWINCH);
  action.sa_flags = SA_RESTART | extraFlags;
  if (savedActionCount < 16) { savedActions[savedActionCount++] = {signal, previous, true}; }
  sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stack_t existing;
  // Keep an alternate stack someone else (a sanitizer) already set up.
  if (sigaltstack(nullptr, &existing) == 0 && (existing.ss_flags & SS_DISABLE)) sigaltstack(&stack, nullptr);
  for (int s : kExitSignals) Install(s, OnExitSignal, true, 0);
  for (int s : kCrashSignals) Install(s, OnExitSignal, false, SA_ONSTACK);
  Install(SIGTSTP, OnStop, true, 0);
  Install(SIGCONT, OnContinue, false, 0);
  Install(SIGWINCH, OnResize, false, 0);
  std::atexit(AtExit);
}

bool OpenTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && isatty(fd)) {
    inputFd = outputFd = fd;
    ownFd = true;
    return true;
  }
  if (fd >= 0) close(fd);
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    inputFd = STDIN_FILENO;
    outputFd = STDOUT_FILENO;
    return true;
  }
  return false;
}

}  // namespace

bool StartSession() {
  if (started) return haveTerminal;
  started = true;
  if (pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wakePipe[0] = wakePipe[1] = -1;
  }
  if (!OpenTerminal() || tcgetattr(inputFd, &savedModes) < 0) {
    if (ownFd) close(inputFd);
    inputFd = -1;
    outputFd = STDOUT_FILENO;
    return false;
  }
  haveTerminal = true;
  savedInputFlags = fcntl(inputFd, F_GETFL);
  savedOutputFlags = fcntl(outputFd, F_GETFL);
  rawModes = savedModes;
  rawModes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  rawModes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  rawModes.c_cflag |= CS8;
  rawModes.c_cc[VMIN] = 1;
  rawModes.c_cc[VTIME] = 0;
  SignalBlock block;
  BuildSequences();
  InstallHandlers();
  Enter();
  return true;
}

bool SessionActive() { return active != 0; }

int InputFd() { return inputFd; }

int OutputFd() { return outputFd; }

void SetKeyboardModes(const char* enable, const char* disable) {
  SignalBlock block;
  CopyBounded(keyboardEnable, enable, kModeBytes);
  CopyBounded(keyboardDisable, disable, kModeBytes);
  BuildSequences();
  if (active) WriteAllRaw(outputFd, keyboardEnable, std::strlen(keyboardEnable));
}

int WakeFd() { return wakePipe[0]; }

bool TakeRepaintRequest() {
  SignalBlock block;
  if (wakePipe[0] >= 0) {
    char drain[64];
    while (read(wakePipe[0], drain, sizeof drain) > 0) {}
  }
  const bool requested = repaintRequested != 0;
  repaintRequested = 0;
  return requested;
}

unsigned ResizeGeneration() { return static_cast<unsigned>(resizeCount); }

void TerminalSize(int& rows, int& columns) {
  rows = 25;
  columns = 80;
  struct winsize size;
  const int fd = haveTerminal ? outputFd : STDOUT_FILENO;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

void SetCursorStyle(int decscusr) {
  if (decscusr >= 0 && decscusr <= 6) cursorStyle = decscusr;
}

void LeaveTerminal() {
  SignalBlock block;
  foregroundWhenLeft = haveTerminal && tcgetpgrp(inputFd) == getpgrp();
  Leave();
}

void EnterTerminal() {
  SignalBlock block;
  // A shell with job control takes the foreground for its own process
  // group and gives it back when it exits; one that was killed leaves it
  // to a group that is gone, and every terminal call here would stop this
  // process with SIGTTOU. Take it back, with SIGTTOU held off for the
  // call, as a background process's tcsetpgrp raises it.
  if (haveTerminal && foregroundWhenLeft && tcgetpgrp(inputFd) != getpgrp()) {
    sigset_t set, previous;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    sigprocmask(SIG_BLOCK, &set, &previous);
    while (tcsetpgrp(inputFd, getpgrp()) < 0 && errno == EINTR) {}
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  Enter();
  RequestRepaint();
}

bool WriteScreen(const char* bytes, std::size_t length) {
  SignalBlock block;
  if (!haveTerminal) return WriteAllRaw(outputFd, bytes, length);
  // The signals are held off while bytes are written and let in while
  // the terminal is waited for: a signal that ends the run or stops it
  // sends the rest first (SendPending), so no escape sequence is cut in
  // two, and a terminal that takes nothing never keeps them out.
  pendingBytes = bytes;
  pendingLength = length;
  for (;;) {
    if (!active) {
      pendingLength = 0;
      return false;
    }
    const std::size_t left = pendingLength;
    if (left == 0) return true;
    const ssize_t n = write(outputFd, pendingBytes, left);
    if (n > 0) {
      pendingBytes = pendingBytes + n;
      pendingLength = left - static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd p = {outputFd, POLLOUT, 0};
      ppoll(&p, 1, nullptr, &block.Previous());
    } else if (!(n < 0 && errno == EINTR)) {
      pendingLength = 0;
      return false;
    }
  }
}

}  // namespace dovrin::terminal
