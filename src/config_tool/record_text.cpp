// Field table, text notation, building and checking of the configuration
// record for dovrin-config.
#include "config_tool/record_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/line_input.h"

namespace dovrin::config_tool {

namespace {

// Turns the fixed-width configuration record into named text lines and back, and checks its
// values. One table of fields, made on first use, gives each name its offset, width and allowed
// values; showing, building, changing, checking and the report on a short record all walk that
// table. Text on its way in goes through TakeValue, which decodes it, pads it to the field's width
// and tests it; bytes on their way out go through ShowValue. Building and changing work on a copy
// and touch the caller's record only when no line or assignment was refused. ReadRecordFile
// supplies the record from a file, together with the length its line really had.
constexpr std::size_t kRecordLength = sizeof(ConfigurationRecord);

// Indexed from 0 while the field names count from 1: entry 10, the 6 lines per inch string,
// describes controlString.11. The order must follow the slots of controlStrings. A list with fewer
// than 16 texts would still compile and leave null pointers, which MakeFields would then turn into
// strings.
const char* const kControlStringRoles[16] = {"printer reset (starts every file, ends the run)",
                                             "simplex (duplex N)",
                                             "duplex, portrait",
                                             "duplex, landscape",
                                             "portrait",
                                             "landscape",
                                             "left margin, portrait, one column",
                                             "left margin, portrait, two columns",
                                             "left margin, landscape, one column",
                                             "left margin, landscape, two columns",
                                             "6 lines per inch (lpiCode 1, and the heading line)",
                                             "8 lines per inch (lpiCode 2)",
                                             "12 lines per inch (lpiCode 3)",
                                             "10 characters per inch (cpiCode 1, and the heading line)",
                                             "12 characters per inch (cpiCode 2)",
                                             "16 characters per inch (cpiCode 3)"};

// Two entries for each line spacing, portrait before landscape: index 3 = 2 * 1 + 1 is the second
// spacing, 8 lines per inch, in landscape, shown as pageLength.4.
const char* const kPageLengthRoles[6] = {"6 lines per inch, portrait",  "6 lines per inch, landscape",
                                         "8 lines per inch, portrait",  "8 lines per inch, landscape",
                                         "12 lines per inch, portrait", "12 lines per inch, landscape"};

// Builds the table in the order in which the fields are shown. DescribeShortRecord names a run of
// missing fields by its first and last entry, so a new field belongs at the place its offset gives
// it, not at the end of the list.
std::vector<RecordField> MakeFields() {
  std::vector<RecordField> f;
  auto add = [&f](std::string name, std::size_t offset, std::size_t width, std::string meaning,
                  Allowed allowed = Allowed::kAnything) {
    // The width is given by hand in each call and is not derived from the member, so a member that
    // changes its size needs its number here changed too. Too large a width would let a value
    // overwrite the start of the next field.
    f.push_back({std::move(name), offset, width, std::move(meaning), allowed});
  };
  using R = ConfigurationRecord;
  using S = PrintSettings;
  // These offsets are counted from the start of PrinterProfile and used as offsets into the whole
  // record, which holds only while the profile stands at the record's beginning. The settings and
  // fonts below add their own place in the record.
  add("profileId", offsetof(PrinterProfile, profileId), 6, "Record identifier, never tested");
  add("printerName", offsetof(PrinterProfile, printerName), 33,
      "Printer name, shown on the main screen once the output is open");
  // Slots are 10 bytes apart, so controlString.3 (i = 2) starts 20 bytes after the first one.
  for (int i = 0; i < 16; ++i)
    add("controlString." + std::to_string(i + 1), offsetof(PrinterProfile, controlStrings) + 10 * i, 10,
        kControlStringRoles[i]);
  for (int i = 0; i < 6; ++i)
    add("pageLength." + std::to_string(i + 1), offsetof(PrinterProfile, pageLengthTable) + 3 * i, 3,
        kPageLengthRoles[i], Allowed::kPageLength);
  const std::size_t s = offsetof(R, settings);
  add("columns", s + offsetof(S, columns), 1, "Text columns per page", Allowed::kOneOrTwo);
  add("printHeading", s + offsetof(S, printHeading), 1, "Heading line (date, page, file name) on each page",
      Allowed::kYesNo);
  add("duplex", s + offsetof(S, duplex), 1, "Both sides of the sheet", Allowed::kYesNo);
  add("headingFont", s + offsetof(S, headingFont), 2, "Font table entry of the heading line", Allowed::kFontNumber);
  add("detailFont", s + offsetof(S, detailFont), 2, "Font table entry of the text", Allowed::kFontNumber);
  // Code 4 passes the check although it selects no spacing, as the meaning tells the user; cpiCode
  // is treated the same way.
  add("lpiCode", s + offsetof(S, lpiCode), 1, "Lines per inch: 1 = 6, 2 = 8, 3 = 12 (4 selects no spacing)",
      Allowed::kOneToFour);
  add("cpiCode", s + offsetof(S, cpiCode), 1, "Characters per inch: 1 = 10, 2 = 12, 3 = 16 (4 selects no pitch)",
      Allowed::kOneToFour);
  add("output", s + offsetof(S, output), 1, "Destination: D = the disk file, P = the printer port",
      Allowed::kDiskOrPrinter);
  // Left at kAnything because each character has a meaning here: P is portrait and the rest are
  // landscape, so there is nothing to refuse.
  add("orientation", s + offsetof(S, orientation), 1, "Orientation: P portrait, any other character landscape");
  add("diskFileName", s + offsetof(S, diskFileName), 12, "Disk file written when output is D");
  add("columnDivider", s + offsetof(S, columnDivider), 1, "Character between the two columns of a page");
  add("blankFileName", s + offsetof(S, blankFileName), 1, "Empty the file name whenever the main screen comes back",
      Allowed::kYesNo);
  add("stopBeforePrint", s + offsetof(S, stopBeforePrint), 1, "Main screen before each file marked in the directory",
      Allowed::kYesNo);
  add("printerPort", s + offsetof(S, printerPort), 4, "Printer port used when output is P (PRN, LPT1, COM1, ...)");
  add("reserved", offsetof(R, reserved), 33, "Unused; spaces");
  for (int i = 0; i < 20; ++i) {
    // An entry is a description followed in the table by its selection string; font 3 (i = 2)
    // starts two whole entries after the beginning of the font table.
    const std::size_t entry = offsetof(R, fonts) + sizeof(FontEntry) * i;
    const std::string n = std::to_string(i + 1);
    add("font." + n + ".description", entry + offsetof(FontEntry, description), 36,
        "Font " + n + ": description shown on the font screen");
    add("font." + n + ".selection", entry + offsetof(FontEntry, selection), 36,
        "Font " + n + ": the string that selects it");
  }
  return f;
}

// Which line starts a section in the shown text.
const char* SectionBefore(const std::string& name) {
  // The names are compared as text with those MakeFields gives. Renaming a field there without
  // changing it here makes its section heading vanish from the shown text, with no error.
  if (name == "profileId") return "Printer profile";
  if (name == "controlString.1") return "Control strings: each is sent up to its first space";
  if (name == "pageLength.1") return "Page lengths: text lines per page, three digits";
  if (name == "columns") return "Print settings";
  if (name == "reserved") return "Reserved";
  if (name == "font.1.description") return "Font table: twenty fonts; a selection string is sent up to its first space";
  return nullptr;
}

std::string Plural(std::size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

// Takes either case, so {1b} and {1B} are the same byte. The -1 for other characters lets
// DecodeValue test both digits before it computes with them.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Bytes the file reader never leaves in a record: a line feed ends it,
// carriage returns are dropped, a tab is expanded and Ctrl-Z ends the file.
bool ReaderDrops(unsigned char b) { return b == '\n' || b == '\r' || b == '\t' || b == 0x1a; }

// Reads the notation ShowValue writes. The result is in bytes, not typed characters, which is what
// the width check in TakeValue needs. On failure bytes holds what was decoded up to the fault and
// must not be used. A closing brace on its own is an ordinary character, as is a backslash, which
// passes through unchanged.
bool DecodeValue(std::string_view shown, std::string& bytes, std::string& error) {
  bytes.clear();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(shown[i]);
    if (ch == '{') {
      // The doubled brace is tested first, since otherwise the second brace would be taken for a
      // bad hexadecimal digit.
      if (i + 1 < shown.size() && shown[i + 1] == '{') {
        bytes += '{';
        ++i;
        continue;
      }
      // Each position is compared with the size before it is read, so a value that breaks off,
      // such as {1 or {1B, ends in the error below and not in a read past its end.
      const int high = i + 1 < shown.size() ? HexDigit(shown[i + 1]) : -1;
      const int low = i + 2 < shown.size() ? HexDigit(shown[i + 2]) : -1;
      if (high < 0 || low < 0 || i + 3 >= shown.size() || shown[i + 3] != '}') {
        error = "a { starts {{ (a brace) or {XX} (a byte in two hexadecimal digits)";
        return false;
      }
      // For {1B} high is 1 and low is 11, giving 1 * 16 + 11 = 27, the ESC byte.
      const unsigned char b = static_cast<unsigned char>(high * 16 + low);
      // Such a byte would be written to the file but not come back when the line is read: a {0A},
      // for one, would end the record early and cut off the fields after it.
      if (ReaderDrops(b)) {
        char code[8];
        std::snprintf(code, sizeof code, "{%02X}", b);
        error = std::string(code) + " cannot stand in a record: the program's reader ends, drops or expands it";
        return false;
      }
      bytes += static_cast<char>(b);
      // Skips the two digits and the closing brace; the loop's own step then passes the opening
      // one.
      i += 3;
      continue;
    }
    if (ch < 0x20 || ch >= 0x7f) {
      error = "a control character or a byte above 127 is written {XX}";
      return false;
    }
    bytes += static_cast<char>(ch);
  }
  return true;
}

// Strips spaces and tabs only. A carriage return stays, which is why BuildRecord removes the one
// of a CRLF line end itself.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

// The table is made once, at the first call, and lives until the program ends, so references to
// its entries and indexes into it stay valid.
const std::vector<RecordField>& RecordFields() {
  static const std::vector<RecordField> fields = MakeFields();
  return fields;
}

// The wording of the rules IsAllowed applies; the two must be changed together, or the messages
// would promise values that are refused. The empty text for kAnything is not shown, as callers
// leave that case out or never refuse it.
std::string AllowedValues(Allowed allowed) {
  switch (allowed) {
    case Allowed::kAnything: return "";
    case Allowed::kYesNo: return "Y or N";
    case Allowed::kOneOrTwo: return "1 or 2";
    case Allowed::kOneToFour: return "1, 2, 3 or 4";
    case Allowed::kFontNumber: return "01 to 20";
    case Allowed::kDiskOrPrinter: return "D or P";
    case Allowed::kPageLength: return "002 to 130";
  }
  return "";
}

// Expects the field at its full width, padding included. Letters count in capitals only, so "y" is
// refused, and a number needs its leading zeros: "05" is a font number, "5 " is not.
bool IsAllowed(Allowed allowed, std::string_view v) {
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  switch (allowed) {
    case Allowed::kAnything: return true;
    case Allowed::kYesNo: return v == "Y" || v == "N";
    case Allowed::kOneOrTwo: return v == "1" || v == "2";
    case Allowed::kOneToFour: return v.size() == 1 && v[0] >= '1' && v[0] <= '4';
    case Allowed::kFontNumber: {
      if (v.size() != 2 || !digit(v[0]) || !digit(v[1])) return false;
      // "20" gives 2 * 10 + 0 = 20 and passes; "00" and "21" are two digits as well but fall
      // outside the range.
      const int n = (v[0] - '0') * 10 + (v[1] - '0');
      return n >= 1 && n <= 20;
    }
    case Allowed::kDiskOrPrinter: return v == "D" || v == "P";
    case Allowed::kPageLength: {
      if (v.size() != 3 || !digit(v[0]) || !digit(v[1]) || !digit(v[2])) return false;
      const int n = (v[0] - '0') * 100 + (v[1] - '0') * 10 + (v[2] - '0');
      return n >= 2 && n <= 130;
    }
  }
  return false;
}

// Drops the padding at the end, which TakeValue puts back, so a value survives being shown and
// built again. Leading spaces are kept. A double quote is written as it is, because BuildRecord
// takes the last quote of the line as the closing one. A blank field gives an empty text.
std::string ShowValue(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  std::string shown;
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '{') {
      shown += "{{";
    } else if (b >= 0x20 && b < 0x7f) {
      shown += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "{%02X}", b);
      shown += code;
    }
  }
  return shown;
}

std::string ShowRecord(const ConfigurationRecord& record) {
  std::string out =
      "# DOVRIN configuration record: the first line of the configuration file,\n"
      "# 1720 characters. One field per line: name = \"value\", the value between the\n"
      "# first and the last double quote of its line; a shorter value is padded\n"
      "# with spaces. \\ is ESC, as in the file. {XX} is the byte of hexadecimal\n"
      "# value XX (an ESC held as itself, another control character, a byte above\n"
      "# 127) and {{ a brace. Lines beginning with # are comments.\n"
      "# \"dovrin-config build\" turns these lines back into the record.\n";
  const std::string_view bytes(record.Bytes(), kRecordLength);
  for (const RecordField& f : RecordFields()) {
    if (const char* section = SectionBefore(f.name)) out += std::string("\n# --- ") + section + "\n";
    std::string where = "Offset " + std::to_string(f.offset) + ", " + Plural(f.width);
    if (f.allowed != Allowed::kAnything) where += "; allowed: " + AllowedValues(f.allowed);
    // One comment line where it fits in 80 columns, else the meaning and
    // the place on lines of their own.
    const std::string oneLine = "# " + f.meaning + ". " + where;
    // The length is measured with the leading "# " but without the line end, so a comment of
    // exactly 80 characters still stays on one line.
    out += oneLine.size() <= 80 ? oneLine + "\n" : "# " + f.meaning + ".\n# " + where + "\n";
    out += f.name + " = \"" + ShowValue(bytes.substr(f.offset, f.width)) + "\"\n";
  }
  return out;
}

// The one way a typed value gets into a record, used by BuildRecord and SetFields alike. On
// success bytes is exactly f.width long; on failure problem names the field and bytes is not to be
// used.
bool TakeValue(const RecordField& f, std::string_view shown, std::string& bytes, std::string& problem) {
  std::string reason;
  if (!DecodeValue(shown, bytes, reason)) {
    problem = f.name + ": " + reason;
    return false;
  }
  // Compares decoded bytes: {1B}E is typed with five characters but takes two places in the field.
  if (bytes.size() > f.width) {
    problem = f.name + " holds at most " + Plural(f.width) + ", the value has " + std::to_string(bytes.size());
    return false;
  }
  // Padding comes before the test because IsAllowed judges the stored form. A page length typed as
  // 66 becomes "66 " and is refused, while 066 passes. An empty value turns into spaces, which
  // only the fields without a rule accept.
  bytes.resize(f.width, ' ');
  if (!IsAllowed(f.allowed, bytes)) {
    problem = f.name + " is \"" + ShowValue(bytes) + "\"; allowed: " + AllowedValues(f.allowed);
    return false;
  }
  return true;
}

// Collects the faults of all lines instead of stopping at the first, so one run shows the user
// everything to correct. Fields may come in any order, but each must be given exactly once.
bool BuildRecord(std::string_view text, ConfigurationRecord& record, std::vector<std::string>& errors) {
  const std::vector<RecordField>& fields = RecordFields();
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < fields.size(); ++i) index[fields[i].name] = i;
  // The line on which each field was first given. Lines are counted from 1, so 0 can mean "not
  // yet".
  std::vector<int> givenOn(fields.size(), 0);
  std::string built(kRecordLength, ' ');
  // The caller's list may already hold messages; only those added from here on decide whether the
  // build failed.
  const std::size_t firstError = errors.size();

  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line feed; then everything left is removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string at = "line " + std::to_string(number) + ": ";
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;

    // The first = and the first quote are the ones that count, so a value may itself contain =
    // signs. A quote in front of the = means the line does not begin with a name.
    const std::size_t equals = line.find('=');
    const std::size_t open = line.find('"');
    if (equals == std::string_view::npos || open == std::string_view::npos || open < equals) {
      errors.push_back(at + "expected name = \"value\"");
      continue;
    }
    const std::string name = Trim(line.substr(0, equals));
    if (!Trim(line.substr(equals + 1, open - equals - 1)).empty()) {
      errors.push_back(at + "the value must start with a double quote after the =");
      continue;
    }
    // Searching from the end lets a value hold quotes: "a"b" gives a"b. With a single quote on the
    // line both searches find the same one, which is the unclosed case.
    const std::size_t close = line.rfind('"');
    if (close == open) {
      errors.push_back(at + "the value has no closing double quote");
      continue;
    }
    if (!Trim(line.substr(close + 1)).empty()) {
      errors.push_back(at + "text after the closing double quote");
      continue;
    }
    const auto found = index.find(name);
    if (found == index.end()) {
      errors.push_back(at + "no field is named \"" + name + "\"");
      continue;
    }
    const RecordField& f = fields[found->second];
    if (givenOn[found->second] != 0) {
      errors.push_back(at + f.name + " is given again (first on line " + std::to_string(givenOn[found->second]) + ")");
      continue;
    }
    // The field is given even when its value is refused: that line's
    // message says what is wrong, "missing" would only mislead.
    givenOn[found->second] = number;
    std::string bytes, problem;
    if (!TakeValue(f, line.substr(open + 1, close - open - 1), bytes, problem)) {
      errors.push_back(at + problem);
      continue;
    }
    // Replaces exactly as many bytes as it removes, since TakeValue has padded the value to the
    // width. A shorter one would shift the fields behind it.
    built.replace(f.offset, f.width, bytes);
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (givenOn[i] == 0) errors.push_back(fields[i].name + " is missing");
  if (errors.size() != firstError) return false;
  std::memcpy(record.Bytes(), built.data(), kRecordLength);
  return true;
}

// Changes the named fields and leaves the others as they were. If one assignment is refused, none
// takes effect. Values already in the record are not checked here, so a single field can be set in
// a record that holds other unacceptable values.
bool SetFields(const std::vector<std::string>& assignments, ConfigurationRecord& record,
               std::vector<std::string>& errors) {
  const std::vector<RecordField>& fields = RecordFields();
  std::string changed(record.Bytes(), kRecordLength);
  std::vector<bool> given(fields.size(), false);
  const std::size_t firstError = errors.size();
  for (const std::string& word : assignments) {
    // Splits at the first =, so the value may contain more of them. Unlike in BuildRecord, the
    // name is not trimmed and the value needs no quotes; a quote typed here becomes part of the
    // value.
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      errors.push_back(word + ": expected NAME=VALUE");
      continue;
    }
    const std::string name = word.substr(0, equals);
    std::size_t i = 0;
    while (i < fields.size() && fields[i].name != name) ++i;
    if (i == fields.size()) {
      errors.push_back(word + ": no field is named \"" + name + "\"");
      continue;
    }
    if (given[i]) {
      errors.push_back(word + ": " + name + " is given again");
      continue;
    }
    // Marked before the value is looked at, so a second assignment to the field is refused even
    // when the first one was faulty.
    given[i] = true;
    std::string bytes, problem;
    if (!TakeValue(fields[i], std::string_view(word).substr(equals + 1), bytes, problem)) {
      errors.push_back(word + ": " + problem);
      continue;
    }
    changed.replace(fields[i].offset, fields[i].width, bytes);
  }
  if (errors.size() != firstError) return false;
  std::memcpy(record.Bytes(), changed.data(), kRecordLength);
  return true;
}

// Tells which fields a line of the given length cuts or lacks; a full record gives an empty list.
// With length 12, a field at offset 10 of width 5 is cut after 12 - 10 = 2 characters. A field
// starting exactly at the length counts as missing, not as cut, so no field is reported both ways.
std::vector<std::string> DescribeShortRecord(std::size_t length) {
  std::vector<std::string> lines;
  if (length >= kRecordLength) return lines;
  lines.push_back("the record is " + std::to_string(length) + " of " + std::to_string(kRecordLength) +
                  " characters; the program reads the rest as spaces");
  const std::vector<RecordField>& fields = RecordFields();
  std::size_t first = fields.size(), count = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RecordField& f = fields[i];
    if (f.offset < length && length < f.offset + f.width)
      lines.push_back(f.name + " is cut after " + std::to_string(length - f.offset) + " of its " + Plural(f.width));
    if (f.offset >= length) {
      if (first == fields.size()) first = i;
      ++count;
    }
  }
  if (count == 1) lines.push_back("missing: " + fields[first].name);
  if (count > 1)
    lines.push_back("missing: " + fields[first].name + " to " + fields.back().name + " (" + std::to_string(count) +
                    " fields)");
  return lines;
}

std::string StatusWords(int error) {
  const StatusText status(FileStatus::FromErrno(error));
  // The status holds the error number up to 255; a larger one is not named.
  if (error <= 0 || error >= 255) return std::string("file status ") + status.c;
  return std::string("file status ") + status.c + " (" + std::strerror(error) + ")";
}

// Looks at the stored bytes, padding included. Spaces that fill up a short record therefore show
// up here as a finding, with the value "", for each restricted field they cover.
std::vector<std::string> CheckRecord(const ConfigurationRecord& record) {
  std::vector<std::string> findings;
  const std::string_view bytes(record.Bytes(), kRecordLength);
  for (const RecordField& f : RecordFields()) {
    if (f.allowed == Allowed::kAnything) continue;
    std::string_view value = bytes.substr(f.offset, f.width);
    if (IsAllowed(f.allowed, value)) continue;
    findings.push_back(f.name + " (offset " + std::to_string(f.offset) + ") is \"" + ShowValue(value) +
                       "\"; allowed: " + AllowedValues(f.allowed));
  }
  return findings;
}

// An empty file is a success with file.empty set and a record of spaces, so callers must test that
// flag before using the record. False comes with a message in error.
bool ReadRecordFile(const std::string& path, RecordFile& file, std::string& error) {
  // The program's own reader takes a name of at most 52 characters; opened
  // here and handed over by descriptor, a path of any length is read by
  // exactly the rules the program applies. Opened without waiting: a FIFO
  // nobody writes to would hold the opening for ever; the program refuses
  // it as a configuration file, and so does the reader below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = path + ": cannot be opened: " + StatusWords(errno);
    return false;
  }
  LineInput reader("XELCNF", kRecordLength);
  // The short /dev/fd name stands for the descriptor opened above, which must therefore stay open
  // until the reader has opened it.
  reader.nameField.Assign("/dev/fd/" + std::to_string(fd));
  FileStatus status = reader.OpenOrdinaryInput();
  char line[kRecordLength];
  if (status.Ok()) status = reader.ReadRecord(line);
  const std::size_t length = reader.LastRecordLength();
  reader.Close();
  ::close(fd);
  // Clears what an earlier read may have left in the caller's object, so a read that fails below
  // does not leave an old record behind.
  file = RecordFile{};
  if (status.AtEnd()) {
    file.empty = true;
    std::memset(file.record.Bytes(), ' ', kRecordLength);
    return true;
  }
  if (!status.Ok()) {
    // The system's error number sits in a single char. Without the cast, one above 127 could come
    // out negative where char is signed, and StatusWords would leave out its description.
    error = path + ": cannot be read: " +
            (status.SystemError() ? StatusWords(static_cast<unsigned char>(status.code[1]))
                                  : "file status " + std::string(StatusText(status).c));
    return false;
  }
  // The line buffer is not initialised, so it is copied only here, after both the end of file and
  // a failed read have been ruled out.
  std::memcpy(file.record.Bytes(), line, kRecordLength);
  file.length = std::min(length, kRecordLength);
  return true;
}

}  // namespace dovrin::config_tool
