// Page geometry of a LaserJet-class printer (see page_model.h).
//
// The logical page spans the physical page's length and, across, the paper
// width less a fixed offset on each side that depends on the orientation.
// The top margin defaults to 1/2 inch; the text area below it defaults to
// the logical page less the top margin and another 1/2 inch, in whole
// lines. The cursor's first line lies 0.75 VMI below the top margin, at the
// baseline of the first character cell. The top margin and the text area
// are held as distances once set, so a later change of line spacing does
// not move them; left and right margins likewise, set in columns of the
// HMI in force when they are set.
#include "preview/page_model.h"

#include <algorithm>
#include <cmath>

namespace dovrin::preview {

namespace {

constexpr double kDot = kUnitsPerInch / 300;  // the printer's dot
constexpr double kHalfInch = kUnitsPerInch / 2;
constexpr double kPrintableInset = 50 * kDot;
constexpr double kEpsilon = 0.5;
constexpr double kDefaultVmi = 8 * kUnitsPerInch / 48;  // 6 lines per inch
constexpr double kDefaultPitch = 10;

// Dimensions in dots at 300 per inch: the portrait sheet, and for each
// orientation the logical page width and its offset from the sheet's edge.
struct PaperEntry {
  Paper paper;
  int code;
  double width, length;
  double portraitWidth, portraitOffset;
  double landscapeWidth, landscapeOffset;
};
constexpr PaperEntry kPapers[] = {
    {Paper::kExecutive, 1, 2175, 3150, 2025, 75, 3030, 60},
    {Paper::kLetter, 2, 2550, 3300, 2400, 75, 3180, 60},
    {Paper::kLegal, 3, 2550, 4200, 2400, 75, 4080, 60},
    {Paper::kA5, 25, 1748, 2480, 1606, 71, 2362, 59},
    {Paper::kA4, 26, 2480, 3507, 2338, 71, 3389, 59},
};

const PaperEntry& EntryOf(Paper paper) {
  for (const PaperEntry& e : kPapers)
    if (e.paper == paper) return e;
  return kPapers[1];
}

constexpr double kLineSpacings[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};

}  // namespace

bool PaperByCode(int code, Paper& paper) {
  for (const PaperEntry& e : kPapers) {
    if (e.code == code) {
      paper = e.paper;
      return true;
    }
  }
  return false;
}

PageModel::PageModel(PageSink& sink, Paper defaultPaper)
    : sink_(sink), defaultPaper_(defaultPaper), paper_(defaultPaper) {
  Reset();
}

double PageModel::LogicalWidth() const {
  const PaperEntry& e = EntryOf(paper_);
  return (Landscape() ? e.landscapeWidth : e.portraitWidth) * kDot;
}

double PageModel::LogicalLength() const {
  const PaperEntry& e = EntryOf(paper_);
  return (Landscape() ? e.width : e.length) * kDot;
}

PageFrame PageModel::Frame() const {
  const PaperEntry& e = EntryOf(paper_);
  PageFrame f;
  f.pageNumber = pagesStarted_;
  f.side = duplex_ == 0 ? Side::kSimplex : (backSideNext_ ? Side::kBack : Side::kFront);
  f.paper = paper_;
  f.landscape = Landscape();
  f.reversed = orientation_ >= 2;
  f.physicalWidth = (Landscape() ? e.length : e.width) * kDot;
  f.physicalLength = (Landscape() ? e.width : e.length) * kDot;
  f.logicalLeft = (Landscape() ? e.landscapeOffset : e.portraitOffset) * kDot;
  f.logicalWidth = LogicalWidth();
  f.logicalLength = LogicalLength();
  f.printableInset = kPrintableInset;
  return f;
}

// --- pages ---------------------------------------------------------------

void PageModel::OpenPage() {
  if (pageOpen_) return;
  pageOpen_ = true;
  ++pagesStarted_;
  sink_.StartPage(Frame());
}

void PageModel::Eject() {
  OpenPage();
  sink_.EndPage();
  pageOpen_ = false;
  marked_ = false;
  mostCopies_ = std::max(mostCopies_, copies_);
  if (duplex_ != 0) backSideNext_ = !backSideNext_;
}

void PageModel::EjectIfMarked() {
  if (marked_) Eject();
}

void PageModel::EndOfStream() { EjectIfMarked(); }

void PageModel::NewPageLayout() {
  leftMargin_ = 0;
  rightMargin_ = LogicalWidth();
  topMargin_ = LogicalLength() >= kHalfInch ? kHalfInch : 0;
  SetTextLength(0);
  x_ = leftMargin_;
  y_ = FirstLine();
}

void PageModel::Reset() {
  EjectIfMarked();
  paper_ = defaultPaper_;
  orientation_ = 0;
  duplex_ = 0;
  backSideNext_ = false;
  vmi_ = kDefaultVmi;
  font_ = FontSelection{};
  hmi_ = kUnitsPerInch / kDefaultPitch;
  perforationSkip_ = true;
  lineTermination_ = 0;
  unitOfMeasure_ = 300;
  underline_ = false;
  copies_ = 1;
  NewPageLayout();
}

void PageModel::SetPageSize(int code) {
  Paper paper;
  if (!PaperByCode(code, paper)) return;
  EjectIfMarked();
  paper_ = paper;
  NewPageLayout();
}

void PageModel::SetOrientation(int code) {
  if (code < 0 || code > 3) return;
  EjectIfMarked();
  orientation_ = code;
  NewPageLayout();
}

void PageModel::SetDuplex(int code) {
  if (code < 0 || code > 2) return;
  EjectIfMarked();
  duplex_ = code;
  backSideNext_ = false;  // a change of binding starts a new sheet
}

// --- vertical ------------------------------------------------------------

void PageModel::SetTopMargin(double lines) {
  if (vmi_ <= 0 || lines < 0 || lines * vmi_ > LogicalLength() + kEpsilon) return;
  topMargin_ = std::floor(lines) * vmi_;
  SetTextLength(0);
}

// 0 asks for the default: the logical page less the top margin and a
// bottom margin of 1/2 inch, in whole lines.
void PageModel::SetTextLength(double lines) {
  const double room = LogicalLength() - topMargin_;
  if (vmi_ <= 0) {
    textBottom_ = LogicalLength();
    return;
  }
  if (lines <= 0) {
    const double usable = room - kHalfInch >= kHalfInch ? room - kHalfInch : room;
    textBottom_ = topMargin_ + std::floor(usable / vmi_ + 1e-9) * vmi_;
    return;
  }
  const double length = std::floor(lines) * vmi_;
  if (length > room + kEpsilon) return;
  textBottom_ = topMargin_ + length;
}

void PageModel::SetPerforationSkip(int code) {
  if (code == 0 || code == 1) perforationSkip_ = code == 1;
}

void PageModel::SetVmi(double fortyEighths) {
  const double vmi = fortyEighths * kUnitsPerInch / 48;
  if (vmi < 0 || vmi > LogicalLength()) return;
  vmi_ = vmi;
}

void PageModel::SetLineSpacing(double linesPerInch) {
  for (double lpi : kLineSpacings) {
    if (lpi == linesPerInch) {
      vmi_ = kUnitsPerInch / lpi;
      return;
    }
  }
}

// A move down past the text area's last line skips to the first line of
// the next page; with perforation skip off the text runs on to the bottom
// of the logical page first.
void PageModel::MoveDown(double distance) {
  y_ += distance;
  const double bottom = perforationSkip_ ? textBottom_ : LogicalLength();
  if (y_ > bottom + kEpsilon) {
    Eject();
    y_ = FirstLine();
  }
}

void PageModel::LineFeed() {
  if (lineTermination_ >= 2) x_ = leftMargin_;
  MoveDown(vmi_);
}

void PageModel::HalfLineFeed() { MoveDown(vmi_ / 2); }

void PageModel::CarriageReturn() {
  x_ = leftMargin_;
  if (lineTermination_ == 1 || lineTermination_ == 3) MoveDown(vmi_);
}

void PageModel::FormFeed() {
  if (lineTermination_ >= 2) x_ = leftMargin_;
  Eject();
  y_ = FirstLine();
}

void PageModel::SetLineTermination(int code) {
  if (code >= 0 && code <= 3) lineTermination_ = code;
}

// --- horizontal ----------------------------------------------------------

void PageModel::SetHmi(double oneHundredTwentieths) {
  const double hmi = oneHundredTwentieths * kUnitsPerInch / 120;
  if (hmi < 0 || hmi > LogicalWidth()) return;
  hmi_ = hmi;
}

void PageModel::SetPitchMode(int code) {
  switch (code) {
    case 0: SetFontPitch(10); break;
    case 2: SetFontPitch(16.67); break;
    case 4: SetFontPitch(12); break;
    default: break;
  }
}

void PageModel::Backspace() {
  if (x_ > leftMargin_) x_ = std::max(leftMargin_, x_ - hmi_);
}

// Tab stops every 8 columns from the left margin.
void PageModel::HorizontalTab() {
  const double stop = 8 * hmi_;
  if (stop <= 0) return;
  if (x_ < leftMargin_) {
    x_ = leftMargin_;
    return;
  }
  const double next = leftMargin_ + (std::floor((x_ - leftMargin_) / stop + 1e-9) + 1) * stop;
  x_ = std::min(next, std::max(rightMargin_, x_));
}

void PageModel::SetLeftMargin(double columns) {
  const double margin = std::floor(columns) * hmi_;
  if (columns < 0 || margin >= rightMargin_) return;
  leftMargin_ = margin;
  if (x_ < leftMargin_) x_ = leftMargin_;
}

// The right margin is the right edge of the column named.
void PageModel::SetRightMargin(double columns) {
  if (columns < 0) return;
  const double margin = std::min((std::floor(columns) + 1) * hmi_, LogicalWidth());
  if (margin <= leftMargin_) return;
  rightMargin_ = margin;
  if (x_ > rightMargin_) x_ = rightMargin_;
}

void PageModel::ClearHorizontalMargins() {
  leftMargin_ = 0;
  rightMargin_ = LogicalWidth();
}

// --- positioning ---------------------------------------------------------

void PageModel::ClampCursor() {
  x_ = std::clamp(x_, 0.0, LogicalWidth());
  y_ = std::clamp(y_, 0.0, LogicalLength());
}

// Row 0 is the first line below the top margin.
void PageModel::MoveToRow(double rows, bool relative) {
  y_ = relative ? y_ + rows * vmi_ : FirstLine() + rows * vmi_;
  ClampCursor();
}

void PageModel::MoveToColumn(double columns, bool relative) {
  x_ = relative ? x_ + columns * hmi_ : columns * hmi_;
  ClampCursor();
}

void PageModel::MoveHorizontalDecipoints(double decipoints, bool relative) {
  MoveHorizontalUnits(decipoints * unitOfMeasure_ / 720, relative);
}

void PageModel::MoveVerticalDecipoints(double decipoints, bool relative) {
  MoveVerticalUnits(decipoints * unitOfMeasure_ / 720, relative);
}

void PageModel::MoveHorizontalUnits(double units, bool relative) {
  const double distance = units * kUnitsPerInch / unitOfMeasure_;
  x_ = relative ? x_ + distance : distance;
  ClampCursor();
}

void PageModel::MoveVerticalUnits(double units, bool relative) {
  const double distance = units * kUnitsPerInch / unitOfMeasure_;
  y_ = relative ? y_ + distance : topMargin_ + distance;
  ClampCursor();
}

void PageModel::SetUnitOfMeasure(double unitsPerInch) {
  if (unitsPerInch >= 96 && unitsPerInch <= 7200) unitOfMeasure_ = unitsPerInch;
}

// --- characters ----------------------------------------------------------

// No wrap at the right margin: a character that would start at or beyond
// it is dropped, as the printer drops it, and the cursor still moves on.
void PageModel::PrintCharacter(char32_t code) {
  if (code == 0) return;
  if (x_ < rightMargin_ - kEpsilon && (code != U' ' || underline_)) {
    OpenPage();
    marked_ = true;
    PlacedCharacter c;
    c.x = x_;
    c.y = y_;
    c.code = code;
    c.hmi = hmi_;
    c.font = font_;
    c.underline = underline_;
    sink_.Place(c);
  }
  x_ += hmi_;
}

void PageModel::Space() { PrintCharacter(U' '); }

void PageModel::SetUnderline(bool on) { underline_ = on; }

void PageModel::SetCopies(double copies) {
  if (copies >= 1 && copies <= 999) copies_ = static_cast<int>(copies);
}

// A fixed-pitch font's pitch sets the HMI, overriding an earlier HMI.
void PageModel::SetFontPitch(double charactersPerInch) {
  if (charactersPerInch <= 0) return;
  font_.pitch = charactersPerInch;
  hmi_ = kUnitsPerInch / charactersPerInch;
}

void PageModel::SetFontHeight(double points) {
  if (points > 0 && points <= 999.75) font_.height = points;
}

void PageModel::SetFontStyle(int style) {
  if (style >= 0) font_.style = style;
}

void PageModel::SetFontWeight(int weight) {
  if (weight >= -7 && weight <= 7) font_.weight = weight;
}

}  // namespace dovrin::preview
