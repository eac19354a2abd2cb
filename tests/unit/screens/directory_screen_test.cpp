// The directory browser over the real screen handler: what it shows, the
// cursor's line, marking and its count, paging, the sort on the screen,
// and printing the selection through the main screen and the print engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_directory.h"
#include "forms_fixture.h"
#include "platform/dos_services.h"
#include "screens/directory_screen.h"

namespace dovrin {
namespace {

using testing::FormsTest;
using testing::HandlerHarness;

class DirectoryTest : public FormsTest {
 protected:
  DirectoryTest() {
    InitDirectoryScreen(*dir);
    PrepareDirectoryBrowser(*dir);
    ResetPrintedFilesList(*engine);
    CaptureHeadingDate(*engine, 2026, 12, 24);
    config.settings.stopBeforePrint.Assign("N");
    // The browser reads the directory each time it opens; here the
    // directory holds what the test put into the list.
    listSetUp = &dir->list;
    dir->readDirectory = &ReadTheListSetUp;
  }

  static inline const DirectoryList* listSetUp = nullptr;
  static int16_t ReadTheListSetUp(const char*, std::vector<ListedFile>& files) {
    files.clear();
    uint64_t inode = 1;
    for (int i = 1; i <= DirectoryList::kCapacity; ++i) {
      const DirectoryEntry& e = listSetUp->Entry(i);
      if (e.IsEmpty()) continue;
      const std::string_view real = listSetUp->RealName(i);
      files.push_back({std::string(real.empty() ? e.name.Trimmed() : real), 0, inode++});
    }
    return kServiceOk;
  }

  // Entries 1 to n named F001.TXT onwards.
  void ListFiles(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.TXT", i);
      dir->list.Entry(i).SetName(name);
    }
  }
  void RunBrowser() {
    BrowserContext browser{d, *dir, *mainScreen, printData, print};
    RunDirectoryBrowser(browser);
  }
  ScreenMap& DirMap() { return dir->state.map; }
  // The directory screen's entry calls, in order.
  std::vector<const HandlerHarness::Call*> BrowserEntries() const {
    std::vector<const HandlerHarness::Call*> entries;
    for (const auto* c : h.Entries())
      if (c->data.size() == DirDataSize()) entries.push_back(c);
    return entries;
  }
  std::size_t DirDataSize() const { return dir->state.map.dataOffset[kDirectoryScreenFields]; }
  // The marks of page lines 1 to n as a call showed them.
  std::string MarksShown(const HandlerHarness::Call& call, int n) {
    std::string marks;
    for (int k = 1; k <= n; ++k) marks += FieldAt(call, DirMap(), directory_field::Mark(k));
    return marks;
  }
  std::string Marks(int n) const {
    std::string marks;
    for (int i = 1; i <= n; ++i) marks += dir->list.Entry(i).mark[0];
    return marks;
  }
  void ShiftTab() { h.keyboard.AddExtended(kScanTab, kShiftHeld); }
  void Up() { h.keyboard.AddExtended(kScanUp); }
  void PgDn() { h.keyboard.AddExtended(kScanPgDn); }
  void CtrlPgDn() { h.keyboard.AddExtended(kScanCtrlPgDn, kCtrlHeld); }

  std::unique_ptr<DirectoryScreen> dir = std::make_unique<DirectoryScreen>();
  std::unique_ptr<PrintEngine> engine = std::make_unique<PrintEngine>();
  MainScreenData printData{*run, config, engine->printedFiles};

  // Program control's part while a file prints: show the main screen.
  class ShowingCallbacks : public PrintCallbacks {
   public:
    explicit ShowingCallbacks(DirectoryTest& t) : t_(t) {}
    void ShowMainScreen() override { dovrin::ShowMainScreen(t_.d, *t_.mainScreen, t_.printData); }
    void LockConfigurationArea() override {}
    void ClearMainScreenMessage() override { t_.MainMap().BlankField(main_field::kMessage); }
    // Esc, as program control sees it, at every page break once set.
    bool StopRequested() override { return escPressed; }
    bool escPressed = false;

   private:
    DirectoryTest& t_;
  } callbacks{*this};
  PrintContext print{config, *run, *engine, callbacks};
};

TEST_F(DirectoryTest, ShowsFiveColumnsOfNineteenLinesWithItsTexts) {
  ListFiles(100);
  h.F(3);
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(DirMap().fieldCount, 201);
  EXPECT_EQ(DirMap().FieldText(directory_field::kTitle), "CURRENT DIRECTORY");
  EXPECT_EQ(DirMap().Start(directory_field::kHelpClose), MapPosition(22, 78));
  EXPECT_EQ(h.Row(1).substr(32, 17), "CURRENT DIRECTORY");
  // Line k is entry k: down the columns, 19 to a column.
  struct Place {
    int row, column, entry;
  };
  for (const Place& p : {Place{3, 4, 1}, Place{21, 4, 19}, Place{3, 20, 20}, Place{11, 36, 47}, Place{21, 68, 95}})
    EXPECT_EQ(h.Row(p.row).substr(p.column - 1, 8), dir->list.Entry(p.entry).name.View().substr(0, 8)) << p.entry;
  EXPECT_EQ(h.Row(22).substr(2), "(Press Enter to Select or De-select Entry, F2 to Sort Entries by Name & Ext)  ");
  EXPECT_EQ(h.Row(24).substr(2), "En Select    F2 Sort N/E  F3 Print Sel F7 Page Up   F8 Page Down F9 Cancl All ");
  // The names' palette word is this screen's own; the others are the common ones.
  for (int w = 0; w < 32; ++w) EXPECT_EQ(DirMap().palette.entries[w].get(), w == 10 ? 0x0071 : kFormPalette[w]) << w;
}

TEST_F(DirectoryTest, ADirectoryOfMoreFilesThanTheListSaysOnlyTheFirstAreListed) {
  for (const int files : {1000, 1001}) {
    SCOPED_TRACE(files);
    PrepareDirectoryBrowser(*dir);
    // A full list; the directory holds one file more in the second case.
    ListFiles(999);
    dir->list.Entry(1000).SetName("LAST.TXT");
    if (files == 1001) {
      static int16_t (*const base)(const char*, std::vector<ListedFile>&) = &ReadTheListSetUp;
      dir->readDirectory = [](const char* d, std::vector<ListedFile>& f) -> int16_t {
        const int16_t code = base(d, f);
        f.push_back({"ONE-TOO-MANY.TXT", 0, 99999});
        return code;
      };
    }
    h.calls.clear();
    h.F(3);
    RunBrowser();
    ASSERT_FALSE(h.ranOut);
    const auto entries = BrowserEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(FieldAt(*entries[0], DirMap(), directory_field::kMessage),
              Padded(files == 1000 ? "" : "More files than the list holds: only the first 1000 are listed", 79));
    dir->readDirectory = &ReadTheListSetUp;
  }
}

TEST_F(DirectoryTest, TheCursorIsOnALineFromItsMarkToTheEndOfItsName) {
  struct Case {
    int row, column, line;
  };
  const Case cases[] = {
      {3, 2, 1},    {3, 3, 1},  {3, 4, 1}, {3, 16, 1}, {3, 17, 0}, {3, 18, 20}, {4, 66, 78},
      {21, 80, 95}, {21, 1, 0}, {2, 2, 0}, {1, 33, 0}, {22, 3, 0}, {23, 2, 0},
  };
  for (const Case& c : cases) {
    DirMap().control.cursor = static_cast<uint16_t>(MapPosition(c.row, c.column));
    EXPECT_EQ(LineUnderCursor(*dir), c.line) << "row " << c.row << " column " << c.column;
  }
  DirMap().control.cursor.setSigned(-1);  // outside the map
  EXPECT_EQ(LineUnderCursor(*dir), 0);
}

TEST_F(DirectoryTest, EnterTogglesTheLineUnderTheCursorAndCountsOnlyItsOwnChanges) {
  struct Case {
    const char* what;
    std::function<void(HandlerHarness&)> keys;
    const char* shown;  // marks of lines 1 to 3 at the last entry
    int16_t count;
  };
  const Case cases[] = {
      {"Enter marks", [](HandlerHarness& h) { h.Enter(); }, "*  ", 1},
      {"Enter twice unmarks",
       [](HandlerHarness& h) {
         h.Enter();
         h.Enter();
       },
       "   ", 0},
      {"Enter on the second line",
       [](HandlerHarness& h) {
         h.Tab();
         h.Enter();
       },
       " * ", 1},
      {"two lines",
       [](HandlerHarness& h) {
         h.Enter();
         h.Tab(2);
         h.Enter();
       },
       "* *", 2},
      {"a typed mark taken over by F7 is not counted",
       [](HandlerHarness& h) {
         h.Type("*");
         h.F(7);
       },
       "*  ", 0},
      {"a typed mark then Enter on its line unmarks it",
       [](HandlerHarness& h) {
         h.Type("*");
         h.keyboard.AddExtended(kScanTab, kShiftHeld);
         h.Enter();
       },
       "   ", -1},
      {"F9 clears every mark and the count",
       [](HandlerHarness& h) {
         h.Enter();
         h.Tab();
         h.Type("*");
         h.F(9);
       },
       "   ", 0},
      {"a mark typed just before F3 is not taken over", [](HandlerHarness& h) { h.Type("*"); }, "   ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareDirectoryBrowser(*dir);
    dir->selectionCount = 0;
    // Names that are not there, so a selection left is printed as not found.
    ListFiles(3);
    h.calls.clear();
    DirMap().control.cursor = 0;
    c.keys(h);
    h.F(3);
    RunBrowser();
    ASSERT_FALSE(h.ranOut);
    const auto entries = BrowserEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(MarksShown(*entries.back(), 3), c.shown);
    EXPECT_EQ(dir->selectionCount, c.count);
    // Without a selection nothing is printed and the list keeps its marks;
    // a printed selection leaves none.
    EXPECT_EQ(Marks(3), c.count >= 1 ? "   " : c.shown);
  }
}

TEST_F(DirectoryTest, EnterOffTheLinesSaysSoOnTheNextDisplay) {
  ListFiles(3);
  Up();  // from line 1 onto the row above the list
  h.Enter();
  h.F(3);
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  const auto entries = BrowserEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(FieldAt(*entries[1], DirMap(), directory_field::kMessage), Padded("CURSOR NOT ON A VALID LINE", 79));
  EXPECT_EQ(Marks(3), "   ");
  EXPECT_EQ(dir->selectionCount, 0);
}

TEST_F(DirectoryTest, PagesGoByTheTableNotByTheFilesListed) {
  struct Case {
    int16_t first;
    void (*page)(DirectoryScreen&);
    int16_t expectedFirst, expectedLast;
  };
  const Case cases[] = {
      {1, PreviousPage, 1, 95},   {1, NextPage, 96, 190},     {96, PreviousPage, 1, 95},  {40, PreviousPage, 1, 95},
      {811, NextPage, 906, 1000}, {856, NextPage, 906, 1000}, {906, NextPage, 906, 1000}, {906, PreviousPage, 811, 905},
  };
  for (const Case& c : cases) {
    dir->firstShown = c.first;
    dir->lastShown = static_cast<int16_t>(c.first + 94);
    c.page(*dir);
    EXPECT_EQ(dir->firstShown, c.expectedFirst) << c.first;
    EXPECT_EQ(dir->lastShown, c.expectedLast) << c.first;
  }
  // F8 from page 1 reaches the last page on the tenth press.
  dir->firstShown = 1;
  for (int i = 0; i < 9; ++i) NextPage(*dir);
  EXPECT_EQ(dir->firstShown, 856);
  NextPage(*dir);
  EXPECT_EQ(dir->firstShown, 906);
}

TEST_F(DirectoryTest, PageKeysActAsF7AndF8AndTheirCtrlFormsAreInvalid) {
  ListFiles(250);
  PgDn();
  h.F(8);
  h.PgUp();
  CtrlPgDn();
  h.F(1);
  h.F(3);
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  const auto entries = BrowserEntries();
  ASSERT_EQ(entries.size(), 6u);
  auto firstName = [&](const HandlerHarness::Call* call) {
    return std::string(FieldAt(*call, DirMap(), directory_field::Name(1)));
  };
  EXPECT_EQ(firstName(entries[1]), Padded("F096.TXT", 13));
  EXPECT_EQ(firstName(entries[2]), Padded("F191.TXT", 13));
  EXPECT_EQ(firstName(entries[3]), Padded("F096.TXT", 13));
  EXPECT_EQ(FieldAt(*entries[4], DirMap(), directory_field::kMessage), Padded("PFkey S8 is invalid.", 79));
  EXPECT_EQ(FieldAt(*entries[5], DirMap(), directory_field::kMessage), Padded("PFkey F1 is invalid.", 79));
  EXPECT_EQ(dir->firstShown, 96);
  // Page 3 of 250 files: lines after the last file are empty.
  EXPECT_EQ(FieldAt(*entries[2], DirMap(), directory_field::Name(60)), Padded("F250.TXT", 13));
  EXPECT_EQ(FieldAt(*entries[2], DirMap(), directory_field::Name(61)), std::string(13, ' '));
}

TEST_F(DirectoryTest, F2ShowsSortingFirstThenPageOneInTheNewOrder) {
  const char* names[] = {"B.C", "A.Z", "C", "A.B"};
  for (int i = 0; i < 4; ++i) dir->list.Entry(i + 1).SetName(names[i]);
  for (int i = 5; i <= 120; ++i) dir->list.Entry(i).SetName("Z" + std::to_string(i));
  PgDn();
  h.F(2);
  h.F(2);
  h.F(3);
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  // The display made before the sort: the message, and the page as it was.
  const HandlerHarness::Call* sorting = nullptr;
  std::size_t sortingAt = 0;
  for (std::size_t i = 0; i < h.calls.size() && !sorting; ++i)
    if (FieldAt(h.calls[i], DirMap(), directory_field::kMessage) == Padded(" SORTING", 79)) {
      sorting = &h.calls[i];
      sortingAt = i;
    }
  ASSERT_NE(sorting, nullptr);
  ASSERT_GT(h.calls.size(), sortingAt + 1);
  EXPECT_EQ(h.calls[sortingAt + 1].functions & kFunctionDisplay, kFunctionDisplay);
  EXPECT_EQ(FieldAt(*sorting, DirMap(), directory_field::Name(1)), Padded("Z96", 13));

  const auto entries = BrowserEntries();
  ASSERT_EQ(entries.size(), 4u);
  auto shown = [&](const HandlerHarness::Call* call, int line) {
    return std::string(FieldAt(*call, DirMap(), directory_field::Name(line)).substr(0, 4));
  };
  // After the first F2: by name, page 1, the label for the next order.
  EXPECT_EQ(shown(entries[2], 1) + shown(entries[2], 2) + shown(entries[2], 3) + shown(entries[2], 4),
            "A.B A.Z B.C C   ");
  EXPECT_EQ(FieldAt(*entries[2], DirMap(), directory_field::kSortLabel), "Ext & Name");
  EXPECT_EQ(FieldAt(*entries[2], DirMap(), directory_field::kLegendSort), "F2 Sort E/N ");
  EXPECT_EQ(FieldAt(*entries[2], DirMap(), directory_field::kMessage), std::string(79, ' '));
  // After the second: by extension, files without one first.
  EXPECT_EQ(shown(entries[3], 1) + shown(entries[3], 2), "C   Z10 ");
  EXPECT_EQ(FieldAt(*entries[3], DirMap(), directory_field::kSortLabel), "Name & Ext");
  EXPECT_EQ(FieldAt(*entries[3], DirMap(), directory_field::kLegendSort), "F2 Sort N/E ");
  EXPECT_EQ(h.Row(22).substr(67, 12), "Name & Ext) ");
  EXPECT_EQ(dir->firstShown, 1);
}

// Printing needs a scratch directory for the files and the disk output.
class SelectionTest : public DirectoryTest {
 protected:
  SelectionTest() {
    config.settings.columns.Assign("1");
    config.settings.printHeading.Assign("N");
    config.settings.duplex.Assign("N");
    config.settings.stopBeforePrint.Assign("N");
    const char* names[] = {"A.TXT", "GONE.TXT", "B.TXT"};
    for (int i = 0; i < 3; ++i) dir->list.Entry(i + 1).SetName(names[i]);
    tmp.Write("A.TXT", "text of a\n");
    tmp.Write("B.TXT", "text of b\n");
    EXPECT_TRUE(PrepareOutput(print).Ok());
  }
  std::string Output() {
    CloseOutput(print);
    return testing::ReadWholeFile(tmp.Path("DOVRIN.PRT"));
  }
  // Marks lines 1 to n with Enter, then leaves with F3.
  void MarkAndLeave(int n) {
    for (int k = 1; k <= n; ++k) {
      h.Enter();
      if (k < n) h.Tab();
    }
    h.F(3);
  }
  std::string Listed(int entry) const { return std::string(engine->printedFiles.entries[entry - 1].Trimmed()); }

  testing::TempDirectory tmp;
  testing::WorkingDirectoryGuard cwd{tmp.Path()};
};

TEST_F(SelectionTest, MarkedEntriesArePrintedInListOrderAndAFailureDoesNotStopThem) {
  MarkAndLeave(4);  // line 4 is past the last file
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  const std::string out = Output();
  const std::size_t a = out.find("text of a"), b = out.find("text of b");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  // The marked empty line names no file: no list entry, no message.
  EXPECT_EQ(Listed(1), "B.TXT");
  EXPECT_EQ(Listed(2), "GONE.TXT*NOT FND*");
  EXPECT_EQ(Listed(3), "A.TXT");
  EXPECT_EQ(Listed(4), "CTL file Format is:");
  EXPECT_EQ(Marks(4), "    ");
  EXPECT_EQ(dir->selectionCount, 4);
  // B.TXT's screen carried the failure's message.
  h.F(3);
  RunMain();
  EXPECT_EQ(FieldAt(*h.Entries().back(), MainMap(), main_field::kMessage), std::string(55, ' '));

  // The failure of the last one reaches the next main screen.
  DirMap().control.cursor = 0;  // line 1
  h.Tab();
  h.Enter();
  h.F(3);
  RunBrowser();
  EXPECT_EQ(Listed(1), "GONE.TXT*NOT FND*");
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(FieldAt(*h.Entries().back(), MainMap(), main_field::kMessage),
            Padded("File not found - Please re-enter", 55));
}

// Esc while a marked file prints: it ends after the page printed, listed
// *STOPPED*, and the files marked after it are not printed; they keep
// their marks for another try.
TEST_F(SelectionTest, EscEndsTheSelectionAtTheFileItStopped) {
  std::string longText;
  for (int i = 1; i <= 300; ++i) longText += "long line " + std::to_string(i) + "\n";
  tmp.Write("A.TXT", longText);
  callbacks.escPressed = true;
  MarkAndLeave(3);
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(Listed(1), "A.TXT*STOPPED*");
  EXPECT_EQ(Listed(2), "CTL file Format is:");
  EXPECT_EQ(run->messageLine.Trimmed(), "Printing of A.TXT stopped");
  const std::string marks = Marks(3);
  EXPECT_EQ(marks[0], ' ');
  EXPECT_NE(marks.substr(1), "  ") << "the files not printed lost their marks";
  const std::string out = Output();
  EXPECT_NE(out.find("long line 1\r\n"), std::string::npos);
  EXPECT_EQ(out.find("long line 300"), std::string::npos);
  EXPECT_EQ(out.find("text of b"), std::string::npos);
}

TEST_F(SelectionTest, TheMainScreenKeysComeBackAsTheyWereBeforeThePrinting) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "configuration area locked" : "not locked");
    InitMainScreen(*mainScreen);
    if (locked) {
      mainScreen->state.keyTable.Set(2, ActionCode::kDisabled);
      MainMap().BlankField(main_field::kLegendF2);
    }
    std::vector<ActionCode> keysBefore;
    std::string legendsBefore;
    for (int key = 1; key <= 4; ++key) {
      keysBefore.push_back(mainScreen->state.keyTable.For(key));
      legendsBefore += MainMap().FieldText(main_field::kLegendF1 + key - 1);
    }
    h.calls.clear();
    PrepareDirectoryBrowser(*dir);
    dir->list.Entry(1).SetName("A.TXT");
    dir->selectionCount = 0;
    MarkAndLeave(1);
    RunBrowser();
    ASSERT_FALSE(h.ranOut);
    // While the file was printed the main screen showed no legends for F1 to F4.
    bool shownWhilePrinting = false;
    for (const auto& call : h.calls) {
      if (call.data.size() != MainMap().dataOffset[kMainScreenFields]) continue;
      shownWhilePrinting = true;
      for (int field = main_field::kLegendF1; field <= main_field::kLegendF4; ++field)
        EXPECT_EQ(FieldAt(call, MainMap(), field), std::string(10, ' ')) << field;
    }
    EXPECT_TRUE(shownWhilePrinting);
    for (int key = 1; key <= 4; ++key) EXPECT_EQ(mainScreen->state.keyTable.For(key), keysBefore[key - 1]) << key;
    std::string legendsAfter;
    for (int key = 1; key <= 4; ++key) legendsAfter += MainMap().FieldText(main_field::kLegendF1 + key - 1);
    EXPECT_EQ(legendsAfter, legendsBefore);
  }
}

TEST_F(SelectionTest, StopBeforePrintRunsTheMainScreenForEachFileWithOnlyEnterLeavingIt) {
  config.settings.stopBeforePrint.Assign("Y");
  h.Enter();
  h.Tab(2);
  h.Enter();
  h.F(3);  // leaves the browser: A.TXT and B.TXT are marked
  h.F(3);  // on the main screen for A.TXT: disabled now
  h.Enter();
  h.keyboard.AddExtended(kScanCtrlEnd, kCtrlHeld);  // B.TXT's name erased and A.TXT typed instead
  h.Type("A.TXT");
  h.Enter();
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  std::vector<const HandlerHarness::Call*> mainEntries;
  for (const auto* c : h.Entries())
    if (c->data.size() == MainMap().dataOffset[kMainScreenFields]) mainEntries.push_back(c);
  ASSERT_EQ(mainEntries.size(), 3u);
  EXPECT_EQ(FieldAt(*mainEntries[0], MainMap(), main_field::kFileName), Padded("A.TXT", 31));
  EXPECT_EQ(FieldAt(*mainEntries[1], MainMap(), main_field::kMessage), Padded("PFkey F3 is invalid.", 55));
  EXPECT_EQ(FieldAt(*mainEntries[2], MainMap(), main_field::kFileName), Padded("B.TXT", 31));
  EXPECT_EQ(Listed(1), "A.TXT");
  EXPECT_EQ(Listed(2), "A.TXT");
  const std::string out = Output();
  EXPECT_EQ(out.find("text of b"), std::string::npos);
  EXPECT_NE(out.find("text of a"), out.rfind("text of a"));
}

// A name blanked at a stop prints nothing and says nothing, as a blank
// name on the main screen does.
TEST_F(SelectionTest, ANameBlankedAtAStopPrintsNothingAndSaysNothing) {
  config.settings.stopBeforePrint.Assign("Y");
  h.Enter();
  h.F(3);                                   // A.TXT is marked
  h.keyboard.AddExtended(0x75, kCtrlHeld);  // its name erased at the stop
  h.Enter();
  h.F(3);
  RunBrowser();
  RunMain();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(Listed(1), "CTL file Format is:");
  EXPECT_EQ(Marks(1), " ");
  EXPECT_EQ(FieldAt(*h.Entries().back(), MainMap(), main_field::kMessage), std::string(55, ' '));
  EXPECT_EQ(Output(), "");
}

TEST_F(SelectionTest, StopBeforePrintTurnedOffAtTheFirstStopLetsTheRestPrintWithoutStopping) {
  config.settings.stopBeforePrint.Assign("Y");
  h.Enter();
  h.Tab(2);
  h.Enter();
  h.F(3);    // A.TXT and B.TXT are marked
  h.Tab(2);  // on the main screen for A.TXT: Stop Before Print set to N
  h.Type("N");
  h.Enter();
  h.Enter();  // would end a second stop, for B.TXT
  RunBrowser();
  ASSERT_FALSE(h.ranOut);
  int mainEntries = 0;
  for (const auto* c : h.Entries())
    if (c->data.size() == MainMap().dataOffset[kMainScreenFields]) ++mainEntries;
  EXPECT_EQ(mainEntries, 1);
  EXPECT_EQ(Listed(1), "B.TXT");
  EXPECT_EQ(Listed(2), "A.TXT");
}

}  // namespace
}  // namespace dovrin
