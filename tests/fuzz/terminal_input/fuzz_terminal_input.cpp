// The terminal input loop as the program runs it: the keyboard on a real
// session, on a pseudo-terminal of the target's own, given any bytes in
// pieces, with resizes and pauses longer than the ESC delay between them,
// and its keys taken with Peek and Read as field entry takes them. The loop
// never hangs (a marker key typed after the input always arrives), gives no
// more keys than bytes were typed, and reports a resize only when the
// session has a repaint request for it.
//
// The session takes the process's controlling terminal, so the target first
// makes a session of its own (setsid) and gives it the pseudo-terminal: the
// terminal it was started from is never touched. Where setsid is refused (a
// process group leader, as an interactive shell starts it), run it as
// `setsid build-fuzz/bin/fuzz_terminal_input ...`; the fuzz runner needs
// nothing.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_decoder.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"

namespace {

using namespace dovrin;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "terminal input: check failed: %s\n", what);
    std::abort();
  }
}

// Ctrl+Alt+Shift+F12 as xterm sends it: typed after the input to know
// when all of it has been taken.
constexpr char kMarker[] = "\033[24;8~";

int master = -1;

KeyEvent MarkerKey() {
  KeyDecoder decoder;
  decoder.Feed(kMarker);
  decoder.Expire();
  KeyEvent event;
  Check(decoder.Next(event), "the marker is no key");
  return event;
}

void DrainScreen() {
  char bytes[4096];
  while (::read(master, bytes, sizeof bytes) > 0) {}
}

void Type(const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(master, bytes, n);
    if (w < 0) {
      Check(errno == EAGAIN || errno == EINTR, "typing into the terminal");
      DrainScreen();
      ::usleep(100);
      continue;
    }
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}

void Pause() { ::usleep(2000); }  // longer than the ESC delay of 1 ms

TerminalKeyboard& SessionKeyboard() {
  static TerminalKeyboard* keyboard = [] {
    if (::setsid() < 0) {
      std::fprintf(stderr, "fuzz_terminal_input: cannot make a session of its own; start it with setsid\n");
      std::exit(1);
    }
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
    // Opened without O_NOCTTY by a session leader: the controlling terminal.
    const int slave = ::open(::ptsname(master), O_RDWR);
    if (slave < 0) std::abort();
    winsize size{25, 80, 0, 0};
    ::ioctl(master, TIOCSWINSZ, &size);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::setenv("ESCDELAY", "1", 1);
    ::setenv("TERM", "xterm", 1);
    auto* made = new TerminalKeyboard;
    if (!terminal::StartSession()) std::abort();
    // The answers to the keyboard probe, ready before it asks.
    Type("\033[?0u\033[?62;22c", 15);
    return made;
  }();
  return *keyboard;
}

struct Taken {
  std::size_t keys = 0;
  std::size_t resizes = 0;
  bool marker = false;
};

void Take(const KeyEvent& event, const KeyEvent& marker, Taken& taken) {
  if (event.kind == KeyEvent::Resize) {
    Check(terminal::TakeRepaintRequest(), "a resize with no repaint request");
    ++taken.resizes;
  } else if (event == marker) {
    taken.marker = true;
  } else {
    ++taken.keys;
  }
}

// Keys that are there now, as a peek before each read finds them.
void TakeReady(TerminalKeyboard& keyboard, const KeyEvent& marker, Taken& taken) {
  KeyEvent event;
  while (!taken.marker && keyboard.Peek(event)) {
    const KeyEvent read = keyboard.Read();
    Check(read == event, "the key read is not the one peeked");
    Take(read, marker, taken);
  }
}

// Types the marker and takes keys until it comes; it is typed again after a
// pause (the ESC delay passed, nothing is held) if a cut-off sequence took
// it in.
void TakeUntilMarker(TerminalKeyboard& keyboard, const KeyEvent& marker, Taken& taken) {
  for (int attempt = 0; attempt < 20 && !taken.marker; ++attempt) {
    if (attempt > 0) Pause();
    Type(kMarker, sizeof kMarker - 1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!taken.marker && std::chrono::steady_clock::now() < giveUp) {
      TakeReady(keyboard, marker, taken);
      if (!taken.marker) ::usleep(200);
    }
    DrainScreen();
  }
  Check(taken.marker, "the marker typed after the input never came");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TerminalKeyboard& keyboard = SessionKeyboard();
  static const KeyEvent marker = MarkerKey();
  DrainScreen();

  // What the last input left behind is taken first.
  Taken before;
  TakeUntilMarker(keyboard, marker, before);

  // Pieces: an opening byte, then for typing the bytes it counts. Opening
  // byte % 8: 0 a resize, 1 take the keys that are there, 2 a pause, else
  // type the next opening / 8 + 1 bytes.
  Taken taken;
  std::size_t typed = 0;
  std::size_t resizes = 0;
  bool wide = false;
  for (std::size_t i = 0; i < size;) {
    const uint8_t opening = data[i++];
    switch (opening % 8) {
      case 0: {
        wide = !wide;
        winsize ws{static_cast<unsigned short>(25 + opening % 40), static_cast<unsigned short>(wide ? 132 : 80), 0, 0};
        ::ioctl(master, TIOCSWINSZ, &ws);
        ++resizes;
        break;
      }
      case 1: TakeReady(keyboard, marker, taken); break;
      case 2: Pause(); break;
      default: {
        const std::size_t n = std::min<std::size_t>(opening / 8 + 1, size - i);
        Type(reinterpret_cast<const char*>(data + i), n);
        typed += n;
        i += n;
      }
    }
    DrainScreen();
  }
  TakeUntilMarker(keyboard, marker, taken);
  Check(taken.keys <= typed + (sizeof kMarker - 1) * 20, "more keys than bytes typed");
  Check(taken.resizes <= resizes + 1, "more resizes than the terminal had");
  return 0;
}
