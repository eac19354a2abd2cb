// The terminal's keyboard: poll() on the session's input and wake-up
// descriptors, read() what is there, decode it. A lone ESC or a cut-off
// sequence waits ESCDELAY milliseconds for the rest.
//
// The keyboard modes go to the session as byte strings it writes each
// time it takes the terminal and undoes each time it gives it back:
// application keypad (ESC =), Alt as an ESC prefix (CSI ? 1036 h, the old
// value saved and restored with XTSAVE/XTRESTORE) and modifyOtherKeys
// (CSI > 4 ; 1 m). The kitty keyboard protocol is pushed (CSI > 1 u) only
// when the terminal answers its query; the query goes out together with a
// device-attributes request (CSI c) that every terminal answers, so one
// round trip settles it. The device-attributes answer also tells PuTTY,
// which calls itself xterm, from a real xterm (RecogniseTerminal): the
// decoder then reads PuTTY's keypad and Ctrl+arrow bytes. No
// cursor-position query is ever sent: its answer would read as Ctrl+F3.
#include "platform/terminal_keyboard.h"

#include "platform/code_page_437.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal_session.h"

namespace dovrin {
namespace {

constexpr const char* kModesOn = "\033=\033[?1036s\033[?1036h\033[>4;1m";
constexpr const char* kModesOff = "\033[>4m\033[?1036r\033>";
constexpr const char* kKittyOn = "\033[>1u";
constexpr const char* kKittyOff = "\033[<u";
constexpr const char* kKittyQuery = "\033[?u\033[c";
// How long the device-attributes answer may take. A terminal that answers
// nothing at all (not a real terminal) costs exactly this once.
constexpr int kProbeTimeoutMs = 200;
constexpr int kDefaultEscDelayMs = 25;
constexpr int kMaxEscDelayMs = 10000;

int EscDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(value, &end, 10);
  if (errno != 0 || *end != '\0' || ms < 0) return kDefaultEscDelayMs;
  return static_cast<int>(ms > kMaxEscDelayMs ? kMaxEscDelayMs : ms);
}

// The terminal as TERM names it until its device-attributes answer comes.
DecoderSettings SettingsFromEnvironment() {
  const char* term = std::getenv("TERM");
  DecoderSettings settings;
  settings.terminal = RecogniseTerminal(term, "");
  settings.utf8 = LocaleUsesUtf8();
  settings.term = term != nullptr ? term : "";
  return settings;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard() : decoder_(SettingsFromEnvironment()), escDelay_(EscDelayFromEnvironment()) {
  terminal::SetKeyboardModes(kModesOn, kModesOff);
}

TerminalKeyboard::~TerminalKeyboard() = default;

void TerminalKeyboard::ProbeOnce() {
  if (probed_) return;
  probed_ = true;
  const int fd = terminal::InputFd();
  if (fd < 0 || !terminal::SessionActive()) return;

  // Raw mode leaves the erase character as the user had it.
  DecoderSettings settings = decoder_.Settings();
  termios modes{};
  if (tcgetattr(fd, &modes) == 0 && modes.c_cc[VERASE] != _POSIX_VDISABLE) { settings.erase = modes.c_cc[VERASE]; }
  decoder_ = KeyDecoder(settings);

  if (!terminal::WriteScreen(kKittyQuery, std::strlen(kKittyQuery))) return;
  // Keys typed meanwhile stay in the decoder and are taken later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!decoder_.DeviceAttributesAnswered()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd in{fd, POLLIN, 0};
    const int r = poll(&in, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    uint8_t bytes[256];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) decoder_.Feed(bytes, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  if (!decoder_.KittyAnswered()) return;
  // The session writes the new modes at once. Undo the first set before,
  // so the saved Alt setting stays the user's own.
  terminal::WriteScreen(kModesOff, std::strlen(kModesOff));
  const std::string on = std::string(kModesOn) + kKittyOn;
  const std::string off = std::string(kKittyOff) + kModesOff;
  terminal::SetKeyboardModes(on.c_str(), off.c_str());
}

bool TerminalKeyboard::NextEvent(KeyEvent& event, int timeoutMs) {
  for (;;) {
    if (decoder_.Next(event)) return true;
    const int in = terminal::InputFd();
    if (in < 0 || endOfInput_) return false;
    const bool partial = decoder_.Waiting();
    pollfd fds[2] = {{in, POLLIN, 0}, {terminal::WakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int r = poll(fds, count, partial ? escDelay_ : timeoutMs);
    if (r < 0) {
      if (errno == EINTR) continue;  // a signal; a resize shows on the wake-up descriptor
      return false;
    }
    if (r == 0) {
      if (!partial) return false;
      decoder_.Expire();  // nothing followed in time
      continue;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      // The handler takes the repaint request from its console.
      event = KeyEvent{};
      event.kind = KeyEvent::Resize;
      return true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      uint8_t bytes[256];
      const ssize_t n = read(in, bytes, sizeof bytes);
      if (n > 0) decoder_.Feed(bytes, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) endOfInput_ = true;
    }
  }
}

KeyEvent TerminalKeyboard::Read() {
  ProbeOnce();
  if (!waiting_.empty()) {
    const KeyEvent event = waiting_.front();
    waiting_.erase(waiting_.begin());
    return event;
  }
  KeyEvent event;
  if (NextEvent(event, -1)) return event;
  // No terminal, or the terminal is gone: no key can ever come, and field
  // entry ends only on a key. The run ends here; the exit handlers give
  // the terminal back, then the program's own complete its way out.
  std::exit(0);
}

bool TerminalKeyboard::Peek(KeyEvent& event) {
  ProbeOnce();
  if (waiting_.empty()) {
    KeyEvent next;
    if (!NextEvent(next, 0)) return false;
    waiting_.push_back(next);
  }
  event = waiting_.front();
  return true;
}

}  // namespace dovrin
