// The control file: its records read one by one, the settings they leave
// behind, and whole runs of DOVRIN.CTL from the main screen over the real
// screen handler and print engine.
#include "batch/control_file.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../screens/handler_harness.h"
#include "../support/temp_directory.h"
#include "app/program.h"
#include "app/program_control.h"

namespace dovrin {
namespace {

using testing::HandlerHarness;
using testing::TempDirectory;

std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// ---- One record ----------------------------------------------------------

struct RecordCase {
  const char* what;
  std::string text;
  ControlRecordKind kind;
  std::string fileName;                                          // a record to print: the name as written
  std::vector<std::pair<ControlParameter, std::string>> values;  // the others stay blank
  std::string invalidWord;
};
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.what; }

constexpr auto kPrint = ControlRecordKind::kPrint;
constexpr auto kComment = ControlRecordKind::kComment;
constexpr auto kEnd = ControlRecordKind::kEnd;
constexpr auto kInvalid = ControlRecordKind::kInvalid;

class ControlRecordParsing : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ControlRecordParsing, GivesTheRecordsMeaning) {
  const RecordCase& c = GetParam();
  const ControlRecord r = ParseControlRecord(c.text);
  ASSERT_EQ(static_cast<int>(r.kind), static_cast<int>(c.kind));
  EXPECT_EQ(r.invalidWord, c.invalidWord);
  EXPECT_EQ(r.fileName.Str(), Padded(c.kind == kPrint ? c.fileName : "", 30));
  std::string expected[kControlParameterCount];
  for (const auto& [parameter, value] : c.values) expected[parameter] = value;
  for (int k = 0; k < kControlParameterCount; ++k) EXPECT_EQ(r.values[k].Str(), Padded(expected[k], 2)) << k;
}

const std::string k30(30, 'n');

INSTANTIATE_TEST_SUITE_P(
    Records, ControlRecordParsing,
    ::testing::Values(
        RecordCase{"NameAlone", "letter.txt", kPrint, "letter.txt", {}, ""},
        RecordCase{"EveryParameter",
                   "LETTER.TXT NC=1 LPI=2 CPI=3 PH=Y DP=N HF=03 DF=20",
                   kPrint,
                   "LETTER.TXT",
                   {{kColumnsParameter, "1"},
                    {kLpiParameter, "2"},
                    {kCpiParameter, "3"},
                    {kHeadingParameter, "Y"},
                    {kDuplexParameter, "N"},
                    {kHeadingFontParameter, "03"},
                    {kDetailFontParameter, "20"}},
                   ""},
        RecordCase{"NamesAndLettersInAnyCaseNameKeepsItsCase",
                   "Prices.Txt nc=2 Lpi=1 ph=y dP=n",
                   kPrint,
                   "Prices.Txt",
                   {{kColumnsParameter, "2"}, {kLpiParameter, "1"}, {kHeadingParameter, "Y"}, {kDuplexParameter, "N"}},
                   ""},
        RecordCase{"AnyOrder",
                   "a.txt DF=02 NC=1 HF=19",
                   kPrint,
                   "a.txt",
                   {{kDetailFontParameter, "02"}, {kColumnsParameter, "1"}, {kHeadingFontParameter, "19"}},
                   ""},
        RecordCase{"TabsAndRunsOfBlanks",
                   " \ta.txt\t\tCPI=1 \t PH=N  ",
                   kPrint,
                   "a.txt",
                   {{kCpiParameter, "1"}, {kHeadingParameter, "N"}},
                   ""},
        RecordCase{
            "LaterValueOfTheSameParameterWins", "a.txt NC=1 NC=2", kPrint, "a.txt", {{kColumnsParameter, "2"}}, ""},
        RecordCase{"NameOfThirtyCharacters", k30 + " NC=1", kPrint, k30, {{kColumnsParameter, "1"}}, ""},
        RecordCase{"Empty", "", kComment, "", {}, ""}, RecordCase{"Blank", " \t  ", kComment, "", {}, ""},
        RecordCase{"Comment", "* monthly run NC=9", kComment, "", {}, ""},
        RecordCase{"CommentGlued", "*a.txt", kComment, "", {}, ""},
        RecordCase{"CommentIndented", "   * indented", kComment, "", {}, ""},
        RecordCase{"EndAlone", "END", kEnd, "", {}, ""}, RecordCase{"EndInLowerCase", "end", kEnd, "", {}, ""},
        RecordCase{"EndWithMoreWords", "  End of the run NC=9", kEnd, "", {}, ""},
        RecordCase{"EndAfterAName", "a.txt END", kInvalid, "", {}, "END"},
        RecordCase{"WordWithoutEquals", "a.txt NC=1 NC", kInvalid, "", {}, "NC"},
        RecordCase{"UnknownParameter", "a.txt XY=1", kInvalid, "", {}, "XY=1"},
        RecordCase{"ParameterNameLonger", "a.txt NCX=1", kInvalid, "", {}, "NCX=1"},
        RecordCase{"EmptyName", "a.txt =1", kInvalid, "", {}, "=1"},
        RecordCase{"ColumnsOutOfRange", "a.txt NC=3", kInvalid, "", {}, "NC=3"},
        RecordCase{"ColumnsZero", "a.txt nc=0", kInvalid, "", {}, "nc=0"},
        RecordCase{"ColumnsTwoDigits", "a.txt NC=11", kInvalid, "", {}, "NC=11"},
        RecordCase{"LpiFour", "a.txt LPI=4", kInvalid, "", {}, "LPI=4"},
        RecordCase{"CpiLetter", "a.txt CPI=x", kInvalid, "", {}, "CPI=x"},
        RecordCase{"HeadingOtherLetter", "a.txt PH=X", kInvalid, "", {}, "PH=X"},
        RecordCase{"HeadingWord", "a.txt PH=YES", kInvalid, "", {}, "PH=YES"},
        RecordCase{"DuplexEmpty", "a.txt DP=", kInvalid, "", {}, "DP="},
        RecordCase{"FontOneDigit", "a.txt HF=5", kInvalid, "", {}, "HF=5"},
        RecordCase{"FontZero", "a.txt HF=00", kInvalid, "", {}, "HF=00"},
        RecordCase{"FontTwentyOne", "a.txt DF=21", kInvalid, "", {}, "DF=21"},
        RecordCase{"FontNotDigits", "a.txt DF=1a", kInvalid, "", {}, "DF=1a"},
        RecordCase{"DoubleEquals", "a.txt NC==1", kInvalid, "", {}, "NC==1"},
        RecordCase{"FirstFaultIsReported", "a.txt NC=9 XY=1", kInvalid, "", {}, "NC=9"},
        RecordCase{"NameOfThirtyOne", k30 + "x NC=1", kInvalid, "", {}, k30 + "x"},
        RecordCase{"NameWithAControlCharacter", "a\x1b.txt", kInvalid, "", {}, "a\x1b.txt"},
        RecordCase{"NameWithANul", std::string("a\0b", 3), kInvalid, "", {}, std::string("a\0b", 3)},
        RecordCase{"ParameterFirst", "NC=1 a.txt", kInvalid, "", {}, "NC=1"},
        RecordCase{"ParameterAlone", "dp=y", kInvalid, "", {}, "dp=y"},
        RecordCase{"NameWithAnEqualsSign", "a=b.txt NC=1", kPrint, "a=b.txt", {{kColumnsParameter, "1"}}, ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.what); });

TEST(ControlRecordParsing, ParametersStayInForceForTheFollowingRecords) {
  PrintSettings settings = BuiltInConfigurationRecord().settings;
  const PrintSettings before = settings;
  struct Step {
    const char* record;
    const char* columns;
    const char* lpi;
    const char* cpi;
    const char* heading;
    const char* duplex;
    const char* headingFont;
    const char* detailFont;
  };
  const Step steps[] = {
      {"a.txt NC=1 PH=n", "1", "3", "3", "N", "Y", "01", "02"},
      {"b.txt LPI=1 HF=07", "1", "1", "3", "N", "Y", "07", "02"},
      {"c.txt", "1", "1", "3", "N", "Y", "07", "02"},
      {"d.txt NC=2 CPI=2 DP=N DF=12 PH=Y", "2", "1", "2", "Y", "N", "07", "12"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.record);
    ApplyControlRecord(ParseControlRecord(s.record), settings);
    EXPECT_EQ(settings.columns.Str(), s.columns);
    EXPECT_EQ(settings.lpiCode.Str(), s.lpi);
    EXPECT_EQ(settings.cpiCode.Str(), s.cpi);
    EXPECT_EQ(settings.printHeading.Str(), s.heading);
    EXPECT_EQ(settings.duplex.Str(), s.duplex);
    EXPECT_EQ(settings.headingFont.Str(), s.headingFont);
    EXPECT_EQ(settings.detailFont.Str(), s.detailFont);
    // What a record has no parameter for stays as the main screen left it.
    EXPECT_EQ(settings.orientation, before.orientation);
    EXPECT_EQ(settings.output, before.output);
    EXPECT_EQ(settings.diskFileName, before.diskFileName);
    EXPECT_EQ(settings.columnDivider, before.columnDivider);
    EXPECT_EQ(settings.blankFileName, before.blankFileName);
    EXPECT_EQ(settings.printerPort, before.printerPort);
  }
}

TEST(ControlRecordParsing, InvalidRecordMessageIsCutToTheMessageLine) {
  EXPECT_EQ(InvalidRecordMessage(7, "NC=3").Str(), Padded("DOVRIN.CTL line 7: invalid NC=3", 80));
  EXPECT_EQ(InvalidRecordMessage(2, {}).Str(), Padded("DOVRIN.CTL line 2: invalid", 80));
  // A word too long for what the main screen shows has the text before it
  // shortened, and the rest of the message line filled.
  const std::string word(100, 'w');
  EXPECT_EQ(InvalidRecordMessage(123456, word).Str(), "line 123456: invalid " + std::string(59, 'w'));
}

TEST(ControlRecordParsing, EachFaultHasItsMessageWithTheWordInSight) {
  struct Case {
    std::size_t line;
    ControlFault fault;
    std::string word;
    std::string message;  // the first 55 characters are what the main screen shows
  };
  const std::string name30 = "abcdefghijklmnopqrstuvwxyz.txt";
  const Case cases[] = {
      {7, ControlFault::kInvalidWord, "NC=3", "DOVRIN.CTL line 7: invalid NC=3"},
      {10000, ControlFault::kInvalidWord, "XYZ=123456789012345678901234",
       "CTL line 10000: invalid XYZ=123456789012345678901234"},
      {10000, ControlFault::kInvalidWord, name30, "CTL line 10000: invalid " + name30},
      {3, ControlFault::kInvalidCharacter, std::string("A.TXT\0", 6), "DOVRIN.CTL line 3: invalid character in A.TXT?"},
      {10000, ControlFault::kInvalidCharacter, "a\tb" + name30.substr(3),
       "line 10000: invalid character in a?b" + name30.substr(3)},
      {12, ControlFault::kTooLong, "ignored", "DOVRIN.CTL line 12: longer than 200 characters"},
      {4000000000, ControlFault::kTooLong, "", "DOVRIN.CTL line 4000000000: longer than 200 characters"},
  };
  for (const Case& c : cases) {
    const std::string message(ControlRecordMessage(c.line, c.fault, c.word).Trimmed());
    EXPECT_EQ(message, c.message);
    // A word of 30 characters is in sight whole after "invalid".
    if (c.fault == ControlFault::kInvalidWord) { EXPECT_LE(message.size(), 55u) << message; }
  }
}

// ---- Whole runs ------------------------------------------------------------

class ControlFileRun : public ::testing::Test {
 protected:
  ControlFileRun() : inside_(dir_.Path()), noXelcfg_("XELCFG", std::nullopt) {}

  void Write(const std::string& name, const std::string& content) { dir_.Write(name, content); }
  std::string Output() const { return testing::ReadWholeFile(dir_.Path("DOVRIN.PRT")); }
  std::string ListEntry(int k) const { return program->engine.printedFiles.entries[k].Str(); }

  // Starts the program, types CTL and presses Enter; what the pass returns
  // (false: the run is ending).
  bool TypeCtl(const char* typed = "CTL") {
    program = std::make_unique<Program>(h.binding);
    StartUp(*program);
    if (reportFd >= 0) program->engine.output.reportFd = reportFd;
    h.Type(typed);
    h.Enter();
    return MainLoopPass(*program);
  }

  HandlerHarness h;
  std::unique_ptr<Program> program;
  int reportFd = -1;  // where the reports go, when not the default

 private:
  TempDirectory dir_;
  testing::WorkingDirectoryGuard inside_;
  testing::EnvironmentGuard noXelcfg_;
};

TEST_F(ControlFileRun, PrintsEachFileWithItsSettingsAndEndsAtEnd) {
  Write("LETTER.TXT", "Dear reader\n");
  Write("prices.txt", "apples 3\npears 4\n");
  Write("dovrin.ctl",
        "* three files, the settings change as they go\r\n"
        "letter.txt NC=1 DP=N PH=N\r\n"
        "\r\n"
        "missing.txt LPI=1\r\n"
        "\tprices.txt\tCPI=1\r\n"
        "END\r\n"
        "never.txt XY=1\r\n");
  Write("never.txt", "not printed\n");
  EXPECT_FALSE(TypeCtl()) << "END ends the main loop, as F3 does";
  ASSERT_FALSE(h.ranOut);
  EXPECT_TRUE(program->run.messageLine.IsBlank()) << program->run.messageLine.Str();
  // Newest first, each as written in the record.
  EXPECT_EQ(ListEntry(0), Padded("prices.txt", 20));
  EXPECT_EQ(ListEntry(1), "missing.txt*NOT FND*");
  EXPECT_EQ(ListEntry(2), Padded("letter.txt", 20));
  EXPECT_EQ(ListEntry(3), Padded("CTL file Format is:", 20));
  // The settings the records leave behind.
  const PrintSettings& s = program->config.settings;
  EXPECT_EQ(s.columns.Str() + s.duplex.Str() + s.printHeading.Str() + s.lpiCode.Str() + s.cpiCode.Str(), "1NN11");
  EXPECT_EQ(program->run.fileName.Trimmed(), "CTL");

  ExitPath(*program);
  // Heading off, simplex, one column: one set-up line before the text; the
  // second file keeps those and adds 6 lines per inch and 10 per inch.
  // Without a configuration file the font table is blank.
  const std::string detail = "";
  EXPECT_EQ(Output(),
            "\x1b"
            "E\x1b&l0S\x1b&l0O\x1b&l12D\x1b&k7H\x1b&a10L" +
                detail + "\r\nDear reader\r\n\r\n" +
                "\x1b"
                "E\x1b&l0S\x1b&l0O\x1b&l6D\x1b&k12H\x1b&a10L" +
                detail + "\r\napples 3\r\npears 4\r\n" +
                "\x1b"
                "E\r\n");
}

TEST_F(ControlFileRun, CtlInAnyCaseRunsTheControlFile) {
  Write("A.TXT", "a\n");
  Write("DOVRIN.CTL", "a.txt NC=1\n");
  for (const char* typed : {"ctl", "Ctl"}) {
    SCOPED_TRACE(typed);
    EXPECT_TRUE(TypeCtl(typed));
    ASSERT_FALSE(h.ranOut);
    EXPECT_EQ(ListEntry(0), Padded("a.txt", 20));
    EXPECT_EQ(program->config.settings.columns.Str(), "1");
    CloseOutput(program->print);
  }
}

// A name the directory browser shows as an alias prints its file.
TEST_F(ControlFileRun, AnAliasPrintsTheFileItStandsFor) {
  Write("quarterly-report-2026.txt", "the report\n");
  Write("DOVRIN.CTL", "quarte~1.txt NC=1\n");
  EXPECT_TRUE(TypeCtl());
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(ListEntry(0), Padded("quarte~1.txt", 20));
  CloseOutput(program->print);
  EXPECT_NE(Output().find("the report"), std::string::npos);
}

// END ends the run at once; the files of the run that could not be printed
// are named in the reports all the same, one line each.
TEST_F(ControlFileRun, EveryFileNotFoundIsReportedAlsoWhenEndEndsTheRun) {
  Write("A.TXT", "a\n");
  Write("DOVRIN.CTL", "missing.txt\na.txt\nelsewhere/gone.txt NC=1\nEND\n");
  reportFd = ::memfd_create("reports", MFD_CLOEXEC);
  ASSERT_GE(reportFd, 0);
  EXPECT_FALSE(TypeCtl());
  ExitPath(*program);
  char reports[512] = {};
  const ssize_t n = ::pread(reportFd, reports, sizeof reports - 1, 0);
  ::close(reportFd);
  EXPECT_EQ(std::string(reports, n > 0 ? static_cast<std::size_t>(n) : 0),
            "DOVRIN: missing.txt could not be printed: not found\n"
            "DOVRIN: elsewhere/gone.txt could not be printed: not found\n");
}

TEST_F(ControlFileRun, WithoutEndTheMainScreenComesBackWithTheSettingsLeftBehind) {
  Write("A.TXT", "a\n");
  Write("DOVRIN.CTL", "a.txt NC=1 LPI=2 HF=04\n");
  EXPECT_TRUE(TypeCtl());
  EXPECT_EQ(ListEntry(0), Padded("a.txt", 20));
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  // The main screen shows what the record set.
  const ScreenMap& m = program->mainScreen.state.map;
  EXPECT_EQ(m.FieldText(main_field::kColumns), "1");
  EXPECT_EQ(m.FieldText(main_field::kLpi), "2");
  EXPECT_EQ(m.FieldText(main_field::kHeadingFont), " 4");
}

// As in the printing of a browser selection: a file that cannot be opened
// is told on the main screen shown for the next one, not only in the list.
TEST_F(ControlFileRun, AFileNotFoundMidRunIsToldOnTheScreenShownForTheNext) {
  Write("A.TXT", "a\n");
  Write("B.TXT", "b\n");
  Write("DOVRIN.CTL", "a.txt\nmissing.txt\nb.txt\n");
  EXPECT_TRUE(TypeCtl());
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(ListEntry(0), Padded("b.txt", 20));
  EXPECT_EQ(ListEntry(1), "missing.txt*NOT FND*");
  const ScreenMap& m = program->mainScreen.state.map;
  const std::size_t at = m.dataOffset[main_field::kMessage - 1];
  bool told = false;
  for (const HandlerHarness::Call& call : h.calls)
    if (call.data.size() == m.dataOffset[kMainScreenFields] &&
        call.data.substr(at, 55) == Padded("File not found - Please re-enter", 55))
      told = true;
  EXPECT_TRUE(told);
}

// A word that ends exactly at the record length is whole when the line
// goes on with blanks only, or with a blank before the next word.
TEST_F(ControlFileRun, AWordEndingAtTheRecordLengthIsNotCut) {
  struct Case {
    const char* what;
    std::string rest;     // the line after its 200th character
    std::string message;  // blank: the record is valid and a.txt is printed
  } const cases[] = {
      {"only blanks beyond", std::string(10, ' '), ""},
      {"a blank, then a word", " DP=Q", "DOVRIN.CTL line 1: longer than 200 characters"},
      {"the word goes on", "2", "DOVRIN.CTL line 1: longer than 200 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.calls.clear();
    Write("A.TXT", "a\n");
    const std::string record = "a.txt" + std::string(191, ' ') + "NC=1";
    ASSERT_EQ(record.size(), 200u);
    Write("DOVRIN.CTL", record + c.rest + "\n");
    EXPECT_TRUE(TypeCtl());
    ASSERT_FALSE(h.ranOut);
    EXPECT_EQ(program->run.messageLine.Trimmed(), c.message);
    EXPECT_EQ(ListEntry(0), Padded(c.message.empty() ? "a.txt" : "CTL file Format is:", 20));
    if (c.message.empty()) { EXPECT_EQ(program->config.settings.columns.Str(), "1"); }
    CloseOutput(program->print);
  }
}

// Esc while a file prints: that file ends after its first page (the
// built-in layout holds 115 rows), the rest of the control file is not
// printed, and the main screen comes back saying so. A key typed ahead of
// the Esc is not taken by the printing: F3 waits for the main screen.
TEST_F(ControlFileRun, EscStopsTheFileAndTheControlFileKeysTypedAheadStay) {
  std::string long_text;
  for (int i = 1; i <= 400; ++i) long_text += "line " + std::to_string(i) + "\n";
  Write("LONG.TXT", long_text);
  Write("B.TXT", "b\n");
  Write("DOVRIN.CTL", "long.txt NC=1\nb.txt\n");
  program = std::make_unique<Program>(h.binding);
  StartUp(*program);
  h.Type("CTL");
  h.Enter();
  h.keyboard.AddCharacter(0x1B, 0x01);  // Esc
  EXPECT_TRUE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(ListEntry(0), "long.txt*STOPPED*   ");
  EXPECT_EQ(ListEntry(1), Padded("CTL file Format is:", 20));
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Printing of long.txt stopped");
  CloseOutput(program->print);
  const std::string out = Output();
  EXPECT_NE(out.find("line 115\r\n"), std::string::npos);
  EXPECT_EQ(out.find("line 116\r\n"), std::string::npos) << "the second page was printed";
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");

  // F3 typed ahead of anything else: both files print whole, F3 ends the run.
  h.calls.clear();
  program = std::make_unique<Program>(h.binding);
  StartUp(*program);
  h.Type("CTL");
  h.Enter();
  h.F(3);
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(ListEntry(0), Padded("b.txt", 20));
  EXPECT_EQ(ListEntry(1), Padded("long.txt", 20));
  EXPECT_FALSE(MainLoopPass(*program)) << "F3 was lost";
  ASSERT_FALSE(h.ranOut);
}

TEST_F(ControlFileRun, NothingIsReadWhileTheOutputCannotBeOpened) {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  r.settings.diskFileName.Assign("nodir/x.prt");
  Write("XELCFG.CFG", std::string(r.Bytes(), sizeof r) + "\n");
  Write("A.TXT", "a\n");
  Write("DOVRIN.CTL", "a.txt NC=1\n");
  EXPECT_TRUE(TypeCtl());
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Error on file XELOUT, file status 9/002");
  EXPECT_EQ(ListEntry(0), Padded("CTL file Format is:", 20));
  EXPECT_EQ(program->config.settings.columns.Str(), "2");
}

struct FailureCase {
  const char* what;
  // name, content; content "/" a directory, "|" a FIFO
  std::vector<std::pair<std::string, std::string>> files;
  std::string message;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class ControlFileFailure : public ControlFileRun, public ::testing::WithParamInterface<FailureCase> {};

// Whatever is wrong, nothing is printed, no setting changes, and the main
// screen comes back with the message.
TEST_P(ControlFileFailure, PrintsNothingAndSaysWhy) {
  const FailureCase& c = GetParam();
  Write("A.TXT", "a\n");
  for (const auto& [name, content] : c.files) {
    if (content == "/") std::filesystem::create_directory(name);
    else if (content == "|") ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    else Write(name, content);
  }
  EXPECT_TRUE(TypeCtl());
  EXPECT_EQ(program->run.messageLine.Trimmed(), c.message);
  EXPECT_EQ(ListEntry(0), Padded("CTL file Format is:", 20));
  EXPECT_EQ(program->config.settings.columns.Str(), "2");
  EXPECT_EQ(program->run.fileName.Trimmed(), "CTL");
  EXPECT_EQ(Output(), "") << "the output is open, but nothing was written";
}

// A line longer than a record: the word that runs past the cut is named,
// as far as the record holds it, or the word after the cut.
const std::string kCutInAWord = "a.txt" + std::string(190, ' ') + "LPI=1CPI=2";
const std::string kCutBeforeAWord = "a.txt" + std::string(200, ' ') + "NC=1 DP=N";
const std::string kLongButBlank = "a.txt NC=1" + std::string(400, ' ');
const std::string kLongComment = "*" + std::string(450, '-');

INSTANTIATE_TEST_SUITE_P(
    Failures, ControlFileFailure,
    ::testing::Values(
        FailureCase{"Missing", {}, "DOVRIN.CTL not found"},
        FailureCase{
            "TwoNamesDifferingInCase", {{"dovrin.ctl", "a.txt\n"}, {"Dovrin.Ctl", "a.txt\n"}}, "DOVRIN.CTL not found"},
        FailureCase{"CannotBeRead", {{"DOVRIN.CTL", "/"}}, "Error on file XELCTL, file status 9/021"},
        FailureCase{"InvalidSecondRecord",
                    {{"DOVRIN.CTL", "a.txt NC=1\n* fine so far\na.txt LPI=4\nEND\n"}},
                    "DOVRIN.CTL line 3: invalid LPI=4"},
        FailureCase{"NameTooLong",
                    {{"DOVRIN.CTL", "a-name-of-thirty-one-characters NC=1\n"}},
                    "CTL line 1: invalid a-name-of-thirty-one-characters"},
        FailureCase{"LineCutInAWord",
                    {{"DOVRIN.CTL", "a.txt\n" + kCutInAWord + "\n"}},
                    "DOVRIN.CTL line 2: longer than 200 characters"},
        FailureCase{"LineCutBeforeAWord",
                    {{"DOVRIN.CTL", "a.txt\n" + kCutBeforeAWord + "\n"}},
                    "DOVRIN.CTL line 2: longer than 200 characters"},
        // A record whose first 200 columns are blank is no comment when
        // something follows; tabs count as expanded.
        FailureCase{"BlanksTo199ThenAName",
                    {{"DOVRIN.CTL", std::string(199, ' ') + "A.TXT NC=1\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"BlanksTo200ThenAName",
                    {{"DOVRIN.CTL", std::string(200, ' ') + "A.TXT NC=1\nEND\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"BlanksTo250ThenAName",
                    {{"DOVRIN.CTL", "a.txt\n" + std::string(250, ' ') + "A.TXT NC=1\n"}},
                    "DOVRIN.CTL line 2: longer than 200 characters"},
        FailureCase{"TwentyFiveTabsThenAName",
                    {{"DOVRIN.CTL", std::string(25, '\t') + "A.TXT\nb.txt\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"TwentyFiveTabsThenEnd",
                    {{"DOVRIN.CTL", std::string(25, '\t') + "END\nb.txt\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"ThirtyTabsInAShortLine",
                    {{"DOVRIN.CTL", "a.txt" + std::string(30, '\t') + "NC=1\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"ValidParameterPastColumn200",
                    {{"DOVRIN.CTL", "a.txt" + std::string(200, ' ') + "NC=1\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"AnInvalidValuePastColumn200",
                    {{"DOVRIN.CTL", "a.txt" + std::string(250, ' ') + "NC=9\n"}},
                    "DOVRIN.CTL line 1: longer than 200 characters"},
        FailureCase{"NulInAName",
                    {{"DOVRIN.CTL", std::string("a.txt\nA.TXT\0 NC=1\n", 18)}},
                    "DOVRIN.CTL line 2: invalid character in A.TXT?"},
        FailureCase{"ParameterFirst", {{"DOVRIN.CTL", "NC=1 a.txt\n"}}, "DOVRIN.CTL line 1: invalid NC=1"},
        FailureCase{"ParameterAlone", {{"DOVRIN.CTL", "a.txt\nlpi=2\n"}}, "DOVRIN.CTL line 2: invalid lpi=2"},
        FailureCase{"FifoControlFile", {{"DOVRIN.CTL", "|"}}, "Error on file XELCTL, file status 9/029"},
        FailureCase{"LongLineOfTrailingBlanksIsOneRecord",
                    {{"DOVRIN.CTL", kLongButBlank + "\n" + kLongButBlank + "\nb.txt HF=x\n"}},
                    "DOVRIN.CTL line 3: invalid HF=x"},
        FailureCase{"LongCommentIsOneLine",
                    {{"DOVRIN.CTL", kLongComment + "\r\na.txt\r\nb.txt DF=99\r\n"}},
                    "DOVRIN.CTL line 3: invalid DF=99"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace dovrin
