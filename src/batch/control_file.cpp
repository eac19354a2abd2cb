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
    {"NC", 1, 1, 2, {}},   {"LPI", 1, 1, 3, {}}, {"CPI", 1, 1, 3, {}}, {"PH", 1, 0, 0, "YN"},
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

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!IsSeparator(c)) return false;
  return true;
}

// What a line holds past the record length.
enum class RestOfLine : uint8_t {
  kBlank,    // nothing but blanks (or a read error: the file's status says)
  kComment,  // its first character after blanks is "*"
  kText,     // anything else
};

// Reads the rest of a line longer than a record, to its end, into rest one
// record at a time, and says what it holds.
RestOfLine ReadRestOfLine(LineInput& file, Text<ControlFile::kRecordLength>& rest) {
  RestOfLine kind = RestOfLine::kBlank;
  bool more = true;
  while (more && file.ReadRecord(rest.c).Ok()) {
    const std::string_view chunk = rest.View().substr(0, file.LastRecordLength());
    if (kind == RestOfLine::kBlank && !IsBlank(chunk)) {
      std::size_t pos = 0;
      kind = NextWord(chunk, pos)[0] == '*' ? RestOfLine::kComment : RestOfLine::kText;
    }
    more = file.LastRecordContinues();
  }
  return kind;
}

// A first word that names a parameter of the table and has its "=".
bool HasTheFormOfAParameter(std::string_view word) {
  const std::size_t equals = word.find('=');
  std::size_t index = 0;
  return equals != std::string_view::npos && RuleNamed(word.substr(0, equals), index) != nullptr;
}

enum class Pass : uint8_t { kCheck, kPrint };

// Opens DOVRIN.CTL as a PC user names it; false with the message set when
// it cannot be opened.
bool OpenControlFile(ControlFile& control, PrintContext& p) {
  LineInput& file = control.file;
  file.nameField.Assign(control.name.View());
  // It is read twice, so only an ordinary file will do: a FIFO would give
  // all it has to the check and nothing to the printing (9/029).
  const FileStatus status = file.OpenOrdinaryInputIgnoringCase();
  if (status.Ok()) return true;
  if (status.NameNotFound()) p.run.messageLine.Assign(control_message::kNotFound);
  else p.run.messageLine = FileErrorMessage(file.InternalName(), status);
  return false;
}

// How a pass over the control file ended.
enum class PassEnd : uint8_t {
  kEndOfFile,
  kEndRecord,  // END: nothing after it is read
  kStopped,    // an invalid record, a read error or the user stopped a file: messageLine says which
};

// One pass over the open control file: the check pass stops at the first
// invalid record with its message, or at END; the print pass also applies
// each record's parameters and prints its file.
PassEnd ReadRecords(ControlFile& control, PrintContext& p, Pass pass) {
  LineInput& file = control.file;
  std::size_t lineNumber = 0;
  for (;;) {
    const FileStatus status = file.ReadRecord(control.record.c);
    if (status.AtEnd()) return PassEnd::kEndOfFile;
    if (!status.Ok()) {
      p.run.messageLine = FileErrorMessage(file.InternalName(), status);
      return PassEnd::kStopped;
    }
    ++lineNumber;
    const std::string_view text = control.record.View().substr(0, file.LastRecordLength());
    ControlRecord record = ParseControlRecord(text);
    if (file.LastRecordContinues()) {
      // The line goes on past the record length: only a comment (blank
      // throughout, or beginning with "*") may, and END.
      const bool blank = IsBlank(text);
      const RestOfLine rest = ReadRestOfLine(file, control.rest);
      if (file.Status().SystemError()) {
        p.run.messageLine = FileErrorMessage(file.InternalName(), file.Status());
        return PassEnd::kStopped;
      }
      const bool comment = blank ? rest != RestOfLine::kText : record.kind == ControlRecordKind::kComment;
      if (!comment && record.kind != ControlRecordKind::kEnd && (blank || rest != RestOfLine::kBlank)) {
        record.kind = ControlRecordKind::kInvalid;
        record.fault = ControlFault::kTooLong;
        record.invalidWord = {};
      }
    }
    switch (record.kind) {
      case ControlRecordKind::kComment: break;
      case ControlRecordKind::kEnd: return PassEnd::kEndRecord;
      case ControlRecordKind::kInvalid:
        p.run.messageLine = ControlRecordMessage(lineNumber, record.fault, record.invalidWord);
        return PassEnd::kStopped;
      case ControlRecordKind::kPrint:
        if (pass == Pass::kPrint) {
          ApplyControlRecord(record, p.config.settings);
          p.run.fileName.Assign(record.fileName.View());
          PrintOneFile(p);
          p.callbacks.AfterFilePrinted();
          // Stopped by the user: the rest of the control file is not printed.
          if (p.engine.fileStopped) return PassEnd::kStopped;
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
  // A parameter where the name should be: the name is missing or comes
  // after it.
  if (HasTheFormOfAParameter(name)) return invalid(name);
  if (HasControlCharacter(name)) {
    ControlRecord refused = invalid(name);
    refused.fault = ControlFault::kInvalidCharacter;
    return refused;
  }
  if (name.size() > Text<30>::size()) return invalid(name);
  record.fileName.Assign(name);
  for (std::string_view word = NextWord(text, pos); !word.empty(); word = NextWord(text, pos)) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return invalid(word);
    std::size_t index = 0;
    const ParameterRule* rule = RuleNamed(word.substr(0, equals), index);
    if (rule == nullptr || !TakeValue(*rule, word.substr(equals + 1), record.values[index])) return invalid(word);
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

Text<80> ControlRecordMessage(std::size_t lineNumber, ControlFault fault, std::string_view word) {
  // The word as it can be shown: a control character would vanish or
  // break the line.
  char shown[ControlFile::kRecordLength];
  const std::size_t wordLength = std::min(word.size(), sizeof shown);
  for (std::size_t i = 0; i < wordLength; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    shown[i] = c < 0x20 || c == 0x7F ? '?' : word[i];
  }
  const std::string_view what = fault == ControlFault::kTooLong            ? "longer than 200 characters"
                                : fault == ControlFault::kInvalidCharacter ? "invalid character in "
                                                                           : "invalid ";
  const std::string_view shownWord =
      fault == ControlFault::kTooLong ? std::string_view() : std::string_view(shown, wordLength);

  char number[24];
  const int digits = std::snprintf(number, sizeof number, "%zu", lineNumber);
  const std::string_view numberText(number, digits < 0 ? 0 : static_cast<std::size_t>(digits));
  // The longest text before the word with which the whole message is in
  // sight, or else the shortest.
  constexpr std::string_view kPrefixes[] = {control_message::kInvalidPrefix, "CTL line ", "line "};
  std::string_view prefix;
  for (std::string_view candidate : kPrefixes) {
    prefix = candidate;
    if (prefix.size() + numberText.size() + 2 + what.size() + shownWord.size() <= ControlFile::kMessageShown) break;
  }
  const std::string_view parts[] = {prefix, numberText, ": ", what, shownWord};
  Text<80> message;
  message.Blank();
  std::size_t at = 0;
  for (std::string_view part : parts) {
    const std::size_t take = std::min(part.size(), Text<80>::size() - at);
    if (take == 0) continue;  // an empty view may hold no address at all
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

bool NamesTheControlFile(std::string_view fileName) { return SameIgnoringCase(fileName, "CTL"); }

ControlFileOutcome RunControlFile(ControlFile& control, PrintContext& p) {
  LineInput& file = control.file;
  if (!CheckControlFile(control, p)) return ControlFileOutcome::kBackToMainScreen;

  // Opened again under the name found (or its alias again), so the print
  // pass reads the file the check pass read.
  PassEnd printed = PassEnd::kStopped;
  if (file.OpenOrdinaryInputIgnoringCase().Ok()) {
    printed = ReadRecords(control, p, Pass::kPrint);
    file.Close();
  } else {
    p.run.messageLine = FileErrorMessage(file.InternalName(), file.Status());
  }
  p.run.fileName.Assign("CTL");
  return printed == PassEnd::kEndRecord ? ControlFileOutcome::kEndOfProgram : ControlFileOutcome::kBackToMainScreen;
}

}  // namespace dovrin
