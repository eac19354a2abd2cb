// Printing one file: the byte stream of whole runs to a disk file, held
// against lines derived by hand from the layout rules.
#include <random>

#include "print_fixture.h"
#include "../support/line_reading_model.h"
#include "../support/page_composition_model.h"
#include "../support/scan_kernels.h"

namespace dovrin::testing {
namespace {

using Lines = std::vector<std::string>;

class PageComposerTest : public PrintFixture {
 protected:
  // Plain profile, one column unless told, 4 rows portrait / 3 landscape.
  void PlainLayout(const char* columns, const char* orientation = "P") {
    UsePlainProfile();
    SetRows("004", "003");
    config.settings.columns.Assign(columns);
    config.settings.orientation.Assign(orientation);
  }
  Lines PrintText(const std::string& bytes) {
    WriteFile("IN.TXT", bytes);
    return DiskLines(RunToDisk({"IN.TXT"}));
  }
  static std::string Numbered(const char* prefix, int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
  }
};

const std::string kBuiltInFirst = Esc("E") + Esc("&l1S") + Esc("&l0O") + Esc("&l6D") + Esc("&k12H");
const std::string kHeadingFont = Esc("(8U") + Esc("(s0p10.00h12.0v1s0b3T");
const std::string kDetailFont = Esc("(8U") + Esc("(s0p16.67h8.5v0s0b0T");

// Built-in everything, a file of two short lines, then the user leaves the
// program.
TEST_F(PageComposerTest, TwoLineFileWithBuiltInSettingsToDisk) {
  WriteFile("TWO.TXT", "First line\nSecond line\n");
  const std::string stream = RunToDisk({"TWO.TXT"});
  const std::string expected = kBuiltInFirst + Esc("&a4L") + kHeadingFont + "DATE Mar 07 25" + std::string(35, ' ') +
                               "PAGE" + std::string(9, ' ') + "1TWO.TXT\r\n" + Esc("&l12D") + Esc("&k7H") +
                               kDetailFont + "\r\n" +
                               "First line\r\n"
                               "Second line\r\n"
                               "\f\r\n" +
                               Esc("E") + "\r\n";
  EXPECT_EQ(stream, expected);

  // The destination was locked once the file was open; the screen was
  // shown with the file at the top of the list.
  ASSERT_EQ(callbacks.Names(), (Lines{"LockConfigurationArea", "ShowMainScreen"}));
  EXPECT_TRUE(callbacks.calls[0].outputExists);
  EXPECT_EQ(callbacks.calls[1].newestListEntry, "TWO.TXT" + std::string(13, ' '));
  EXPECT_EQ(Message(), "");
}

TEST_F(PageComposerTest, OneColumnFillsRowsPerPage) {
  PlainLayout("1");
  EXPECT_EQ(PrintText(Numbered("l", 1, 4)), (Lines{"<R>", "l1", "l2", "l3", "l4", "<R>"}));
  // One more line starts a second page whose row 2 is an empty line.
  EXPECT_EQ(PrintText(Numbered("l", 1, 5)), (Lines{"<R>", "l1", "l2", "l3", "l4", "\f", "l5", "", "<R>"}));
  EXPECT_EQ(PrintText("only\n"), (Lines{"<R>", "only", "", "<R>"}));
  // A shorter last page shows nothing of the page before it.
  EXPECT_EQ(PrintText(Numbered("l", 1, 7)), (Lines{"<R>", "l1", "l2", "l3", "l4", "\f", "l5", "l6", "l7", "<R>"}));
}

// Blank lines inside a page are printed; blank rows at its end, below row 2,
// are not.
TEST_F(PageComposerTest, TrailingBlankRowsDropped) {
  PlainLayout("1");
  SetRows("006", "003");
  EXPECT_EQ(PrintText("a\n\nb\n\n\n"), (Lines{"<R>", "a", "", "b", "<R>"}));
  EXPECT_EQ(PrintText("\n\n\n"), (Lines{"<R>", "", "", "<R>"}));
}

TEST_F(PageComposerTest, TwoColumnsWithDivider) {
  PlainLayout("2", "P");
  // Column 1 holds 4 lines, column 2 the fifth, the divider on row 1 only,
  // touching both columns.
  EXPECT_EQ(PrintText(Numbered("c", 1, 5)),
            (Lines{"<R>", "c1" + std::string(70, ' ') + "|c5", "c2", "c3", "c4", "<R>"}));
  // A carriage return after the last line end starts no line in column 2.
  EXPECT_EQ(PrintText(Numbered("c", 1, 4) + "\r"), (Lines{"<R>", "c1", "c2", "c3", "c4", "<R>"}));
  // Two full columns, then a new page.
  EXPECT_EQ(PrintText(Numbered("c", 1, 9)),
            (Lines{"<R>", "c1" + std::string(70, ' ') + "|c5", "c2" + std::string(70, ' ') + "|c6",
                   "c3" + std::string(70, ' ') + "|c7", "c4" + std::string(70, ' ') + "|c8", "\f", "c9", "", "<R>"}));

  // The second page's rows without a column 2 carry no divider.
  EXPECT_EQ(PrintText(Numbered("c", 1, 13)),
            (Lines{"<R>", "c1" + std::string(70, ' ') + "|c5", "c2" + std::string(70, ' ') + "|c6",
                   "c3" + std::string(70, ' ') + "|c7", "c4" + std::string(70, ' ') + "|c8", "\f",
                   "c9" + std::string(70, ' ') + "|c13", "c10", "c11", "c12", "<R>"}));

  // Landscape: 80 characters a column, the divider between two spaces.
  PlainLayout("2", "L");
  EXPECT_EQ(PrintText(Numbered("c", 1, 4)), (Lines{"<R>", "c1" + std::string(78, ' ') + " | c4", "c2", "c3", "<R>"}));

  // A space as divider leaves blanks only.
  config.settings.columnDivider.Assign(" ");
  EXPECT_EQ(PrintText(Numbered("c", 1, 4)), (Lines{"<R>", "c1" + std::string(78, ' ') + "   c4", "c2", "c3", "<R>"}));
}

TEST_F(PageComposerTest, LongLineContinues) {
  std::string longLine;
  for (int i = 0; i < 250; ++i) longLine += static_cast<char>('A' + i % 26);
  const std::string first200 = longLine.substr(0, 200);
  const std::string last50 = longLine.substr(200);

  PlainLayout("1");
  EXPECT_EQ(PrintText(longLine + "\n"), (Lines{"<R>", first200, last50, "<R>"}));
  PlainLayout("2", "P");
  EXPECT_EQ(PrintText(longLine + "\n"), (Lines{"<R>", longLine.substr(0, 72), last50, "<R>"}));
  PlainLayout("2", "L");
  EXPECT_EQ(PrintText(longLine + "\n"), (Lines{"<R>", longLine.substr(0, 80), last50, "<R>"}));
  // Exactly 200 characters and its line end give one line, not an empty extra.
  PlainLayout("1");
  EXPECT_EQ(PrintText(first200 + "\r\nnext\n"), (Lines{"<R>", first200, "next", "<R>"}));
}

TEST_F(PageComposerTest, ReadingRules) {
  struct Case {
    const char* what;
    std::string text;
    Lines printed;
  };
  const std::string x196(196, 'x');
  const Case cases[] = {
      {"tabs to every 8th position", "ab\tc\n\tx\nabcdefgh\ti\n", {"ab      c", "        x", "abcdefgh        i"}},
      {"tab reaching position 200 ends the line", x196 + "\tyz\n", {x196, "yz"}},
      {"form feed printed as ^, no page break", "a\fb\n\f\nc\n", {"a^b", "^", "c"}},
      {"0x1A ends the file", "one\ntwo\x1Athree\nfour\n", {"one", "two"}},
      {"CR LF and bare LF", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"CR dropped anywhere", "x\ry\n", {"xy", ""}},
      {"NUL is an ordinary byte", std::string("a\0b\n", 4), {std::string("a\0b", 3), ""}},
  };
  PlainLayout("1");
  SetRows("004", "003");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines expected{"<R>"};
    expected.insert(expected.end(), c.printed.begin(), c.printed.end());
    expected.push_back("<R>");
    EXPECT_EQ(PrintText(c.text), expected);
  }
  // An empty line from CR LF CR LF, and a last line without a line end.
  EXPECT_EQ(PrintText("a\r\n\r\nb\nc\r\nd"), (Lines{"<R>", "a", "", "b", "c", "\f", "d", "", "<R>"}));
}

// With duplex, an odd page count is completed by a line holding a form feed.
TEST_F(PageComposerTest, DuplexCompletesTheSheet) {
  PlainLayout("1");
  SetRows("002", "002");
  config.settings.duplex.Assign("Y");
  EXPECT_EQ(PrintText(Numbered("d", 1, 4)), (Lines{"<R>", "d1", "d2", "\f", "d3", "d4", "<R>"}));
  EXPECT_EQ(PrintText(Numbered("d", 1, 5)), (Lines{"<R>", "d1", "d2", "\f", "d3", "d4", "\f", "d5", "", "\f", "<R>"}));
  config.settings.duplex.Assign("N");
  EXPECT_EQ(PrintText(Numbered("d", 1, 5)), (Lines{"<R>", "d1", "d2", "\f", "d3", "d4", "\f", "d5", "", "<R>"}));
}

// An empty file writes nothing at all, not even the reset; it is listed.
TEST_F(PageComposerTest, EmptyFileWritesNothing) {
  PlainLayout("1");
  config.settings.duplex.Assign("Y");
  WriteFile("EMPTY.TXT", "");
  WriteFile("CTRLZ.TXT", "\x1A trailing");
  WriteFile("CR.TXT", "\r\r");  // carriage returns are dropped: nothing is left
  EXPECT_EQ(RunToDisk({"EMPTY.TXT", "CTRLZ.TXT", "CR.TXT"}), "<R>\r\n");
  EXPECT_EQ(engine.printedFiles.entries[0].Str(), "CR.TXT              ");
  EXPECT_EQ(engine.printedFiles.entries[1].Str(), "CTRLZ.TXT           ");
  EXPECT_EQ(engine.printedFiles.entries[2].Str(), "EMPTY.TXT           ");
  EXPECT_EQ(callbacks.Names(), (Lines{"LockConfigurationArea", "ShowMainScreen", "ShowMainScreen", "ShowMainScreen"}));
}

TEST_F(PageComposerTest, FileThatCannotBeOpened) {
  PlainLayout("1");
  std::filesystem::create_directory("ADIR");
  for (const char* name : {"NOPE.TXT", "ADIR", "/dev/zero"}) {
    SCOPED_TRACE(name);
    callbacks.calls.clear();
    EXPECT_EQ(RunToDisk({name}), "<R>\r\n");
    EXPECT_EQ(Message(), "File not found - Please re-enter");
    EXPECT_EQ(run.messageLine.View().size(), 80u);
    EXPECT_EQ(engine.printedFiles.entries[0].Str(),
              (std::string(name) + "*NOT FND*" + std::string(20, ' ')).substr(0, 20));
    EXPECT_EQ(callbacks.Names(), (Lines{"LockConfigurationArea"}));
  }
}

// The run's own disk file cannot be printed into itself: reading would
// never reach its end, as every line read adds a longer one to it.
TEST_F(PageComposerTest, OutputFileIsNotPrintedIntoItself) {
  PlainLayout("1");
  // More than the output buffer holds, so reading it would meet its growth.
  WriteFile("A.TXT", Numbered("line ", 1, 30000));
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("A.TXT");
  FlushOutput(ctx);
  const std::string printed = ReadFile("DOVRIN.PRT");
  ASSERT_GT(printed.size(), LineInput::kBufferSize);
  for (const char* name : {"DOVRIN.PRT", "./DOVRIN.PRT"}) {
    SCOPED_TRACE(name);
    PrintFile(name);
    EXPECT_EQ(Message(), "File not found - Please re-enter");
    EXPECT_EQ(engine.printedFiles.entries[0].Str(),
              (std::string(name) + "*NOT FND*" + std::string(20, ' ')).substr(0, 20));
    EXPECT_FALSE(run.textFile.IsOpen());
  }
  WriteOutputLine(ctx, ClosingLine(config));
  CloseOutput(ctx);
  EXPECT_EQ(ReadFile("DOVRIN.PRT"), printed + "<R>\r\n");
}

// The heading shows the first 16 characters of the name; page numbers are
// right-aligned in 5 positions and restart with each file.
TEST_F(PageComposerTest, HeadingNameAndPageNumber) {
  config.settings.columns.Assign("1");
  config.settings.duplex.Assign("N");
  SetRows("002", "002");
  const std::string name = "abcdefghijklmnopqrstuvwx.txt";
  WriteFile(name, Numbered("h", 1, 19));
  const Lines lines = DiskLines(RunToDisk({name}));
  ASSERT_EQ(lines.size(), 10u * 4 + 1);
  EXPECT_TRUE(lines[0].ends_with("PAGE" + std::string(9, ' ') + "1abcdefghijklmnop")) << lines[0];
  EXPECT_TRUE(lines[36].ends_with("PAGE" + std::string(8, ' ') + "10abcdefghijklmnop")) << lines[36];
  EXPECT_EQ(lines[36].substr(0, 1), "\f");
}

// A file printed by its alias is headed with its real name and listed under
// the name typed.
TEST_F(PageComposerTest, AFilePrintedByItsAliasIsHeadedWithItsRealName) {
  config.settings.columns.Assign("1");
  config.settings.duplex.Assign("N");
  SetRows("002", "002");
  WriteFile("quarterly-report-2026.txt", Numbered("q", 1, 2));
  const Lines lines = DiskLines(RunToDisk({"quarte~1.txt"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].ends_with("PAGE" + std::string(9, ' ') + "1quarterly-report")) << lines[0];
  EXPECT_EQ(engine.printedFiles.entries[0].Str(), "quarte~1.txt        ");
}

// Each file of a run starts with the reset and the full set-up; a change of
// lpiCode between them changes the spacing string and the rows per page.
TEST_F(PageComposerTest, TwoFilesInOneRun) {
  config.settings.columns.Assign("1");
  SetRows("002", "002");
  config.profile.pageLengthTable[0].Assign("003");  // lpiCode 1, portrait
  WriteFile("A.TXT", "a1\na2\na3\n");
  WriteFile("B.TXT", "b1\nb2\nb3\n");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("A.TXT");
  config.settings.lpiCode.Assign("1");
  PrintFile("B.TXT");
  WriteOutputLine(ctx, ClosingLine(config));
  CloseOutput(ctx);

  const std::string first = kBuiltInFirst + Esc("&a10L") + kHeadingFont;
  const std::string later = "\f" + Esc("&l6D") + Esc("&k12H") + kHeadingFont;
  const std::string detail12 = Esc("&l12D") + Esc("&k7H") + kDetailFont;
  const std::string detail6 = Esc("&l6D") + Esc("&k7H") + kDetailFont;
  EXPECT_EQ(DiskLines(ReadFile("DOVRIN.PRT")),
            (Lines{first + Heading(1, "A.TXT"), detail12, "a1", "a2", later + Heading(2, "A.TXT"), detail12, "a3", "",
                   first + Heading(1, "B.TXT"), detail6, "b1", "b2", "b3", "\f", Esc("E")}));
  EXPECT_EQ(engine.printedFiles.entries[0].Str(), "B.TXT               ");
  EXPECT_EQ(engine.printedFiles.entries[1].Str(), "A.TXT               ");
  EXPECT_EQ(engine.printedFiles.entries[2].Str(), "CTL file Format is: ");
}

// A message left by an earlier step is shown once by the screen that
// announces the file, then cleared.
TEST_F(PageComposerTest, PendingMessageShownOnceThenCleared) {
  PlainLayout("1");
  WriteFile("A.TXT", "a\n");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  run.messageLine.Assign("File not found - Please re-enter");
  PrintFile("A.TXT");
  ASSERT_EQ(callbacks.Names(), (Lines{"LockConfigurationArea", "ShowMainScreen", "ClearMainScreenMessage"}));
  EXPECT_EQ(callbacks.calls[1].messageLine, "File not found - Please re-enter");
  EXPECT_EQ(Message(), "");
}

TEST_F(PageComposerTest, HeadingDate) {
  struct Case {
    int year, month, day;
    const char* date;
  };
  const Case cases[] = {{2025, 12, 31, "Dec 31 25"},
                        {2005, 1, 2, "Jan 02 05"},
                        {1999, 6, 9, "Jun 09 99"},
                        {2025, 0, 5, "         "},
                        {2025, 13, 5, "         "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    CaptureHeadingDate(engine, c.year, c.month, c.day);
    EXPECT_EQ(engine.headingLine.View().substr(0, 58),
              "DATE " + std::string(c.date) + std::string(35, ' ') + "PAGE" + std::string(5, ' '));
  }
}

// Random text for the layouts: lines around the column widths and the
// record length, tabs, spaces at line ends, lines of spaces only, form
// feeds, other controls, CR, CR LF and an end-of-file mark now and then.
std::string RandomPageText(std::mt19937& random, std::size_t size) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text;
  while (text.size() < size) {
    switch (pick(14)) {
      case 0: text.append(static_cast<std::size_t>(1 + pick(12)), '\t'); break;
      case 1: text.append(static_cast<std::size_t>(1 + pick(90)), ' '); break;
      case 2: text += '\f'; break;
      case 3: text += static_cast<char>(1 + pick(31)); break;
      case 4: text += '\r'; break;
      case 5: text += "\r\n"; break;
      case 6:
      case 7:
      case 8: text += '\n'; break;
      case 9: text.append(static_cast<std::size_t>(190 + pick(20)), static_cast<char>('A' + pick(26))); break;
      default:
        for (int n = pick(85); n > 0; --n) text += static_cast<char>('!' + pick(94));
    }
  }
  if (pick(4) == 0) text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()))), 1, '\x1a');
  return text;
}

// Random files in both layouts, both orientations, both framings, with
// random rows per page and dividers: the stream is what the model gives.
// Some files are larger than the read buffer.
class PageComposerUnderKernel : public PageComposerTest, public ::testing::WithParamInterface<ScanKernel> {};

TEST_P(PageComposerUnderKernel, RandomFilesComposeAsTheLayoutRulesSay) {
  DOVRIN_SKIP_UNLESS_THE_PROCESSOR_HAS(GetParam());
  run.textFile.UseScanKernel(GetParam());
  std::mt19937 random(1313);
  const char dividers[] = {'|', ' ', '#', '\f'};
  SetEnv("XELPORT_PRN", Path("port.out"));
  for (int round = 0; round < 40; ++round) {
    const bool twoColumns = round % 2 == 0;
    const bool landscape = round % 4 >= 2;
    const bool printer = round % 8 >= 4;
    // Every fifth round the most rows a page holds.
    const std::size_t rows = round % 5 == 4 ? 130 : 2 + random() % 11;
    const std::size_t size = round % 10 == 9 ? LineInput::kBufferSize + 5000 : 1000 + random() % 30000;
    const std::string text = RandomPageText(random, size);
    SCOPED_TRACE("round " + std::to_string(round) + (twoColumns ? ", two columns" : ", one column") +
                 (landscape ? ", landscape" : ", portrait") + (printer ? ", printer" : ", disk") + ", " +
                 std::to_string(rows) + " rows");
    PlainLayout(twoColumns ? "2" : "1", landscape ? "L" : "P");
    const std::string rowsText = (rows < 10 ? "00" : rows < 100 ? "0" : "") + std::to_string(rows);
    SetRows(rowsText.c_str(), rowsText.c_str());
    const char divider = dividers[random() % 4];
    config.settings.columnDivider.Assign(std::string(1, divider));
    if (printer) UsePort("PRN");
    else config.settings.output.Assign("D");
    WriteFile("IN.TXT", text);

    ASSERT_TRUE(PrepareOutput(ctx).Ok());
    PrintFile("IN.TXT");
    WriteOutputLine(ctx, ClosingLine(config));
    CloseOutput(ctx);
    const std::string stream = ReadFile(printer ? "port.out" : "DOVRIN.PRT");

    const Lines expected = ModelStreamLines(ModelPages(text, twoColumns, landscape, rows, divider));
    if (printer) {
      ASSERT_EQ(stream, Printer(expected));
    } else {
      ASSERT_EQ(DiskLines(stream), expected);
      ASSERT_EQ(stream, Disk(expected));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PageComposerUnderKernel, EveryScanKernel(), ScanKernelTestName);

// Esc asked for at a page break within the file: the file ends after the
// page just printed, whole, nothing of the next one read; a duplex sheet is
// still completed; the list and the message say it was stopped, and the
// next file prints whole.
TEST_F(PageComposerTest, StoppedAtAPageBreakTheFileEndsAfterAWholePage) {
  struct Case {
    const char* what;
    const char* columns;
    const char* duplex;
    std::string text;
    int stopAtAsk;
    Lines expected;
  };
  const std::string tabbed = "t1\tx\nt2\tx\nt3\tx\nt4\tx\nt5\tx\nt6\tx\n";  // read line by line
  const Case cases[] = {
      {"one column, second break",
       "1",
       "N",
       Numbered("l", 1, 13),
       2,
       {"<R>", "l1", "l2", "l3", "l4", "\f", "l5", "l6", "l7", "l8", "<R>"}},
      {"one column, lines read one at a time",
       "1",
       "N",
       tabbed,
       1,
       {"<R>", "t1      x", "t2      x", "t3      x", "t4      x", "<R>"}},
      {"two columns",
       "2",
       "N",
       Numbered("c", 1, 20),
       1,
       {"<R>", "c1" + std::string(70, ' ') + "|c5", "c2" + std::string(70, ' ') + "|c6",
        "c3" + std::string(70, ' ') + "|c7", "c4" + std::string(70, ' ') + "|c8", "<R>"}},
      {"duplex completes the sheet", "1", "Y", Numbered("l", 1, 13), 1, {"<R>", "l1", "l2", "l3", "l4", "\f", "<R>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainLayout(c.columns);
    config.settings.duplex.Assign(c.duplex);
    callbacks.stopAtAsk = c.stopAtAsk;
    callbacks.asks = 0;
    run.messageLine.Blank();
    EXPECT_EQ(PrintText(c.text), c.expected);
    EXPECT_TRUE(engine.fileStopped);
    EXPECT_EQ(engine.printedFiles.entries[0].Str(), "IN.TXT*STOPPED*     ");
    EXPECT_EQ(Message(), "Printing of IN.TXT stopped");
  }
  // Not asked to stop: the next file prints whole and is listed plainly.
  callbacks.stopAtAsk = 0;
  PlainLayout("1");
  run.messageLine.Blank();
  EXPECT_EQ(PrintText(Numbered("l", 1, 5)), (Lines{"<R>", "l1", "l2", "l3", "l4", "\f", "l5", "", "<R>"}));
  EXPECT_FALSE(engine.fileStopped);
  EXPECT_EQ(engine.printedFiles.entries[0].Str(), "IN.TXT              ");
  EXPECT_EQ(engine.printedFiles.entries[1].Str(), "IN.TXT*STOPPED*     ");
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(callbacks.filesEnded, 5);
}

// Esc at the break after a file's last full page, with no line left: the
// file was printed whole and is not counted stopped.
TEST_F(PageComposerTest, AFileThatEndsAtTheBreakIsNotStopped) {
  for (const char* columns : {"1", "2"}) {
    SCOPED_TRACE(columns);
    PlainLayout(columns);
    callbacks.stopAtAsk = 1;
    callbacks.asks = 0;
    const Lines printed = PrintText(Numbered("l", 1, columns[0] == '1' ? 4 : 8));
    EXPECT_EQ(printed.size(), 6u);
    EXPECT_EQ(callbacks.asks, 1);
    EXPECT_FALSE(engine.fileStopped);
    EXPECT_EQ(engine.printedFiles.entries[0].Str(), "IN.TXT              ");
    EXPECT_EQ(Message(), "");
  }
}

}  // namespace
}  // namespace dovrin::testing
