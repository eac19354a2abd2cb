// Text in UTF-8: how a text file is read (as bytes, or as UTF-8 turned into
// the one byte per character of the printer's symbol set), the look at its
// start that decides it, and the spelling of names between the screen's
// code page and the file system.
//
// Read as UTF-8, each character becomes one byte right after each read,
// in place in the read buffer (a character is never shorter than its
// byte), so every rule of line reading (tabs, the record length, the
// continuation, the column cut) counts characters, and the quick line
// readers run on the result unchanged. ASCII is left where it is while no
// character has shortened the buffer yet, and moved eight bytes at a time
// after; once the text has shortened by sixteen bytes, 64 bytes are taken
// at a time, their two-byte letters one after the other between blocks of
// ASCII (a 100 MB text with one letter in ten turned in about 50 ms, less
// than the printing of the same text in ASCII takes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/character_bytes.h"

namespace dovrin {

enum class TextMode : uint8_t {
  kAuto,  // UTF-8 when the start of the file says so, else bytes
  kUtf8,
  kBytes,  // every byte as it stands
};

// The mode DOVRIN_TEXT names: "auto", "utf-8" or "bytes" in any case;
// unset or empty is auto. False (and auto) for any other value.
bool ParseTextMode(const char* value, TextMode& mode);

// How much of a file the auto mode looks at.
constexpr std::size_t kTextLookLength = 64 * 1024;

// Whether data[0, n) is valid UTF-8 holding at least one character of more
// than one byte. `goesOn`: the file continues past n, so a character cut
// off at n counts as valid.
bool LooksLikeUtf8(const unsigned char* data, std::size_t n, bool goesOn);

// The character of the valid UTF-8 sequence at p (n bytes there): its
// length, 0 when the bytes at p are no valid sequence, or -1 when they
// are the valid start of one cut off at n.
int DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& c);

// c in UTF-8 into out (4 bytes of room); returns the length.
std::size_t EncodeUtf8(char32_t c, char* out);

// Turns UTF-8 into the bytes of a symbol set, buffer by buffer. A byte
// order mark at the very start is dropped; a character the set lacks
// becomes '?'; the bytes of an invalid sequence pass unchanged; ASCII
// (control bytes included) stays as it is.
class Utf8ToSetBytes {
 public:
  static constexpr std::size_t kMaxCarry = 3;

  void Start(const CharacterToByte& set) {
    set_ = &set;
    carryLength_ = 0;
    atStart_ = true;
  }
  // Turns data[0, n) into set bytes in place and returns their number;
  // the 16 bytes after data[n - 1] are read too (never written).
  // With goesOn, a sequence cut off at n is kept back (Carry) to be put in
  // front of the next data; without, its bytes pass unchanged.
  std::size_t Convert(unsigned char* data, std::size_t n, bool goesOn);
  const unsigned char* Carry() const { return carry_; }
  std::size_t CarryLength() const { return carryLength_; }

 private:
  const CharacterToByte* set_ = nullptr;
  unsigned char carry_[kMaxCarry] = {};
  std::size_t carryLength_ = 0;
  bool atStart_ = true;
};

// The reading side of a text file read as UTF-8, or in the auto mode not
// yet known to be: fills the reader's buffer from the file with set bytes.
class TextDecoder {
 public:
  // Before a file's first read; a new file starts as bytes (Stop).
  // waitForLook: the auto mode's look waits for kTextLookLength bytes (or
  // the end); without it (a FIFO, whose writer may pause) the look takes
  // what the first read gives.
  void Start(TextMode mode, const CharacterToByte& set, bool waitForLook) {
    converter_.Start(set);
    waitForLook_ = waitForLook;
    deciding_ = mode == TextMode::kAuto;
    utf8_ = mode == TextMode::kUtf8;
  }
  void Stop() { deciding_ = utf8_ = false; }
  // Whether the reader must fill its buffer through Fill.
  bool Active() const { return deciding_ || utf8_; }
  // Whether the file is read as UTF-8 (in the auto mode, known once the
  // first Fill has looked).
  bool ReadsUtf8() const { return utf8_; }
  // Fills buffer[0, capacity) from fd (16 bytes more may be read, as
  // Convert does): returns the bytes placed there, 0
  // when the data have ended, -1 on a read error (errno says which). The
  // auto mode's first fill reads kTextLookLength bytes or all there are
  // before it looks (as Start says). `ended` tells that the data ran out in this fill.
  long Fill(int fd, unsigned char* buffer, std::size_t capacity, bool& ended);

 private:
  Utf8ToSetBytes converter_;
  bool deciding_ = false;
  bool utf8_ = false;
  bool waitForLook_ = true;
};

// Names. The screen holds code page 437 characters; in a UTF-8 locale the
// file system's name of what is typed is each character's UTF-8 form, in
// any other locale the bytes as typed.

// The file-system spelling of a name shown in screen characters, cut at
// room bytes (never inside a character); returns its length.
std::size_t SpellNameForFiles(std::string_view screenText, bool utf8Locale, char* out, std::size_t room);

// A file-system name as screen characters: its first `count` characters
// into out[0, count), padded with spaces. In a UTF-8 locale the name is
// read as UTF-8 (a character outside code page 437 or an invalid byte
// shows as '?'), otherwise byte by byte; a control character is '?'.
// Returns the characters the name has in all.
std::size_t ShowNameOnScreen(std::string_view name, bool utf8Locale, char* out, std::size_t count);

// The same in a symbol set's bytes (a character the set lacks is '?'):
// for the page heading.
std::size_t ShowNameInSet(std::string_view name, bool utf8Locale, const CharacterToByte& set, char* out,
                          std::size_t count);

}  // namespace dovrin
