// dovrin-config's text form of the configuration record: show then build
// gives the record back byte for byte, build and set refuse malformed lines
// and every value check refuses, by line or by assignment, check names each
// value the screens would not accept and what a short record lacks.
#include "config_tool/record_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "../support/temp_directory.h"

namespace dovrin::config_tool {
namespace {

const std::string kSample = std::string(DOVRIN_EXAMPLES) + "/XELCFG.CFG";

std::string Bytes(const ConfigurationRecord& r) { return std::string(r.Bytes(), sizeof r); }

// Hands each caller its own copy, so tests may change it freely. The length check makes sure the
// sample fills the record, so that no padding hides a short file.
ConfigurationRecord SampleRecord() {
  RecordFile file;
  std::string error;
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns a record.
  EXPECT_TRUE(ReadRecordFile(kSample, file, error)) << error;
  EXPECT_EQ(file.length, 1720u);
  return file.record;
}

const RecordField& Field(const std::string& name) {
  for (const RecordField& f : RecordFields())
    if (f.name == name) return f;
  // An unknown name marks the test as failed but still returns a field, so the caller has
  // something valid to refer to and the run goes on.
  ADD_FAILURE() << "no field " << name;
  return RecordFields().front();
}

// Writes straight into the bytes without any check, so tests can plant values that BuildRecord and
// SetFields refuse. The value is padded with spaces or cut to the field's width; an empty value
// gives a blank field.
void Put(ConfigurationRecord& r, const std::string& name, const std::string& value) {
  const RecordField& f = Field(name);
  std::string padded = value;
  padded.resize(f.width, ' ');
  std::memcpy(r.Bytes() + f.offset, padded.data(), f.width);
}

TEST(RecordFields, CoverTheRecordOnceInOrderWhereTheRecordHoldsThem) {
  std::size_t next = 0;
  for (const RecordField& f : RecordFields()) {
    // Each field must start where the one before it ended, which rules out gaps, overlaps and a
    // wrong order. Together with the final comparison against the record's size, every byte
    // belongs to exactly one field.
    EXPECT_EQ(f.offset, next) << f.name;
    next = f.offset + f.width;
  }
  EXPECT_EQ(next, sizeof(ConfigurationRecord));
  // Fixed positions catch a shift that the chain above would accept, such as one field grown and
  // another shrunk by the same amount. The last field starts at 1684 and its 36 characters end at
  // 1720.
  EXPECT_EQ(Field("lpiCode").offset, 224u);
  EXPECT_EQ(Field("printerPort").offset, 243u);
  EXPECT_EQ(Field("font.20.selection").offset, 1684u);
}

TEST(RoundTrip, TheSampleComesBackAsTheFileHoldsIt) {
  const ConfigurationRecord sample = SampleRecord();
  std::ifstream in(kSample, std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(Bytes(sample), file.str().substr(0, 1720));

  const std::string shown = ShowRecord(sample);
  EXPECT_NE(shown.find("controlString.1 = \"\\E\""), std::string::npos) << "ESC shows as a backslash";
  EXPECT_NE(shown.find("font.20.selection = \"\\(12U\\(s0p10.00h12.0v0s3b3T\""), std::string::npos);
  ConfigurationRecord built;
  // The target is filled with x first, so a field that BuildRecord failed to write would differ
  // from the sample.
  std::memset(built.Bytes(), 'x', sizeof built);
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildRecord(shown, built, errors)) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(Bytes(built), Bytes(sample));
}

// Every byte the file reader can leave in a record: all but line feed,
// carriage return, tab and Ctrl-Z. Spaces, quotes, braces and backslashes
// come often, since they are what the notation has to get right.
char RandomByte(std::mt19937& random) {
  // The space is listed twice to come up twice as often. The array is a list of characters and not
  // a string literal, so its size is 10 and the final NUL is one of the bytes to draw.
  static const char kTricky[] = {' ', ' ', '"', '{', '}', '\\', '\x1b', '#', '=', '\0'};
  if (random() % 3 == 0) return kTricky[random() % sizeof kTricky];
  // Draws again until the byte is one a record can hold. The four refused here have a meaning to
  // the file reader, so they would not come back from a written file.
  for (;;) {
    const unsigned char b = static_cast<unsigned char>(random() % 256);
    if (b != '\n' && b != '\r' && b != '\t' && b != 0x1a) return static_cast<char>(b);
  }
}

// A value the screens accept for a checked field.
std::string AllowedValue(Allowed allowed, std::mt19937& random) {
  // Ranges from 0 to 99, and each case below folds it into its own range. Each value has exactly
  // the width of its field, since the caller copies that many bytes without padding.
  const int n = static_cast<int>(random() % 100);
  switch (allowed) {
    case Allowed::kYesNo: return n % 2 ? "Y" : "N";
    case Allowed::kOneOrTwo: return std::to_string(1 + n % 2);
    case Allowed::kOneToFour: return std::to_string(1 + n % 4);
    // Numbers below 10 get a leading zero: 8 gives "09", 9 gives "10" and 19 gives "20".
    case Allowed::kFontNumber: return (n % 20 < 9 ? "0" : "") + std::to_string(1 + n % 20);
    case Allowed::kDiskOrPrinter: return n % 2 ? "D" : "P";
    case Allowed::kPageLength: {
      // Gives 2 to 101, filled with zeros to three digits: 0 becomes "002" and 98 becomes "100".
      // All of these lie within the accepted 002 to 130.
      const std::string digits = std::to_string(2 + n);
      return std::string(3 - digits.size(), '0') + digits;
    }
    case Allowed::kAnything: break;
  }
  return "";
}

TEST(RoundTrip, RandomRecordsComeBackByteForByteAndLoadAsThemselves) {
  // The fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 random(20261224);
  testing::TempDirectory dir;
  for (int round = 0; round < 300; ++round) {
    ConfigurationRecord record;
    for (const RecordField& f : RecordFields()) {
      // Checked fields must get an accepted value, because BuildRecord refuses the whole text over
      // a single bad one. Only free text fields can take random bytes.
      if (f.allowed != Allowed::kAnything) {
        const std::string value = AllowedValue(f.allowed, random);
        std::memcpy(record.Bytes() + f.offset, value.data(), f.width);
        continue;
      }
      // Some fields blank, some padded, some full.
      const std::size_t used = random() % 4 == 0 ? 0 : random() % (f.width + 1);
      for (std::size_t i = 0; i < f.width; ++i) record.Bytes()[f.offset + i] = i < used ? RandomByte(random) : ' ';
    }
    ConfigurationRecord built;
    std::vector<std::string> errors;
    const std::string shown = ShowRecord(record);
    ASSERT_TRUE(BuildRecord(shown, built, errors)) << errors.front() << "\n" << shown;
    ASSERT_EQ(Bytes(built), Bytes(record)) << shown;

    // What build writes is read back by the program's own reader unchanged.
    const std::string path = dir.Write("R.CFG", Bytes(built) + "\n");
    RecordFile loaded;
    std::string error;
    ASSERT_TRUE(ReadRecordFile(path, loaded, error)) << error;
    ASSERT_EQ(Bytes(loaded.record), Bytes(record));
  }
}

TEST(ReadRecordFile, ReadsTheFirstLineAsTheProgramDoes) {
  testing::TempDirectory dir;
  // The tab case shows how length is counted: A takes the first column, the tab fills up to column
  // 8 and B is the ninth character, so the length is 9. An empty line and an empty file both give
  // a record of spaces; only the empty flag tells them apart.
  struct Case {
    const char* what;
    std::string file;
    std::string expectedStart;  // the record's first characters; the rest is spaces
    std::size_t length;         // the first line's, before the padding
    bool empty;
  } cases[] = {
      {"carriage returns dropped", "AB\r\nCD\n", "AB", 2, false},
      {"a tab moves to the next multiple of 8", "A\tB", "A       B", 9, false},
      {"Ctrl-Z ends the file",
       "AB\x1a"
       "CD",
       "AB", 2, false},
      {"an ESC held as itself stays",
       "\x1b"
       "E",
       "\x1b"
       "E",
       2, false},
      {"characters beyond 1720 are not read", std::string(1725, 'z'), std::string(1720, 'z'), 1720, false},
      {"an empty first line is a record of spaces", "\nAB\n", "", 0, false},
      {"an empty file holds no record", "", "", 0, true},
  };
  for (const Case& c : cases) {
    RecordFile r;
    std::string error;
    ASSERT_TRUE(ReadRecordFile(dir.Write("C.CFG", c.file), r, error)) << c.what << ": " << error;
    std::string expected = c.expectedStart;
    // The expected start is filled with spaces to the full record, so the comparison also proves
    // the padding.
    expected.resize(1720, ' ');
    EXPECT_EQ(Bytes(r.record), expected) << c.what;
    EXPECT_EQ(r.length, c.length) << c.what;
    EXPECT_EQ(r.empty, c.empty) << c.what;
  }
  // What cannot be read is said with the status and the system's words.
  RecordFile r;
  std::string error;
  // A directory is refused with its own status, different from the one for a missing file.
  EXPECT_FALSE(ReadRecordFile(dir.Path(), r, error));
  EXPECT_NE(error.find("file status 9/021 (Is a directory)"), std::string::npos) << error;
  EXPECT_FALSE(ReadRecordFile(dir.Path("MISSING.CFG"), r, error));
  EXPECT_NE(error.find("file status 9/002 (No such file or directory)"), std::string::npos) << error;
}

TEST(ReadRecordFile, RefusesAFifoWithoutWaitingForAWriter) {
  testing::TempDirectory dir;
  const std::string fifo = dir.Path("PIPE.CFG");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the reading wait for a writer after all, one comes after a while
  // and sends nothing, so the test ends and fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread rescuer([&] {
    // Up to 300 steps of 10 ms make three seconds. In the first two the thread only waits, and in
    // the last it offers a writer at each step. It stops early once done is set.
    for (int i = 0; i < 300 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (i < 200) continue;
      // Without O_NONBLOCK this open would itself wait for a reader. With it the call fails at
      // once when nobody has the FIFO open for reading, and the thread can go on and be joined.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  });
  RecordFile r;
  std::string error;
  EXPECT_FALSE(ReadRecordFile(fifo, r, error));
  // Set before join, so the thread leaves its loop at its next step and does not use up the full
  // three seconds.
  done = true;
  rescuer.join();
  EXPECT_NE(error.find("9/029"), std::string::npos) << error;
}

// The tests below change single values of the sample and count the findings, which works only if
// the unchanged sample has none.
TEST(CheckRecord, TheSampleAndTheBuiltInRecordPass) {
  EXPECT_TRUE(CheckRecord(SampleRecord()).empty());
  EXPECT_TRUE(CheckRecord(BuiltInConfigurationRecord()).empty());
}

// Values of the checked fields, and whether the screens refuse them.
struct FieldValue {
  const char* field;
  const char* value;
  bool refused;
};
// CheckRecord and BuildRecord are both tested with this one table, so the two cannot come to
// differ on these values unnoticed. It holds values at and just beyond the limits, such as 002 and
// 130 against 001 and 131. Texts like " 1", "-1" and "0x9" are there because a lenient number
// conversion might take them. The orientation and columnDivider rows stand for fields that are not
// checked.
const FieldValue kFieldValues[] = {
    {"columns", "1", false},         {"columns", "3", true},         {"columns", "", true},
    {"lpiCode", "4", false},         {"lpiCode", "0", true},         {"lpiCode", "5", true},
    {"cpiCode", "1", false},         {"cpiCode", "A", true},         {"printHeading", "N", false},
    {"printHeading", "y", true},     {"duplex", "X", true},          {"blankFileName", "", true},
    {"stopBeforePrint", "Y", false}, {"stopBeforePrint", "n", true}, {"output", "P", false},
    {"output", "d", true},           {"headingFont", "20", false},   {"headingFont", "21", true},
    {"headingFont", "00", true},     {"detailFont", "1", true},      {"detailFont", " 1", true},
    {"detailFont", "-1", true},      {"pageLength.1", "002", false}, {"pageLength.6", "130", false},
    {"pageLength.6", "131", true},   {"pageLength.3", "001", true},  {"pageLength.2", "57", true},
    {"pageLength.4", "0x9", true},   {"orientation", "Z", false},    {"columnDivider", " ", false},
};

TEST(CheckRecord, NamesEachValueTheScreensWouldNotAccept) {
  for (const FieldValue& c : kFieldValues) {
    ConfigurationRecord r = SampleRecord();
    Put(r, c.field, c.value);
    const std::vector<std::string> findings = CheckRecord(r);
    if (!c.refused) {
      // The message calls front() only when the expectation fails, and then the list is not empty.
      EXPECT_TRUE(findings.empty()) << c.field << "=\"" << c.value << "\": " << findings.front();
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << c.field << "=\"" << c.value << "\"";
    // For lpiCode with the value 0 this gives: lpiCode (offset 224) is "0"; allowed: and then the
    // list, which is not compared. The value is expected without its padding, so detailFont "1" is
    // shown as "1" although the field holds a space after it.
    const std::string expectedStart = std::string(c.field) + " (offset " + std::to_string(Field(c.field).offset) +
                                      ") is \"" + ShowValue(c.value) + "\"; allowed: ";
    EXPECT_EQ(findings[0].substr(0, expectedStart.size()), expectedStart) << findings[0];
  }
}

TEST(CheckRecord, ReportsEveryBadValueNotOnlyTheFirst) {
  ConfigurationRecord r = SampleRecord();
  Put(r, "lpiCode", "7");
  Put(r, "output", "X");
  Put(r, "font.1.selection", "anything");  // free text: never reported
  const std::vector<std::string> findings = CheckRecord(r);
  ASSERT_EQ(findings.size(), 2u);
  // A result of 0 from rfind with position 0 means the text starts with the name. The findings
  // come in record order, so lpiCode stands before output although both are wrong.
  EXPECT_EQ(findings[0].rfind("lpiCode", 0), 0u);
  EXPECT_EQ(findings[1].rfind("output", 0), 0u);
}

// The sample's shown text with line `number` (1-based) replaced.
std::string WithLine(int number, const std::string& replacement) {
  // Works on the shown text of a fresh sample, so every field but the replaced one keeps a valid
  // value. A number that matches no line, such as the 0 LineOf returns on failure, leaves the text
  // unchanged.
  std::istringstream in(ShowRecord(SampleRecord()));
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) out += (n == number ? replacement : line) + "\n";
  return out;
}

// The start text should include the " = " after the name. Without it a name that begins another
// one, such as font.2, would also match font.20 or the parts of font.2.
int LineOf(const std::string& start) {
  std::istringstream in(ShowRecord(SampleRecord()));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (line.rfind(start, 0) == 0) return n;
  ADD_FAILURE() << "no line " << start;
  return 0;
}

TEST(BuildRecord, RefusesMalformedLinesByNumberAndWritesNothing) {
  const int name = LineOf("printerName = ");
  const int lpi = LineOf("lpiCode = ");
  // Each message is the beginning of the expected error. The doubled brace case shows that the
  // limit counts characters after decoding: four braces stand for two, one too many for lpiCode.
  // The last case puts a second printerName on the line of lpiCode, and the error names the line
  // of the first.
  struct Case {
    int line;
    std::string text;
    std::string message;  // after "line N: "
  } cases[] = {
      {name, "printerName \"HP\"", "expected name = \"value\""},
      {name, "printerName = HP", "expected name = \"value\""},
      {name, "printerName = x \"HP\"", "the value must start with a double quote"},
      {name, "printerName = \"HP", "the value has no closing double quote"},
      {name, "printerName = \"HP\" # a comment", "text after the closing double quote"},
      {name, "printerNam = \"HP\"", "no field is named \"printerNam\""},
      {name, "printerName = \"" + std::string(34, 'x') + "\"", "printerName holds at most 33 characters"},
      {lpi, "lpiCode = \"{{{{\"", "lpiCode holds at most 1 character, the value has 2"},
      {lpi, "lpiCode = \"{1\"", "lpiCode: a { starts {{"},
      {lpi, "lpiCode = \"{GG}\"", "lpiCode: a { starts {{"},
      {lpi, "lpiCode = \"{0A}\"", "lpiCode: {0A} cannot stand in a record"},
      {lpi, "lpiCode = \"{1A}\"", "lpiCode: {1A} cannot stand in a record"},
      {lpi, "lpiCode = \"\xc3\xa9\"", "lpiCode: a control character or a byte above 127 is written {XX}"},
      {lpi, "lpiCode = \"\t\"", "lpiCode: a control character"},
      {lpi, "printerName = \"HP\"", "printerName is given again (first on line " + std::to_string(name) + ")"},
  };
  for (const Case& c : cases) {
    ConfigurationRecord r;
    // The x filling makes any write to the record visible: after a refused build the record must
    // hold exactly what it held before.
    std::memset(r.Bytes(), 'x', sizeof r);
    const ConfigurationRecord before = r;
    std::vector<std::string> errors;
    const std::string text = WithLine(c.line, c.text);
    EXPECT_FALSE(BuildRecord(text, r, errors)) << c.text;
    const std::string expected = "line " + std::to_string(c.line) + ": " + c.message;
    // All errors are searched, because one bad line can cause a second error. A misspelt
    // printerName, for example, is an unknown field and also leaves printerName missing.
    bool found = false;
    for (const std::string& e : errors) found = found || e.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << "expected " << expected << "\ngot " << (errors.empty() ? "nothing" : errors.front());
    EXPECT_EQ(Bytes(r), Bytes(before)) << c.text;
  }
}

TEST(BuildRecord, RefusesEveryValueCheckRefusesByItsLine) {
  for (const FieldValue& c : kFieldValues) {
    const int line = LineOf(std::string(c.field) + " = ");
    ConfigurationRecord r;
    std::vector<std::string> errors;
    // The table's values contain no braces, so they can be put between the quotes as they are and
    // mean the same bytes as in the CheckRecord test.
    const bool built = BuildRecord(WithLine(line, std::string(c.field) + " = \"" + c.value + "\""), r, errors);
    EXPECT_EQ(built, !c.refused) << c.field << "=\"" << c.value << "\"";
    if (built) {
      // Checks the opposite direction too: what BuildRecord accepts must not be refused by
      // CheckRecord afterwards.
      EXPECT_TRUE(CheckRecord(r).empty()) << c.field << "=\"" << c.value << "\": built, but check refuses it";
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    const std::string expected =
        "line " + std::to_string(line) + ": " + c.field + " is \"" + ShowValue(c.value) + "\"; allowed: ";
    EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
  }
}

TEST(BuildRecord, AFieldWhoseValueIsRefusedIsReportedOnceNotAlsoAsMissing) {
  const int lpi = LineOf("lpiCode = ");
  // The four values fail for different reasons: bad brace notation, a byte no record may hold, too
  // many characters, and a raw control character. In each case the field counts as given, so no
  // error about a missing lpiCode may follow.
  for (const std::string value : {"{GG}", "{0A}", "77", "\t"}) {
    ConfigurationRecord r;
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildRecord(WithLine(lpi, "lpiCode = \"" + value + "\""), r, errors)) << value;
    ASSERT_EQ(errors.size(), 1u) << value << ": " << errors.back();
    EXPECT_EQ(errors[0].rfind("line " + std::to_string(lpi) + ": lpiCode", 0), 0u) << errors[0];
  }
}

TEST(BuildRecord, ReportsMissingFieldsAndEveryFaultAtOnce) {
  // A comment in place of the line keeps the numbering but removes the field. The line added at
  // the end has no equals sign and is a second, independent fault.
  std::string text = WithLine(LineOf("lpiCode = "), "# gone");
  text += "bogus\n";
  ConfigurationRecord r;
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildRecord(text, r, errors));
  ASSERT_EQ(errors.size(), 2u);
  // Faults tied to a line come first. Missing fields are reported after them, as they can be known
  // only once the whole text was read.
  EXPECT_EQ(errors[0].rfind("line ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1], "lpiCode is missing");
}

TEST(BuildRecord, TakesValuesAsWrittenAroundTheNotation) {
  // The value runs to the last double quote of the line, so inner quotes need no escape and spaces
  // after the closing quote are ignored. {1B} gives an ESC byte, while a backslash stays a
  // backslash in the record, so the two remain distinct.
  struct Case {
    const char* line;
    const char* field;
    std::string bytes;
  } cases[] = {
      {"printerName = \"  two leading\"", "printerName", "  two leading"},
      {"printerName = \"say \"hi\"\"", "printerName", "say \"hi\""},
      {"printerName  =\"a{{b}\"  ", "printerName", "a{b}"},
      {"controlString.2 = \"{1B}&l0S\"", "controlString.2", "\x1b&l0S"},
      {"controlString.2 = \"\\&l0S\"", "controlString.2", "\\&l0S"},
      {"columnDivider = \" \"", "columnDivider", " "},
      {"font.3.description = \"{82}t{E9}\"", "font.3.description", "\x82t\xe9"},
  };
  for (const Case& c : cases) {
    const RecordField& f = Field(c.field);
    std::string text = WithLine(LineOf(std::string(c.field) + " = "), c.line);
    // Adds a line holding only a carriage return and an indented comment; both must be skipped
    // without an error.
    text += "\r\n   # an indented comment, and a CR LF line end above\n";
    ConfigurationRecord r;
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildRecord(text, r, errors)) << c.line << ": " << errors.front();
    std::string expected = c.bytes;
    expected.resize(f.width, ' ');
    EXPECT_EQ(std::string(r.Bytes() + f.offset, f.width), expected) << c.line;
  }
}

TEST(SetFields, ChangesOnlyTheFieldsNamedAndRefusesAsBuildDoes) {
  // An assignment is split at its first equals sign, so OUT=1.PRT is a whole value, and quotes are
  // ordinary characters because none enclose the value. An empty value blanks the field. In the
  // case with five assignments lpiCode=2 is valid, yet it is not applied, since the other four are
  // refused.
  struct Case {
    std::vector<std::string> assignments;
    std::vector<std::string> errors;                          // each starts so; none: the change is made
    std::vector<std::pair<std::string, std::string>> fields;  // then these hold these bytes
  } cases[] = {
      {{"lpiCode=2", "printerName=My \"Laser\""}, {}, {{"lpiCode", "2"}, {"printerName", "My \"Laser\""}}},
      {{"controlString.2={1B}&l0S"}, {}, {{"controlString.2", "\x1b&l0S"}}},
      {{"printerName="}, {}, {{"printerName", ""}}},
      {{"diskFileName=OUT=1.PRT"}, {}, {{"diskFileName", "OUT=1.PRT"}}},
      {{"lpiCode=7"}, {"lpiCode=7: lpiCode is \"7\"; allowed: 1, 2, 3 or 4"}, {}},
      {{"lpiCode=2", "detailFont=21", "bogus=1", "lpiCode=3", "columns"},
       {"detailFont=21: detailFont is \"21\"", "bogus=1: no field is named \"bogus\"",
        "lpiCode=3: lpiCode is given again", "columns: expected NAME=VALUE"},
       {}},
      {{"printerName=" + std::string(34, 'x')},
       {"printerName=" + std::string(34, 'x') + ": printerName holds at most 33"},
       {}},
      {{"printerName=a{0A}b"}, {"printerName=a{0A}b: printerName: {0A} cannot stand in a record"}, {}},
  };
  for (const Case& c : cases) {
    const ConfigurationRecord before = SampleRecord();
    ConfigurationRecord r = before;
    std::vector<std::string> errors;
    // Only the first assignment is used to name the case in failure messages.
    const std::string what = c.assignments.front();
    EXPECT_EQ(SetFields(c.assignments, r, errors), c.errors.empty()) << what;
    ASSERT_EQ(errors.size(), c.errors.size()) << what << ": " << (errors.empty() ? "" : errors.front());
    for (std::size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i].substr(0, c.errors[i].size()), c.errors[i]) << errors[i];
    if (!c.errors.empty()) {
      // A set is applied completely or not at all: a single refused assignment must leave the
      // record as it was.
      EXPECT_EQ(Bytes(r), Bytes(before)) << what << ": a refused set changed the record";
      continue;
    }
    // The expected record is made with Put, not with SetFields, and compared as a whole, so a
    // change to a field that was not named would show as well.
    ConfigurationRecord expected = before;
    for (const auto& [name, bytes] : c.fields) Put(expected, name, bytes);
    EXPECT_EQ(Bytes(r), Bytes(expected)) << what;
  }
}

TEST(DescribeShortRecord, GivesTheLengthTheFieldItCutsAndThoseMissing) {
  // At 1719 the last field, which starts at 1684, keeps 35 of its 36 characters and is called cut.
  // At 225 the record ends exactly after lpiCode, so no field is cut and the missing ones start
  // with cpiCode. At 280 the twenty fonts with two fields each are missing, which makes 40; the
  // nine fields between 225 and 280 bring the count at 225 to 49. A single missing field is named
  // without a range or a count.
  struct Case {
    std::size_t length;
    std::vector<std::string> lines;
  } cases[] = {
      {1720, {}},
      {1719,
       {"the record is 1719 of 1720 characters; the program reads the rest as spaces",
        "font.20.selection is cut after 35 of its 36 characters"}},
      {280,
       {"the record is 280 of 1720 characters; the program reads the rest as spaces",
        "missing: font.1.description to font.20.selection (40 fields)"}},
      {1684,
       {"the record is 1684 of 1720 characters; the program reads the rest as spaces", "missing: font.20.selection"}},
      {225,
       {"the record is 225 of 1720 characters; the program reads the rest as spaces",
        "missing: cpiCode to font.20.selection (49 fields)"}},
      {0,
       {"the record is 0 of 1720 characters; the program reads the rest as spaces",
        "missing: profileId to font.20.selection (" + std::to_string(RecordFields().size()) + " fields)"}},
  };
  // The lists are compared whole, so an extra line fails too; a full record must give no line at
  // all.
  for (const Case& c : cases) EXPECT_EQ(DescribeShortRecord(c.length), c.lines) << c.length;
}

}  // namespace
}  // namespace dovrin::config_tool
