// The printer-language reader: a small state machine fed the bytes of a
// printer stream, in pieces of any size, that hands out what they mean one
// event at a time: a text byte, a two-character escape, a parameterized
// command (one per parameter of a combined sequence) and the binary data a
// command carries. It knows the escape grammar only, never what a command
// does, does no I/O and keeps no more than the sequence being read, so any
// byte string can be fed to it.
//
// Grammar: ESC, then either one character 48-126 (a two-character escape)
// or a parameterized character 33-47, an optional group character 96-126
// and value fields, each ended by a parameter character: lower case 96-126
// when more follow, upper case 64-94 at the end. A value field is digits
// with an optional leading sign and decimal point; an empty field is 0, a
// sign marks the value as relative. A byte that fits nowhere ends the
// sequence as malformed and is then read as ordinary input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace dovrin::preview {

struct PclValue {
  double number = 0;      // clamped to the range a value field may hold
  bool relative = false;  // written with a sign
};

struct PclCommand {
  char parameterized = 0;  // '&', '(', '*' ...
  char group = 0;          // 'l', 's' ...; 0 when the sequence has none
  char parameter = 0;      // upper case, whether combined or final
  PclValue value;
  bool Is(char p, char g, char param) const { return parameterized == p && group == g && parameter == param; }
};

class PclEvents {
 public:
  virtual ~PclEvents() = default;
  virtual void Text(std::uint8_t byte) = 0;
  virtual void Escape(std::uint8_t command) = 0;  // the byte after ESC
  virtual void Command(const PclCommand& command) = 0;
  // Binary data following `command`, possibly in several pieces.
  virtual void Data(const PclCommand& command, std::span<const std::uint8_t> bytes) = 0;
  // A sequence that broke the grammar; `byte` is the one that broke it.
  virtual void Malformed(std::uint8_t byte) = 0;
};

class PclParser {
 public:
  explicit PclParser(PclEvents& events) : events_(events) {}

  void Feed(std::span<const std::uint8_t> bytes);
  // True when the stream ended between sequences; false when it ended
  // inside an escape sequence or inside a command's data.
  bool AtRest() const { return state_ == State::kText; }

 private:
  enum class State { kText, kEscape, kGroup, kValue, kData };

  void Step(std::uint8_t byte);
  void StartValue();
  void EndParameter(std::uint8_t byte, bool final);

  PclEvents& events_;
  State state_ = State::kText;
  PclCommand command_;
  // The value field being read.
  double whole_ = 0;
  double fraction_ = 0;
  double scale_ = 1;
  bool negative_ = false;
  bool signed_ = false;
  bool point_ = false;
  bool digits_ = false;
  // Binary data still to pass on, and where to go after it.
  std::uint64_t dataLeft_ = 0;
  bool dataEndsSequence_ = false;
};

}  // namespace dovrin::preview
