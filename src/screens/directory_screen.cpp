// The directory browser: its description, fill and accept steps, the key
// actions, the sort with its message on the screen, and the loop that runs
// the screen until F3.
#include "screens/directory_screen.h"

#include <array>

namespace dovrin {

namespace {

// Flag word of the mark fields: enterable, typed letters upper-cased.
constexpr uint16_t kFlagsMark = kUpperCase;  // 0x0100
// The names' colour: the common palette's word 11, which this screen makes
// bright white on blue (the names' low-intensity flag shows them normal).
constexpr uint16_t kColourName = 11;
constexpr uint16_t kNameColourWord = 0x0071;
constexpr uint16_t kColourBackground = 0;  // the control block's background colour

constexpr int kFixedFields = 8;

constexpr int LineColumnGroup(int line) { return (line - 1) / kLinesPerColumn; }
constexpr int LineRow(int line) { return 3 + (line - 1) % kLinesPerColumn; }
constexpr int MarkColumn(int line) { return 2 + 16 * LineColumnGroup(line); }
constexpr int NameColumn(int line) { return 4 + 16 * LineColumnGroup(line); }

constexpr std::array<FieldSpec, kFixedFields + 2 * kPageLines> MakeDirectoryFields() {
  std::array<FieldSpec, kFixedFields + 2 * kPageLines> f{};
  f[0] = {22, 68, 10, kFlagsOutput, kColourBackground, kSortLabelName.data()};
  f[1] = {23, 2, 79, kFlagsOutput, kColourYellow, nullptr};  // message field
  // The legends, 13 columns apart; their texts come from the key table.
  for (int k = 0; k <= directory_field::kLegendClear - directory_field::kLegendEnter; ++k)
    f[directory_field::kLegendEnter + k - 1] = {24, 3 + 13 * k, 12, kFlagsOutput, kColourYellowOnGreen, nullptr};
  for (int k = 1; k <= kPageLines; ++k) {
    f[directory_field::Mark(k) - 1] = {LineRow(k), MarkColumn(k), 1, kFlagsMark, kColourMagenta, nullptr};
    f[directory_field::Name(k) - 1] = {LineRow(k), NameColumn(k), 13, kFlagsOutputDim, kColourName, nullptr};
  }
  return f;
}
constexpr auto kDirectoryFields = MakeDirectoryFields();

// The literal texts become fields 199 to 201, in screen order.
constexpr TextSpec kDirectoryTexts[] = {
    {1, 33, "CURRENT DIRECTORY"},
    {22, 3, "(Press Enter to Select or De-select Entry, F2 to Sort Entries by"},
    {22, 78, ")"},
};

constexpr FormLayout kDirectoryForm = {kDirectoryFields, kDirectoryTexts, {0, {}, false}, kDirectoryScreenFields};

// What a key does to the browser once the dialogue has taken over the
// marks typed; F3 has none: it leaves the browser, which then prints the
// selection.
using BrowserCommand = void (*)(BrowserContext&);

void ToggleMark(BrowserContext& b) { ToggleMarkUnderCursor(b.d.run, b.screen); }
void Sort(BrowserContext& b) { SortDirectoryList(b.d, b.screen); }
void PageUp(BrowserContext& b) { PreviousPage(b.screen); }
void PageDown(BrowserContext& b) { NextPage(b.screen); }
void ClearMarks(BrowserContext& b) { ClearAllMarks(b.screen); }
void KeepBrowsing(BrowserContext&) {}

constexpr FormKey<BrowserCommand> kDirectoryKeys[] = {
    {kKeyEnter, ActionCode::kAccept, directory_field::kLegendEnter, "En Select   ", &ToggleMark},
    {kKeyF2, ActionCode::kAccept, directory_field::kLegendSort, kSortLegendName, &Sort},
    {kKeyF3, ActionCode::kLeave, directory_field::kLegendPrint, "F3 Print Sel", nullptr},
    {kKeyF7, ActionCode::kAccept, directory_field::kLegendPageUp, "F7 Page Up  ", &PageUp},
    {kKeyF8, ActionCode::kAccept, directory_field::kLegendPageDown, "F8 Page Down", &PageDown},
    {kKeyF9, ActionCode::kAccept, directory_field::kLegendClear, "F9 Cancl All", &ClearMarks},
};

auto DirectorySteps(DirectoryScreen& screen) {
  return StepsOf([&] { FillDirectoryScreen(screen); }, [&] { AcceptDirectoryScreen(screen); });
}

}  // namespace

void InitDirectoryScreen(DirectoryScreen& screen) {
  InitScreenState(screen.state, kDirectoryForm, "ZH", kDirectoryKeys, directory_field::kMessage);
  screen.state.map.palette.entries[kColourName - 1] = kNameColourWord;
  screen.state.pageKeysAsFunctionKeys = true;
  screen.sortLabel.Assign(kSortLabelName);
}

void PrepareDirectoryBrowser(DirectoryScreen& screen) {
  const ScreenMap& m = screen.state.map;
  for (int k = 1; k <= kPageLines; ++k) {
    screen.linePositions[k - 1].first = static_cast<int16_t>(m.Start(directory_field::Mark(k)) - 1);
    screen.linePositions[k - 1].second = static_cast<int16_t>(m.Start(directory_field::Name(k)) + 13);
  }
  screen.list.Clear();
}

void FillDirectoryScreen(DirectoryScreen& screen) {
  ScreenMap& m = screen.state.map;
  m.SetFieldText(directory_field::kSortLabel, screen.sortLabel.View());
  for (int k = 1; k <= kPageLines; ++k) {
    const DirectoryEntry& e = screen.list.Entry(screen.firstShown + k - 1);
    m.SetFieldText(directory_field::Mark(k), e.mark.View());
    m.SetFieldText(directory_field::Name(k), e.name.View());
  }
}

void AcceptDirectoryScreen(DirectoryScreen& screen) {
  const ScreenMap& m = screen.state.map;
  for (int k = 1; k <= kPageLines; ++k)
    screen.list.Entry(screen.firstShown + k - 1).mark.Assign(m.FieldText(directory_field::Mark(k)));
}

int LineUnderCursor(const DirectoryScreen& screen) {
  const int cursor = screen.state.map.control.cursor.signedValue();
  for (int k = 1; k <= kPageLines; ++k) {
    const LinePosition& p = screen.linePositions[k - 1];
    if (p.first < cursor && p.second > cursor) return k;
  }
  return 0;
}

void ToggleMarkUnderCursor(RunState& run, DirectoryScreen& screen) {
  const int line = LineUnderCursor(screen);
  if (line == 0) {
    run.messageLine.Assign(directory_message::kCursorNotOnLine);
    return;
  }
  DirectoryEntry& e = screen.list.Entry(screen.firstShown + line - 1);
  if (e.IsMarked()) {
    e.mark.Blank();
    --screen.selectionCount;
  } else {
    e.mark.Assign("*");
    ++screen.selectionCount;
  }
}

void PreviousPage(DirectoryScreen& screen) {
  screen.firstShown = static_cast<int16_t>(screen.firstShown - kPageLines);
  if (screen.firstShown < 1) screen.firstShown = 1;
  screen.lastShown = static_cast<int16_t>(screen.firstShown + kPageLines - 1);
}

void NextPage(DirectoryScreen& screen) {
  // Paging goes by the table's capacity: pages after the last file show
  // empty lines.
  screen.firstShown = static_cast<int16_t>(screen.firstShown + kPageLines);
  screen.lastShown = static_cast<int16_t>(screen.firstShown + kPageLines - 1);
  if (screen.lastShown > DirectoryList::kCapacity) {
    screen.lastShown = DirectoryList::kCapacity;
    screen.firstShown = DirectoryList::kCapacity - kPageLines + 1;
  }
}

void ClearAllMarks(DirectoryScreen& screen) {
  for (DirectoryEntry& e : screen.list.entries) e.mark.Blank();
  screen.selectionCount = 0;
}

void SortDirectoryList(Dialogue& d, DirectoryScreen& screen) {
  ScreenMap& m = screen.state.map;
  auto steps = DirectorySteps(screen);
  // The message is on the screen while the list is sorted.
  d.run.messageLine.Assign(directory_message::kSorting);
  ShowScreen(d, screen.state, steps);

  const bool byName = screen.sortLabel.Is(kSortLabelName);
  SortEntries(screen.list, byName ? SortOrder::kNameAndExtension : SortOrder::kExtensionAndName);
  screen.sortLabel.Assign(byName ? kSortLabelExtension : kSortLabelName);
  m.SetFieldText(directory_field::kLegendSort, byName ? kSortLegendExtension : kSortLegendName);

  ClearMessage(d, screen.state);
  screen.firstShown = 1;
  screen.lastShown = kPageLines;
  ShowScreen(d, screen.state, steps);
}

void RunDirectoryBrowser(BrowserContext& browser) {
  DirectoryScreen& screen = browser.screen;
  RunState& run = browser.d.run;
  // Files made or removed since the browser was last open are seen; marks
  // and order stay for the files still there.
  ListCurrentDirectory(screen.list, run, browser.print.engine.output.file.Descriptor(), screen.readDirectory);
  if (screen.list.moreThanListed && run.messageLine.IsBlank()) run.messageLine.Assign(kOnlyFirstListed);
  auto steps = DirectorySteps(screen);
  for (;;) {
    RunScreen(browser.d, screen.state, steps);
    const BrowserCommand command = CommandOf(kDirectoryKeys, screen.state.KeyCode(), &KeepBrowsing);
    if (command == nullptr) break;
    command(browser);
  }
  if (screen.selectionCount >= 1) PrintSelection(browser);
}

}  // namespace dovrin
