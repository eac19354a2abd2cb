// Page composition: prints one text file. Lines are read into a fixed page
// buffer of one or two columns; a page is printed, behind its set-up lines
// and heading, only when the next line no longer fits or the file ends, so
// trailing blank rows are left out and no empty page is ever printed.
// Nothing is allocated while a file prints.
#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "print/print_engine.h"
#include "print/symbol_sets.h"

namespace dovrin {

namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::string_view kNotFound = "File not found - Please re-enter";
constexpr std::string_view kStoppedPrefix = "Printing of ";
constexpr std::string_view kStoppedSuffix = " stopped";

// Heading positions, 0-based.
constexpr std::size_t kDatePos = 5;
constexpr std::size_t kPagePos = 49;
constexpr std::size_t kPageNumberPos = 58;
constexpr std::size_t kFileNamePos = 63;

// Column placement of the two-column layout.
struct ColumnGeometry {
  std::size_t width;         // characters of the input line shown
  std::size_t secondColumn;  // where column 2 starts
  std::size_t divider;       // where the divider stands
};
constexpr ColumnGeometry kPortraitColumns{72, 73, 72};
constexpr ColumnGeometry kLandscapeColumns{80, 83, 81};

constexpr int16_t kFewestRows = 2;
constexpr int16_t kMostRows = 130;

// "DATE", the date area (blank), "PAGE": positions 1 to 58 of the heading.
void LayHeadingFrame(Text<79>& heading) {
  std::memset(heading.c, ' ', kPageNumberPos);
  std::memcpy(heading.c, "DATE", 4);
  std::memcpy(heading.c + kPagePos, "PAGE", 4);
}

int16_t RowsPerPage(const PageSetup& setup) {
  const int16_t rows = static_cast<int16_t>(setup.rowsPerPage);
  if (rows < kFewestRows) return kFewestRows;
  if (rows > kMostRows) return kMostRows;
  return rows;
}

// Page number right-aligned in 5 positions, leading zeros as spaces.
void SetPageNumber(Text<79>& heading, uint32_t page) {
  char* field = heading.c + kPageNumberPos;
  std::memset(field, ' ', 5);
  uint32_t value = page % 100000;
  int pos = 4;
  do {
    field[pos--] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && pos >= 0);
}

// A form feed in the text is printed as "^": it never starts a page. Only
// the first n characters can hold one; the rest is padding.
void ReplaceFormFeeds(char* line, std::size_t n) {
  char* p = line;
  char* const end = line + n;
  while ((p = static_cast<char*>(std::memchr(p, '\f', static_cast<std::size_t>(end - p))))) *p++ = '^';
}

// A row's text without its trailing spaces. Only rows placed on the page
// being collected have a length; any other row counts as blank, whatever
// an earlier page left in it.
std::size_t RowText(const PrintEngine& engine, int16_t row) {
  std::size_t n = engine.rowLength[row];
  const char* c = engine.pageBuffer[row].c;
  // Eight at a time: a short line beside an empty one leaves some seventy
  // spaces to pass over. In the last eight that hold text, the spaces
  // after it are counted, not looked at one by one.
  constexpr uint64_t kSpaces = 0x2020202020202020ull;
  constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
  for (uint64_t w; n >= 8; n -= 8) {
    std::memcpy(&w, c + n - 8, 8);
    if (w == kSpaces) continue;
    const uint64_t x = w ^ kSpaces;                        // a byte is 0 where w has a space
    const uint64_t text = (((x & k7F) + k7F) | x) & ~k7F;  // its top bit where not
    if constexpr (std::endian::native == std::endian::little)
      return n - static_cast<std::size_t>(__builtin_clzll(text)) / 8;
    else return n - static_cast<std::size_t>(__builtin_ctzll(text)) / 8;
  }
  while (n > 0 && c[n - 1] == ' ') --n;
  return n;
}

void PrintPage(PrintContext& ctx) {
  PrintEngine& engine = ctx.engine;
  ++engine.pageCounter;
  ctx.callbacks.PrintingPage();
  SetPageNumber(engine.headingLine, engine.pageCounter);

  OutputLine setupLines[2];
  const int count = ComposeSetupLines(ctx, engine.headingLine, setupLines);
  for (int i = 0; i < count; ++i) WriteOutputLine(ctx, setupLines[i]);

  // Trailing blank rows are dropped, but rows 1 and 2 are always written.
  const int16_t rows = RowsPerPage(engine.setup);
  uint16_t text[kMostRows];
  int16_t last = kFewestRows;
  for (int16_t row = 0; row < rows; ++row) {
    text[row] = static_cast<uint16_t>(RowText(engine, row));
    if (text[row] != 0 && row >= last) last = static_cast<int16_t>(row + 1);
  }
  WriteOutputRows(ctx, engine.pageBuffer, text, last);

  // The page buffer is blank again: no row has a length.
  std::memset(engine.rowLength, 0, sizeof engine.rowLength);
  engine.currentColumn = 1;
  engine.currentRow = 1;
}

// Spaces to copy in one piece of fixed size.
struct Blanks {
  char c[96];
  constexpr Blanks() : c{} {
    for (char& x : c) x = ' ';
  }
};
constexpr Blanks kBlanks;

// What placing lines needs, worked out once a file: settings do not
// change while it prints.
struct Placing {
  int16_t rows;            // rows per page
  ColumnGeometry columns;  // two columns: where they stand
  char divider;
};

// After a page break within the file: whether the user stops the printing
// here, before the next line is read, so the last page sent is whole.
bool StoppedAtPageBreak(PrintContext& ctx) {
  if (!ctx.engine.fileStopped && ctx.callbacks.StopRequested()) ctx.engine.fileStopped = true;
  return ctx.engine.fileStopped;
}

// Stopped at a page break, before the next line is read into the new
// page: a file that has no more lines was printed whole and is no file
// stopped. A line that is there is read into the row and left unplaced.
FileStatus EndAfterStop(PrintContext& ctx, char* row) {
  const FileStatus status = ctx.run.textFile.ReadRecordLoose(row, OutputLine::size());
  if (status.AtEnd()) ctx.engine.fileStopped = false;
  return status.Ok() ? FileStatus::EndOfFile() : status;
}

// Lines read in one go into column 2, at most: each costs its row's
// spaces between the columns beforehand, lost when the run stops short.
constexpr std::size_t kPlainBatch = 16;

// One column: the row the next line goes to; a full page is printed first
// (it would be printed when the next line arrives or the file ends, with
// the same result).
int16_t NextRow(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  if (engine.currentRow >= placing.rows) {
    PrintPage(ctx);
    engine.currentRow = 0;
    StoppedAtPageBreak(ctx);
  }
  return engine.currentRow;
}

// Reads the next line straight into the next row of a one-column page.
FileStatus ReadIntoNextRow(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  const int16_t rowIndex = NextRow(ctx, placing);
  char* row = engine.pageBuffer[rowIndex].c;
  if (engine.fileStopped) return EndAfterStop(ctx, row);
  LineInput& text = ctx.run.textFile;
  const FileStatus status = text.ReadRecordLoose(row, OutputLine::size());
  if (!status.Ok()) return status;
  const std::size_t length = text.LastRecordLength();
  if (!text.LastRecordPlain()) ReplaceFormFeeds(row, length);
  engine.rowLength[rowIndex] = static_cast<uint16_t>(length);
  ++engine.currentRow;
  return status;
}

// The same for the plain lines that follow, several at a time.
void ReadPlainLinesIntoRows(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  LineInput& text = ctx.run.textFile;
  for (;;) {
    const int16_t rowIndex = NextRow(ctx, placing);
    if (engine.fileStopped) return;
    const std::size_t count = static_cast<std::size_t>(placing.rows - rowIndex);
    const std::size_t n = text.ReadPlainRecords(engine.pageBuffer[rowIndex].c, sizeof(PageRow), count,
                                                OutputLine::size(), engine.rowLength + rowIndex);
    engine.currentRow = static_cast<int16_t>(rowIndex + n);
    if (n < count) return;
  }
}

// Two columns: where the next line goes. Column 1 fills the rows first,
// then column 2; a full page is printed first, as in one column.
struct ColumnPlace {
  int16_t row;  // 0-based
  int16_t column;
};
ColumnPlace NextColumnPlace(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  if (engine.currentColumn == 2 && engine.currentRow >= placing.rows) {
    PrintPage(ctx);
    engine.currentRow = 0;
    StoppedAtPageBreak(ctx);
  }
  if (engine.currentRow >= placing.rows) return {0, 2};
  return {engine.currentRow, engine.currentColumn};
}

// Spaces from column 1's text on, in fixed blocks that reach column 2
// whatever its length; column 2's line is read in over them. (Column 1
// may have spilled into column 2's place: that is filled now.)
void BlankBetweenColumns(PrintEngine& engine, int16_t row) {
  static_assert(sizeof kBlanks.c >= kLandscapeColumns.secondColumn &&
                    kLandscapeColumns.width + sizeof kBlanks.c <= sizeof(PageRow::c),
                "the blanks reach column 2 and stay in the row");
  std::memcpy(engine.pageBuffer[row].c + engine.rowLength[row], kBlanks.c, sizeof kBlanks.c);
}

// n lines, of lengths[i] characters, now stand in the rows from at on in
// at's column. The settings are taken into locals first: every character
// stored into a row might otherwise change them, for all the compiler
// knows.
void PlacedInColumn(PrintEngine& engine, const Placing& placing, ColumnPlace at, const uint16_t* lengths,
                    std::size_t n) {
  if (n == 0) return;
  const std::size_t width = placing.columns.width;
  uint16_t* rowLength = engine.rowLength + at.row;
  if (at.column == 1) {
    for (std::size_t i = 0; i < n; ++i) rowLength[i] = static_cast<uint16_t>(std::min<std::size_t>(lengths[i], width));
  } else {
    const std::size_t second = placing.columns.secondColumn;
    const std::size_t dividerAt = placing.columns.divider;
    const char divider = placing.divider;
    PageRow* row = engine.pageBuffer + at.row;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t shown = std::min<std::size_t>(lengths[i], width);
      row[i].c[dividerAt] = divider;
      rowLength[i] = static_cast<uint16_t>(shown > 0 ? second + shown : dividerAt + 1);
    }
  }
  engine.currentRow = static_cast<int16_t>(at.row + n);
  engine.currentColumn = at.column;
}

// Reads the next line straight into its place on the page, the part of it
// that the column shows.
FileStatus ReadAndPlaceInColumns(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  const ColumnPlace at = NextColumnPlace(ctx, placing);
  const ColumnGeometry& g = placing.columns;
  char* place = engine.pageBuffer[at.row].c;
  if (engine.fileStopped) return EndAfterStop(ctx, place);
  if (at.column == 2) {
    BlankBetweenColumns(engine, at.row);
    place += g.secondColumn;
  }
  LineInput& text = ctx.run.textFile;
  const FileStatus status = text.ReadRecordLoose(place, g.width);
  if (!status.Ok()) return status;
  const std::size_t length = text.LastRecordLength();
  if (!text.LastRecordPlain()) ReplaceFormFeeds(place, length < g.width ? length : g.width);
  const uint16_t placed = static_cast<uint16_t>(length);
  PlacedInColumn(engine, placing, at, &placed, 1);
  return status;
}

// The same for the plain lines that follow, several at a time.
void ReadPlainLinesIntoColumns(PrintContext& ctx, const Placing& placing) {
  PrintEngine& engine = ctx.engine;
  LineInput& text = ctx.run.textFile;
  const ColumnGeometry& g = placing.columns;
  uint16_t lengths[kMostRows];
  for (;;) {
    const ColumnPlace at = NextColumnPlace(ctx, placing);
    if (engine.fileStopped) return;
    std::size_t count = static_cast<std::size_t>(placing.rows - at.row);
    char* first = engine.pageBuffer[at.row].c;
    if (at.column == 2) {
      // Only so many rows are blanked ahead of lines that may not come.
      count = std::min(count, kPlainBatch);
      for (std::size_t i = 0; i < count; ++i) BlankBetweenColumns(engine, static_cast<int16_t>(at.row + i));
      first += g.secondColumn;
    }
    const std::size_t n = text.ReadPlainRecords(first, sizeof(PageRow), count, g.width, lengths);
    PlacedInColumn(engine, placing, at, lengths, n);
    if (n < count) return;
  }
}

void BlankPageBuffer(PrintEngine& engine) {
  for (PageRow& row : engine.pageBuffer) row.Blank();
  std::memset(engine.rowLength, 0, sizeof engine.rowLength);
}

// Whether the text file just opened is the ordinary file the output writes
// to: reading it would never reach its end, each line read adding a longer
// one behind it.
bool IsTheOutputFile(const RunState& run, const LineOutput& output) {
  if (!output.IsOpen()) return false;
  struct stat in;
  struct stat out;
  if (::fstat(run.textFile.Descriptor(), &in) != 0 || ::fstat(output.Descriptor(), &out) != 0) return false;
  return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

PrintEngine::PrintEngine() {
  headingLine.Blank();
  LayHeadingFrame(headingLine);
  BlankPageBuffer(*this);
}

void CaptureHeadingDate(PrintEngine& engine) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    CaptureHeadingDate(engine, 0, 0, 0);
    return;
  }
  CaptureHeadingDate(engine, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void CaptureHeadingDate(PrintEngine& engine, int year, int month, int day) {
  Text<79>& heading = engine.headingLine;
  LayHeadingFrame(heading);
  if (month < 1 || month > 12) return;
  char* date = heading.c + kDatePos;
  std::memcpy(date, kMonths.data() + 3 * (month - 1), 3);
  const int dd = (day % 100 + 100) % 100;
  const int yy = (year % 100 + 100) % 100;
  date[4] = static_cast<char>('0' + dd / 10);
  date[5] = static_cast<char>('0' + dd % 10);
  date[7] = static_cast<char>('0' + yy / 10);
  date[8] = static_cast<char>('0' + yy % 10);
}

void ResetPagePosition(PrintEngine& engine) {
  engine.currentRow = 0;
  engine.setup.rowsPerPage = 0;
  engine.setup.chosen = false;  // no previous file's spacing and rows to keep
  engine.currentColumn = 1;
}

void PrintOneFile(PrintContext& ctx) {
  PrintEngine& engine = ctx.engine;
  RunState& run = ctx.run;
  LineInput& text = run.textFile;

  engine.pageCounter = 0;
  engine.fileStopped = false;
  text.nameField.Assign(run.fileName.Trimmed());
  // The list shows the name in screen characters, the heading (once the
  // fonts are known) in the heading font's symbol set.
  Text<30> listed;
  ShowNameOnScreen(run.fileName.Trimmed(), run.utf8Names, listed.c, listed.size());

  // Opened as a PC user would find it: "letter.txt" finds LETTER.TXT. The
  // list and the heading keep the name as typed.
  const bool opened = text.OpenInputIgnoringCase().Ok();
  if (opened && IsTheOutputFile(run, engine.output.file)) text.Close();  // refused as if it could not be opened
  if (!opened || !text.IsOpen()) {
    // Whatever the cause, the user is asked for the name again.
    AddNotFoundFile(engine, listed);
    run.messageLine.Assign(kNotFound);
    ctx.callbacks.FileNotPrinted(run.fileName.Trimmed());
    return;
  }

  engine.printingFile = true;
  BeginFileOutput(ctx);
  BuildPageSetup(ctx);
  // A file found by its alias is headed with its real name, as far as the
  // heading has room.
  const std::string_view real = text.RealNameOpened();
  ShowNameInSet(real.empty() ? run.fileName.Trimmed() : real, run.utf8Names,
                CharacterBytesOf(SymbolSetOfSelection(engine.setup.headingFontString.View())),
                engine.headingLine.c + kFileNamePos, 16);
  // The text in the detail font's symbol set, when it is read as UTF-8.
  text.DecodeText(run.textMode, CharacterBytesOf(SymbolSetOfSelection(engine.setup.detailFontString.View())));
  BlankPageBuffer(engine);
  AddPrintedFile(engine, listed);
  ctx.callbacks.ShowMainScreen();
  engine.currentRow = 0;
  engine.currentColumn = 1;
  if (!run.messageLine.IsBlank()) {
    // The screen just shown carried the message: it has been seen once.
    run.messageLine.Blank();
    ctx.callbacks.ClearMainScreenMessage();
  }

  const PrintSettings& settings = ctx.config.settings;
  const Placing placing{RowsPerPage(engine.setup), settings.Portrait() ? kPortraitColumns : kLandscapeColumns,
                        settings.columnDivider[0]};
  FileStatus status;
  // The plain lines that make up most text several at a time, any other
  // line (and the end of the file) one at a time.
  if (settings.OneColumn()) {
    do {
      ReadPlainLinesIntoRows(ctx, placing);
      status = ReadIntoNextRow(ctx, placing);
    } while (status.Ok());
  } else {
    do {
      ReadPlainLinesIntoColumns(ctx, placing);
      status = ReadAndPlaceInColumns(ctx, placing);
    } while (status.Ok());
  }
  if (!status.AtEnd()) run.messageLine = FileErrorMessage(text.InternalName(), status);

  // The page being composed is ended as a page, stopped or not.
  if (engine.currentRow >= 1) PrintPage(ctx);
  if (ctx.config.settings.DuplexOn() && engine.pageCounter % 2 == 1) {
    // Completes the sheet so that the next file starts on a new one.
    OutputLine feed;
    feed.Assign("\f");
    WriteOutputLine(ctx, feed);
  }
  text.Close();
  ReportOutputAfterFile(ctx);
  engine.printingFile = false;
  if (engine.fileStopped) {
    MarkStoppedFile(engine, listed);
    // Told in place of anything else: the user asked for it.
    const std::string_view name = run.fileName.Trimmed();
    char said[Text<80>::size()];
    const int n = std::snprintf(said, sizeof said, "%.*s%.*s%.*s", static_cast<int>(kStoppedPrefix.size()),
                                kStoppedPrefix.data(), static_cast<int>(name.size()), name.data(),
                                static_cast<int>(kStoppedSuffix.size()), kStoppedSuffix.data());
    run.messageLine.Assign(std::string_view(said, n > 0 ? std::min<std::size_t>(n, sizeof said - 1) : 0));
  }
  ctx.callbacks.FileEnded();
}

}  // namespace dovrin
