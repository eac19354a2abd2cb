// The control-file record parser on any record text: the offending word of
// a faulty record lies inside the text, a record to print names a file and
// gives only values the settings take, the message for a faulty record is
// composed whatever the word, and neither the case of the letters nor tabs
// in place of spaces change what a record means.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "batch/control_file.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "control record: %s\n", what);
    std::abort();
  }
}

// The values each parameter takes, as the settings store them.
bool ValidValue(std::size_t parameter, std::string_view v) {
  if (v == "  ") return true;  // not given
  if (parameter == dovrin::kHeadingFontParameter || parameter == dovrin::kDetailFontParameter) {
    if (v[0] < '0' || v[0] > '9' || v[1] < '0' || v[1] > '9') return false;
    const int n = (v[0] - '0') * 10 + (v[1] - '0');
    return n >= 1 && n <= 20;
  }
  static constexpr std::string_view kLetters[] = {"12", "123", "123", "YN", "YN"};
  return v[1] == ' ' && kLetters[parameter].find(v[0]) != std::string_view::npos;
}

std::string Capitals(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool SameMeaning(const dovrin::ControlRecord& a, const dovrin::ControlRecord& b) {
  if (a.kind != b.kind) return false;
  for (std::size_t k = 0; k < dovrin::kControlParameterCount; ++k)
    if (std::memcmp(a.values[k].c, b.values[k].c, sizeof a.values[k].c) != 0) return false;
  return a.invalidWord.size() == b.invalidWord.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  std::memcpy(copy.get(), data, size);
  const std::string_view text(copy.get(), size);
  const dovrin::ControlRecord record = dovrin::ParseControlRecord(text);

  using Kind = dovrin::ControlRecordKind;
  switch (record.kind) {
    case Kind::kInvalid: {
      const std::string_view word = record.invalidWord;
      Check(word.empty() || (word.data() >= text.data() && word.data() + word.size() <= text.data() + text.size()),
            "the offending word is not part of the record");
      const dovrin::Text<80> message = dovrin::ControlRecordMessage(1 + size % 100000, record.fault, word);
      const std::string_view shown = message.View();
      Check(shown.starts_with("DOVRIN.CTL line ") || shown.starts_with("CTL line ") || shown.starts_with("line "),
            "the message does not name the line");
      for (char c : shown)
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in the message");
      // A word of up to 24 characters is in sight whole on the main screen.
      if (record.fault == dovrin::ControlFault::kInvalidWord && word.size() <= 24)
        Check(message.Trimmed().size() <= 55, "the word runs past what the main screen shows");
      break;
    }
    case Kind::kPrint:
      Check(!record.fileName.IsBlank(), "a record to print names no file");
      for (std::size_t k = 0; k < dovrin::kControlParameterCount; ++k)
        Check(ValidValue(k, record.values[k].View()), "a value the settings do not take");
      break;
    case Kind::kComment:
    case Kind::kEnd: break;
    default: Check(false, "a kind of record that does not exist");
  }

  // The file name keeps its case, so only kinds and values are compared.
  const std::string capitals = Capitals(text);
  Check(SameMeaning(dovrin::ParseControlRecord(capitals), record), "capital letters changed the record");
  std::string tabs(text);
  for (char& c : tabs)
    if (c == ' ') c = '\t';
  Check(SameMeaning(dovrin::ParseControlRecord(tabs), record), "tabs for spaces changed the record");
  return 0;
}
