// $WSOPT: the user's options for the screen handler, read once at its first
// call. The value is a list of short tokens; each is known by its length and
// its first two characters, so "MDA", "MD0" and "mdx" all ask for a
// monochrome display. The colour and fill options carry two hexadecimal
// digits at fixed places of their token.
#include "screenio/handler_options.h"

#include <cstdlib>

namespace dovrin {
namespace {

constexpr std::size_t kMaxTokenLength = 16;

// One token as the table matches it: digits as they are, every other
// character with bit 0x20 cleared, so letters count in upper case.
struct Token {
  char text[kMaxTokenLength];
  std::size_t length;

  bool Is(std::size_t wantedLength, const char* start) const {
    return length == wantedLength && text[0] == start[0] && text[1] == start[1];
  }
};

bool IsSeparator(char c) { return c == ' ' || c == ','; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the two hexadecimal digits at 0-based index `at`; false when
// either is no digit, and the option is then ignored.
bool HexByte(const Token& token, std::size_t at, uint8_t& byte) {
  const int high = HexDigit(token.text[at]);
  const int low = HexDigit(token.text[at + 1]);
  if (high < 0 || low < 0) return false;
  byte = static_cast<uint8_t>(high * 16 + low);
  return true;
}

void Apply(const Token& t, HandlerOptions& options) {
  if (t.length == 1) {
    switch (t.text[0]) {
      case 'U': options.noShell = true; break;
      case 'I': options.insertMode = true; break;
      case 'N': options.keypadTyping = true; break;
      case 'S': options.spaceWord = true; break;
      case 'W': options.wordStop = true; break;
      default: break;
    }
    return;
  }
  if (t.Is(3, "MD")) options.display = HandlerOptions::Display::Monochrome25;
  else if (t.Is(3, "CG")) options.display = HandlerOptions::Display::Colour25;
  else if (t.Is(3, "EG") || t.Is(3, "VG")) options.display = HandlerOptions::Display::ColourModeRows;
  else if (t.Is(4, "32")) options.tabScreenOrder = options.homeScreenOrder = true;
  else if (t.Is(5, "T3")) options.tabScreenOrder = true;
  else if (t.Is(5, "H3")) options.homeScreenOrder = true;
  else if (t.Is(5, "NA")) options.noAutoSkip = true;
  else if (t.Is(5, "NO")) options.shortKeyTable = true;
  else if (t.Is(8, "DC")) HexByte(t, 5, options.defaultAttribute);  // characters 6 and 7
  else if (t.Is(8, "UC")) HexByte(t, 5, options.highlightAttribute);
  else if (t.Is(10, "FI")) HexByte(t, 7, options.defaultFill);  // characters 8 and 9
}

}  // namespace

HandlerOptions ParseHandlerOptions(std::string_view value) {
  HandlerOptions options;
  std::size_t i = 0;
  while (i < value.size()) {
    if (IsSeparator(value[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < value.size() && !IsSeparator(value[end])) ++end;
    // A token longer than any option names none; all of it is passed over.
    if (end - i <= kMaxTokenLength) {
      Token token{};
      token.length = end - i;
      for (std::size_t k = 0; k < token.length; ++k) {
        const char c = value[i + k];
        token.text[k] = (c >= '0' && c <= '9') ? c : static_cast<char>(c & ~0x20);
      }
      Apply(token, options);
    }
    i = end;
  }
  return options;
}

HandlerOptions HandlerOptionsFromEnvironment() {
  const char* value = std::getenv("$WSOPT");
  if (value == nullptr) value = std::getenv("WSOPT");
  return value != nullptr ? ParseHandlerOptions(value) : HandlerOptions{};
}

}  // namespace dovrin
