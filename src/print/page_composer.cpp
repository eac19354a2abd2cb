// Page composition: prints one text file. Lines are read into a fixed page
// buffer of one or two columns; a page is printed, behind its set-up lines
// and heading, only when the next line no longer fits or the file ends, so
// trailing blank rows are left out and no empty page is ever printed.
// Nothing is allocated while a file prints.
#include <cstring>
#include <ctime>

#include "print/print_engine.h"

namespace dovrin {

namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::string_view kNotFound = "File not found - Please re-enter";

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

// A form feed in the text is printed as "^": it never starts a page.
void ReplaceFormFeeds(Text<200>& line) {
  char* p = line.c;
  char* const end = line.c + Text<200>::size();
  while ((p = static_cast<char*>(std::memchr(p, '\f', static_cast<std::size_t>(end - p))))) *p++ = '^';
}

void PrintPage(PrintContext& ctx) {
  PrintEngine& engine = ctx.engine;
  ++engine.pageCounter;
  SetPageNumber(engine.headingLine, engine.pageCounter);

  OutputLine setupLines[2];
  const int count = ComposeSetupLines(ctx, engine.headingLine, setupLines);
  for (int i = 0; i < count; ++i) WriteOutputLine(ctx, setupLines[i]);

  // Trailing blank rows are dropped, but rows 1 and 2 are always written.
  int16_t last = RowsPerPage(engine.setup);
  while (last != kFewestRows && engine.pageBuffer[last - 1].IsBlank()) --last;
  for (int16_t row = 0; row < last; ++row) WriteOutputLine(ctx, engine.pageBuffer[row]);

  // Rows below the last one written are blank already.
  for (int16_t row = 0; row < last; ++row) engine.pageBuffer[row].Blank();
  engine.currentColumn = 1;
  engine.currentRow = 1;
}

void PlaceLine(PrintContext& ctx) {
  PrintEngine& engine = ctx.engine;
  const PrintSettings& settings = ctx.config.settings;
  const int16_t rowsPerPage = RowsPerPage(engine.setup);

  if (settings.OneColumn()) {
    ++engine.currentRow;
    if (engine.currentRow > rowsPerPage) PrintPage(ctx);
    engine.pageBuffer[engine.currentRow - 1] = engine.inputLine;
    return;
  }

  ++engine.currentRow;
  if (engine.currentRow > rowsPerPage) {
    engine.currentRow = 1;
    ++engine.currentColumn;
  }
  if (engine.currentColumn >= 3) PrintPage(ctx);
  const ColumnGeometry& g = settings.Portrait() ? kPortraitColumns : kLandscapeColumns;
  char* row = engine.pageBuffer[engine.currentRow - 1].c;
  if (engine.currentColumn == 1) {
    std::memcpy(row, engine.inputLine.c, g.width);
  } else {
    std::memcpy(row + g.secondColumn, engine.inputLine.c, g.width);
    row[g.divider] = settings.columnDivider[0];
  }
}

void BlankPageBuffer(PrintEngine& engine) {
  for (Text<200>& row : engine.pageBuffer) row.Blank();
}

// The output's write failures of this file become the next screen's message.
void ReportFailedWrites(PrintContext& ctx) {
  FlushOutput(ctx);
  PrintEngine& engine = ctx.engine;
  if (!engine.writeFailed) return;
  ctx.run.messageLine = FileErrorMessage(ctx.run.outputFile.InternalName(), engine.firstFailedWrite);
  engine.writeFailed = false;
}

}  // namespace

PrintEngine::PrintEngine() {
  headingLine.Blank();
  LayHeadingFrame(headingLine);
  BlankPageBuffer(*this);
  inputLine.Blank();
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
  engine.setup.chosen = false;   // no previous file's spacing and rows to keep
  engine.currentColumn = 1;
}

void PrintOneFile(PrintContext& ctx) {
  PrintEngine& engine = ctx.engine;
  RunState& run = ctx.run;
  LineSequentialFile& text = run.textFile;

  engine.pageCounter = 0;
  text.nameField.Assign(run.fileName.View());
  std::memcpy(engine.headingLine.c + kFileNamePos, run.fileName.c, 16);

  if (!text.OpenInput().Ok()) {
    // Whatever the cause, the user is asked for the name again.
    AddNotFoundFile(engine, run.fileName);
    run.messageLine.Assign(kNotFound);
    return;
  }

  BuildPageSetup(ctx);
  BlankPageBuffer(engine);
  AddPrintedFile(engine, run.fileName);
  ctx.callbacks.ShowMainScreen();
  engine.currentRow = 0;
  engine.currentColumn = 1;
  if (!run.messageLine.IsBlank()) {
    // The screen just shown carried the message: it has been seen once.
    run.messageLine.Blank();
    ctx.callbacks.ClearMainScreenMessage();
  }

  FileStatus status;
  for (;;) {
    status = text.ReadRecord(engine.inputLine.c);
    if (!status.Ok()) break;
    ReplaceFormFeeds(engine.inputLine);
    PlaceLine(ctx);
  }
  if (!status.AtEnd()) run.messageLine = FileErrorMessage(text.InternalName(), status);

  if (engine.currentRow >= 1) PrintPage(ctx);
  if (ctx.config.settings.DuplexOn() && engine.pageCounter % 2 == 1) {
    // Completes the sheet so that the next file starts on a new one.
    OutputLine feed;
    feed.Assign("\f");
    WriteOutputLine(ctx, feed);
  }
  text.Close();
  ReportFailedWrites(ctx);
}

}  // namespace dovrin
