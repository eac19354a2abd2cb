// The escape grammar as a state machine (see pcl_parser.h).
#include "preview/pcl_parser.h"

#include <algorithm>

namespace dovrin::preview {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr double kLowestValue = -32767;
constexpr double kHighestValue = 65535;

bool IsParameterized(std::uint8_t b) { return b >= 33 && b <= 47; }
bool IsTwoCharacter(std::uint8_t b) { return b >= 48 && b <= 126; }
bool IsGroupOrParameter(std::uint8_t b) { return b >= 96 && b <= 126; }
bool IsTerminator(std::uint8_t b) { return b >= 64 && b <= 94; }
char UpperParameter(std::uint8_t b) { return static_cast<char>(b >= 96 ? b - 32 : b); }

// Commands whose value counts the bytes of data that follow them: every
// "W" (raster rows, font headers and characters, alphanumeric IDs ...) and
// transparent print data.
bool CarriesData(const PclCommand& c) { return c.parameter == 'W' || c.Is('&', 'p', 'X'); }

}  // namespace

void PclParser::Feed(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::kText) {
      // Runs of text are the bulk of a stream: pass them without the
      // state dispatch.
      const std::uint8_t b = bytes[i++];
      if (b == kEsc) {
        state_ = State::kEscape;
      } else {
        events_.Text(b);
      }
      continue;
    }
    if (state_ == State::kData) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, bytes.size() - i));
      if (n) events_.Data(command_, bytes.subspan(i, n));
      i += n;
      dataLeft_ -= n;
      if (dataLeft_ == 0) {
        if (dataEndsSequence_) {
          state_ = State::kText;
        } else {
          state_ = State::kValue;
          StartValue();
        }
      }
      continue;
    }
    Step(bytes[i++]);
  }
}

void PclParser::StartValue() {
  whole_ = fraction_ = 0;
  scale_ = 1;
  negative_ = signed_ = point_ = digits_ = false;
}

void PclParser::Step(std::uint8_t b) {
  switch (state_) {
    case State::kEscape:
      if (IsParameterized(b)) {
        command_ = PclCommand{};
        command_.parameterized = static_cast<char>(b);
        state_ = State::kGroup;
      } else if (IsTwoCharacter(b)) {
        state_ = State::kText;
        events_.Escape(b);
      } else if (b == kEsc) {
        events_.Malformed(b);  // ESC ESC: the second one starts afresh
      } else {
        state_ = State::kText;
        events_.Malformed(b);
        events_.Text(b);
      }
      return;
    case State::kGroup:
      state_ = State::kValue;
      StartValue();
      if (IsGroupOrParameter(b)) {
        command_.group = static_cast<char>(b);
        return;
      }
      Step(b);  // no group character: the byte belongs to the value
      return;
    case State::kValue:
      if (b >= '0' && b <= '9') {
        digits_ = true;
        if (point_) {
          if (scale_ < 1e6) {
            scale_ *= 10;
            fraction_ += (b - '0') / scale_;
          }
        } else if (whole_ < 1e9) {
          whole_ = whole_ * 10 + (b - '0');
        }
        return;
      }
      if ((b == '+' || b == '-') && !digits_ && !point_ && !signed_) {
        signed_ = true;
        negative_ = b == '-';
        return;
      }
      if (b == '.' && !point_) {
        point_ = true;
        return;
      }
      if (IsGroupOrParameter(b)) {
        EndParameter(b, false);
        return;
      }
      if (IsTerminator(b)) {
        EndParameter(b, true);
        return;
      }
      events_.Malformed(b);
      if (b == kEsc) {
        state_ = State::kEscape;
      } else {
        state_ = State::kText;
        events_.Text(b);
      }
      return;
    case State::kText:
    case State::kData: return;  // handled in Feed
  }
}

void PclParser::EndParameter(std::uint8_t b, bool final) {
  double number = whole_ + fraction_;
  if (negative_) number = -number;
  command_.value.number = std::clamp(number, kLowestValue, kHighestValue);
  command_.value.relative = signed_;
  command_.parameter = UpperParameter(b);
  events_.Command(command_);
  if (CarriesData(command_) && command_.value.number >= 1) {
    dataLeft_ = static_cast<std::uint64_t>(command_.value.number);
    dataEndsSequence_ = final;
    state_ = State::kData;
    return;
  }
  if (final) {
    state_ = State::kText;
  } else {
    StartValue();
  }
}

}  // namespace dovrin::preview
