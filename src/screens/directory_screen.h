// The directory browser ("ZH"): the list of the current directory, 95
// entries a page in five columns of 19 lines. Enter marks and unmarks the
// entry under the cursor, F2 sorts the whole list by name or by extension,
// F7/F8 (PgUp/PgDn) page, F9 clears every mark, F3 leaves and prints every
// marked file in list order through the main options screen and the print
// engine.
//
// The mark fields are the only enterable fields; what is typed into them is
// taken over into the list by the accept step of Enter, F2, F7, F8 and F9.
#pragma once
#include <cstdint>
#include <string_view>

#include "print/print_engine.h"
#include "screens/dialogue.h"
#include "screens/directory_list.h"
#include "screens/main_screen.h"

namespace dovrin {

namespace directory_field {
constexpr int kSortLabel = 1;
constexpr int kMessage = 2;
constexpr int kLegendEnter = 3;  // legends 3 to 8
constexpr int kLegendSort = 4;
constexpr int kLegendPrint = 5;
constexpr int kLegendPageUp = 6;
constexpr int kLegendPageDown = 7;
constexpr int kLegendClear = 8;
// Page line k (1 to 95): its mark in field 7 + 2k, its name in 8 + 2k.
constexpr int Mark(int line) { return 7 + 2 * line; }
constexpr int Name(int line) { return 8 + 2 * line; }
constexpr int kTitle = 199;
constexpr int kHelp = 200;
constexpr int kHelpClose = 201;
}  // namespace directory_field

constexpr int kDirectoryScreenFields = 201;
constexpr int kPageLines = 95;
constexpr int kLinesPerColumn = 19;

namespace directory_message {
constexpr std::string_view kSorting = " SORTING";
constexpr std::string_view kCursorNotOnLine = "CURSOR NOT ON A VALID LINE";
}  // namespace directory_message

constexpr std::string_view kSortLabelName = "Name & Ext";
constexpr std::string_view kSortLabelExtension = "Ext & Name";
constexpr std::string_view kSortLegendName = "F2 Sort N/E ";
constexpr std::string_view kSortLegendExtension = "F2 Sort E/N ";

// For a page line: the map position of its mark field minus 1 and of its
// name field plus 13; the cursor is on the line strictly between the two.
struct LinePosition {
  int16_t first = 0;
  int16_t second = 0;
};

struct DirectoryScreen {
  ScreenState state;
  DirectoryList list;
  int16_t firstShown = 1;  // entry on page line 1
  int16_t lastShown = 95;  // firstShown + 94
  // Selections made with Enter minus deselections with Enter since
  // start-up or the last F9; printing leaves it alone.
  int16_t selectionCount = 0;
  Text<10> sortLabel;  // the order the next F2 applies
  LinePosition linePositions[kPageLines];
  DirectoryReader readDirectory = &ReadOrdinaryFiles;
};

// Builds the map (with the browser's own palette word 11) and the key table.
void InitDirectoryScreen(DirectoryScreen& screen);

// Start-up: the line positions from the field table, every entry empty.
void PrepareDirectoryBrowser(DirectoryScreen& screen);

void FillDirectoryScreen(DirectoryScreen& screen);
void AcceptDirectoryScreen(DirectoryScreen& screen);

// The page line under the control block's cursor, or 0 when none.
int LineUnderCursor(const DirectoryScreen& screen);

// Key actions after an accepted key.
void ToggleMarkUnderCursor(RunState& run, DirectoryScreen& screen);  // Enter
void PreviousPage(DirectoryScreen& screen);                          // F7
void NextPage(DirectoryScreen& screen);                              // F8
void ClearAllMarks(DirectoryScreen& screen);                         // F9

// F2: shows " SORTING", sorts all 1000 entries by the label's order,
// switches label and legend, and shows page 1.
void SortDirectoryList(Dialogue& d, DirectoryScreen& screen);

// What the browser works with besides its own screen.
struct BrowserContext {
  Dialogue& d;
  DirectoryScreen& screen;
  MainScreen& mainScreen;
  MainScreenData mainData;
  PrintContext& print;
};

// Runs the browser until F3; then, if anything was selected with Enter,
// prints the selection.
void RunDirectoryBrowser(BrowserContext& browser);

// Every marked entry in list order: its name into fileName, the main
// screen shown (or run, with Stop Before Print "Y"), the file printed, the
// mark removed. Meanwhile the main screen's F1 to F4 are disabled and their
// legends blank; afterwards each is as it was before.
void PrintSelection(BrowserContext& browser);

}  // namespace dovrin
