// Batch printing: the record parser, then the run of DOVRIN.CTL in two
// passes over the file, one that checks every record up to END and one
// that prints, so that a mistake in the tenth record is found before the
// first file reaches the printer.
#include "batch/control_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "print/print_engine.h"

namespace dovrin {

namespace {

// A parameter's name and the values it takes: a number from lowest to
// highest written with width digits, or one of the letters.
struct ParameterRule {
  std::string_view name;
  std::size_t width;
  int lowest;
  int highest;
  std::string_view letters;
};

constexpr ParameterRule kRules[kControlParameterCount] = {
    {"NC", 1, 1, 2, {}},  {"LPI", 1, 1, 3, {}}, {"CPI", 1, 1, 3, {}},  {"PH", 1, 0, 0, "YN"},
    {"DP", 1, 0, 0, "YN"}, {"HF", 2, 1, 20, {}}, {"DF", 2, 1, 20, {}},
};

constexpr std::string_view kEndWord = "END";

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Capital(a[i]) != Capital(b[i])) return false;
  return true;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// A control character in a file name would cut it short at a NUL or name
// something nobody can type.
bool HasControlCharacter(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The next word from pos on; empty at the end of the text.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// The value as the setting stores it, or false when the rule refuses it.
bool TakeValue(const ParameterRule& rule, std::string_view value, Text<2>& stored) {
  if (value.size() != rule.width) return false;
  if (!rule.letters.empty()) {
    const char letter = Capital(value[0]);
    if (rule.letters.find(letter) == std::string_view::npos) return false;
    stored.Assign(std::string_view(&letter, 1));
    return true;
  }
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < rule.lowest || number > rule.highest) return false;
  stored.Assign(value);
  return true;
}

const ParameterRule* RuleNamed(std::string_view name, std::size_t& index) {
  for (index = 0; index < kControlParameterCount; ++index)
    if (SameIgnoringCase(kRules[index].name, name)) return &kRules[index];
  return nullptr;
}

// The last word of a text, for a line that runs past the record length.
std::string_view LastWord(std::string_view text) {
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  std::size_t start = text.size();
  while (start > 0 && !IsSeparator(text[start - 1])) --start;
  return text.substr(start);
}

// For a record whose line goes on past the record length: the word that
// runs past the cut, as far as the record holds it, or else the first word
// of the rest of the line, which is read into its own buffer; empty when
// that rest is blank. A word that ends at the cut runs past it only when
// the rest goes on without a blank.
std::string_view WordPastTheCut(LineSequentialFile& file, Text<ControlFile::kRecordLength>& rest,
                                std::string_view text) {
  bool first = true;
  bool more = true;
  while (more && file.ReadRecord(rest.c).Ok()) {
    const std::string_view chunk = rest.View().substr(0, file.LastRecordLength());
    if (first && !chunk.empty() && !IsSeparator(chunk[0]) && !IsSeparator(text.back())) return LastWord(text);
    first = false;
    std::size_t pos = 0;
    const std::string_view word = NextWord(chunk, pos);
    if (!word.empty()) return word;
    more = file.LastRecordContinues();
  }
  return {};
}

enum class Pass : uint8_t { kCheck, kPrint };

// Opens DOVRIN.CTL as a PC user names it; false with the message set when
// it cannot be opened.
bool OpenControlFile(ControlFile& control, PrintContext& p) {
  LineSequentialFile& file = control.file;
  file.nameField.Assign(control.name.View());
  const FileStatus status = file.OpenInputIgnoringCase();
  if (status.Ok()) return true;
  if (status.NameNotFound()) p.run.messageLine.Assign(control_message::kNotFound);
  else p.run.messageLine = FileErrorMessage(file.InternalName(), status);
  return false;
}

// How a pass over the control file ended.
enum class PassEnd : uint8_t {
  kEndOfFile,
  kEndRecord,   // END: nothing after it is read
  kStopped,     // an invalid record or a read error: messageLine says which
};

// One pass over the open control file: the check pass stops at the first
// invalid record with its message, or at END; the print pass also applies
// each record's parameters and prints its file.
PassEnd ReadRecords(ControlFile& control, PrintContext& p, Pass pass) {
  LineSequentialFile& file = control.file;
  std::size_t lineNumber = 0;
  bool restOfComment = false;   // the record continues a comment's long line
  for (;;) {
    const FileStatus status = file.ReadRecord(control.record.c);
    if (status.AtEnd()) return PassEnd::kEndOfFile;
    if (!status.Ok()) {
      p.run.messageLine = FileErrorMessage(file.InternalName(), status);
      return PassEnd::kStopped;
    }
    const bool continues = file.LastRecordContinues();
    if (restOfComment) {
      restOfComment = continues;
      continue;
    }
    ++lineNumber;
    const std::string_view text = control.record.View().substr(0, file.LastRecordLength());
    ControlRecord record = ParseControlRecord(text);
    if (continues && record.kind == ControlRecordKind::kComment) restOfComment = true;
    if (continues && record.kind == ControlRecordKind::kPrint) {
      // A line longer than a record holds only if the rest is blank.
      const std::string_view word = WordPastTheCut(file, control.rest, text);
      if (file.Status().SystemError()) {
        p.run.messageLine = FileErrorMessage(file.InternalName(), file.Status());
        return PassEnd::kStopped;
      }
      if (!word.empty()) {
        record.kind = ControlRecordKind::kInvalid;
        record.invalidWord = word;
      }
    }
    switch (record.kind) {
      case ControlRecordKind::kComment:
        break;
      case ControlRecordKind::kEnd:
        return PassEnd::kEndRecord;
      case ControlRecordKind::kInvalid:
        p.run.messageLine = InvalidRecordMessage(lineNumber, record.invalidWord);
        return PassEnd::kStopped;
      case ControlRecordKind::kPrint:
        if (pass == Pass::kPrint) {
          ApplyControlRecord(record, p.config.settings);
          p.run.fileName.Assign(record.fileName.View());
          PrintOneFile(p);
          p.callbacks.AfterFilePrinted();
        }
        break;
    }
  }
}

}  // namespace

ControlRecord ParseControlRecord(std::string_view text) {
  ControlRecord record;
  std::size_t pos = 0;
  const std::string_view name = NextWord(text, pos);
  if (name.empty() || name[0] == '*') return record;
  // An invalid record carries the offending word and nothing else.
  auto invalid = [](std::string_view word) {
    ControlRecord refused;
    refused.kind = ControlRecordKind::kInvalid;
    refused.invalidWord = word;
    return refused;
  };
  if (SameIgnoringCase(name, kEndWord)) {
    record.kind = ControlRecordKind::kEnd;
    return record;
  }
  if (name.size() > Text<30>::size() || HasControlCharacter(name)) return invalid(name);
  record.fileName.Assign(name);
  for (std::string_view word = NextWord(text, pos); !word.empty(); word = NextWord(text, pos)) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return invalid(word);
    std::size_t index = 0;
    const ParameterRule* rule = RuleNamed(word.substr(0, equals), index);
    if (rule == nullptr || !TakeValue(*rule, word.substr(equals + 1), record.values[index]))
      return invalid(word);
  }
  record.kind = ControlRecordKind::kPrint;
  return record;
}

void ApplyControlRecord(const ControlRecord& record, PrintSettings& settings) {
  auto take = [&record](ControlParameter parameter, auto& setting) {
    const Text<2>& value = record.values[parameter];
    if (!value.IsBlank()) setting.Assign(value.Trimmed());
  };
  take(kColumnsParameter, settings.columns);
  take(kLpiParameter, settings.lpiCode);
  take(kCpiParameter, settings.cpiCode);
  take(kHeadingParameter, settings.printHeading);
  take(kDuplexParameter, settings.duplex);
  take(kHeadingFontParameter, settings.headingFont);
  take(kDetailFontParameter, settings.detailFont);
}

Text<80> InvalidRecordMessage(std::size_t lineNumber, std::string_view word) {
  char number[24];
  const int digits = std::snprintf(number, sizeof number, "%zu", lineNumber);
  const std::string_view parts[] = {control_message::kInvalidPrefix,
                                    std::string_view(number, digits < 0 ? 0 : static_cast<std::size_t>(digits)),
                                    ": invalid ", word};
  Text<80> message;
  message.Blank();
  std::size_t at = 0;
  for (std::string_view part : parts) {
    const std::size_t take = std::min(part.size(), Text<80>::size() - at);
    if (take == 0) continue;   // an empty view may hold no address at all
    std::memcpy(message.c + at, part.data(), take);
    at += take;
  }
  return message;
}

bool CheckControlFile(ControlFile& control, PrintContext& p) {
  if (!OpenControlFile(control, p)) return false;
  const PassEnd checked = ReadRecords(control, p, Pass::kCheck);
  control.file.Close();
  return checked != PassEnd::kStopped;
}

ControlFileOutcome RunControlFile(ControlFile& control, PrintContext& p) {
  LineSequentialFile& file = control.file;
  if (!CheckControlFile(control, p)) return ControlFileOutcome::kBackToMainScreen;

  // Opened again under the name found, so the print pass reads the file
  // the check pass read.
  PassEnd printed = PassEnd::kStopped;
  if (file.OpenInput().Ok()) {
    printed = ReadRecords(control, p, Pass::kPrint);
    file.Close();
  } else {
    p.run.messageLine = FileErrorMessage(file.InternalName(), file.Status());
  }
  p.run.fileName.Assign("CTL");
  return printed == PassEnd::kEndRecord ? ControlFileOutcome::kEndOfProgram : ControlFileOutcome::kBackToMainScreen;
}

}  // namespace dovrin
