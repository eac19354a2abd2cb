// Page geometry of a LaserJet-class printer (see page_model.h).
//
// The logical page spans the physical page's length and, across, the paper
// width less a fixed offset on each side that depends on the orientation.
// The top margin defaults to 1/2 inch; the text area below it defaults to
// the logical page less the top margin and another 1/2 inch, in whole
// lines. The cursor's first line lies 0.75 VMI below the top margin, at the
// baseline of the first character cell, with the VMI in force when the line
// is first used: a change of line spacing before anything is printed or the
// cursor moves down moves the first line with it, and so does a new top
// margin on a page with nothing on it yet. The top margin and the text area
// are held as distances once set, so a later change of line spacing does
// not move them; left and right margins likewise, set in columns of the
// HMI in force when they are set.
//
// With perforation skip off the text runs past the text area down to the
// bottom of the printable area, and the line that would pass it starts the
// next page 0.75 VMI below the top of the printable area, so no line is cut
// by the unprintable border at either end.
#include "preview/page_model.h"

#include <algorithm>
#include <cmath>

#include "preview/raster_rows.h"

namespace dovrin::preview {

namespace {

constexpr double kDot = kUnitsPerInch / 300;  // the printer's dot
constexpr double kHalfInch = kUnitsPerInch / 2;
constexpr double kPrintableInset = 50 * kDot;
constexpr double kEpsilon = 0.5;
constexpr double kDefaultVmi = 8 * kUnitsPerInch / 48;  // 6 lines per inch
constexpr double kDefaultPitch = 10;
constexpr double kDecipointsPerInch = 720;

// Raster rows are handed on in strips of this many rows; a row holds at
// most this many bytes (32,768 dots, 27 inches at 1200 per inch).
constexpr int kStripRows = 128;
constexpr int kMaxRowBytes = 4096;
constexpr int kRasterResolutions[] = {75, 100, 150, 200, 300, 600};

// The grey a shading percentage prints as: the printer's levels.
double ShadingInk(int percent) {
  struct Level {
    int upTo;
    double ink;
  };
  constexpr Level kLevels[] = {{0, 0},     {2, 0.02},  {10, 0.10}, {20, 0.15}, {35, 0.30},
                               {55, 0.45}, {80, 0.70}, {99, 0.90}, {100, 1}};
  for (const Level& l : kLevels)
    if (percent <= l.upTo) return l.ink;
  return 1;
}

// The cross-hatch patterns 1 to 6 (horizontal, vertical, two diagonals and
// two cross-hatches) are drawn as the grey of their share of ink.
double PatternInk(int pattern) {
  constexpr double kPatterns[] = {0.15, 0.15, 0.2, 0.2, 0.3, 0.3};
  return pattern >= 1 && pattern <= 6 ? kPatterns[pattern - 1] : 0;
}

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
    {Paper::kExecutive, 1, 2175, 3150, 2025, 75, 3030, 60}, {Paper::kLetter, 2, 2550, 3300, 2400, 75, 3180, 60},
    {Paper::kLegal, 3, 2550, 4200, 2400, 75, 4080, 60},     {Paper::kA5, 25, 1748, 2480, 1606, 71, 2362, 59},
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
  FlushRasterStrip();
  sink_.EndPage();
  pageOpen_ = false;
  marked_ = false;
  mostCopies_ = std::max(mostCopies_, copies_);
  if (duplex_ != 0) backSideNext_ = !backSideNext_;
}

void PageModel::EjectIfMarked() {
  if (marked_) Eject();
}

void PageModel::EndOfStream() {
  EndRaster(false);
  EjectIfMarked();
}

// A top margin at the page's foot, or a line spacing kept from a longer
// page, would put the first line below the logical page: the cursor stops
// at its bottom edge, as it does for any move past it.
double PageModel::FirstLine() const { return std::min(topMargin_ + 0.75 * vmi_, LogicalLength()); }

void PageModel::ToFirstLine() {
  y_ = FirstLine();
  firstLinePending_ = true;
}

void PageModel::FixCursorLine() {
  if (!firstLinePending_) return;
  y_ = FirstLine();
  firstLinePending_ = false;
}

void PageModel::NewPageLayout() {
  logicalWidth_ = LogicalWidth();
  leftMargin_ = 0;
  rightMargin_ = LogicalWidth();
  topMargin_ = LogicalLength() >= kHalfInch ? kHalfInch : 0;
  SetTextLength(0);
  x_ = leftMargin_;
  ToFirstLine();
  cursorDepth_ = 0;
}

void PageModel::Reset() {
  EndRaster(true);
  EjectIfMarked();
  paper_ = defaultPaper_;
  orientation_ = 0;
  duplex_ = 0;
  backSideNext_ = false;
  vmi_ = kDefaultVmi;
  font_ = FontSelection{};
  hmi_ = kUnitsPerInch / kDefaultPitch;
  ++fontChanges_;
  perforationSkip_ = true;
  lineTermination_ = 0;
  unitOfMeasure_ = 300;
  underline_ = false;
  wrap_ = false;
  copies_ = 1;
  rectangleWidth_ = rectangleHeight_ = 0;
  areaFillId_ = 0;
  rasterResolution_ = 75;
  rasterWidth_ = rasterHeight_ = 0;
  NewPageLayout();
}

PrintEnvironment PageModel::Environment() const {
  return PrintEnvironment{font_,
                          vmi_,
                          hmi_,
                          leftMargin_,
                          rightMargin_,
                          lineTermination_,
                          underline_,
                          wrap_,
                          unitOfMeasure_,
                          rectangleWidth_,
                          rectangleHeight_,
                          areaFillId_,
                          rasterResolution_,
                          static_cast<int>(compression_)};
}

void PageModel::RestoreEnvironment(const PrintEnvironment& e) {
  font_ = e.font;
  ++fontChanges_;
  vmi_ = e.vmi;
  hmi_ = e.hmi;
  // Margins set for another page size or orientation do not come back.
  if (e.rightMargin <= LogicalWidth() && e.leftMargin < e.rightMargin) {
    leftMargin_ = e.leftMargin;
    rightMargin_ = e.rightMargin;
  }
  lineTermination_ = e.lineTermination;
  underline_ = e.underline;
  wrap_ = e.wrap;
  unitOfMeasure_ = e.unitOfMeasure;
  rectangleWidth_ = e.rectangleWidth;
  rectangleHeight_ = e.rectangleHeight;
  areaFillId_ = e.areaFillId;
  if (!rasterActive_) rasterResolution_ = e.rasterResolution;
  compression_ = static_cast<RasterCompression>(e.compression);
}

void PageModel::PushCursor() {
  if (cursorDepth_ >= kCursorStackDepth) return;
  cursorStack_[cursorDepth_++] = SavedCursor{x_, Y()};
}

void PageModel::PopCursor() {
  if (cursorDepth_ == 0) return;
  const SavedCursor& saved = cursorStack_[--cursorDepth_];
  x_ = saved.x;
  y_ = saved.y;
  firstLinePending_ = false;
  ClampCursor();
}

void PageModel::SetEndOfLineWrap(int code) {
  if (code == 0 || code == 1) wrap_ = code == 0;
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
  x_ = leftMargin_;
  ToFirstLine();
}

// --- vertical ------------------------------------------------------------

void PageModel::SetTopMargin(double lines) {
  if (vmi_ <= 0 || lines < 0 || lines * vmi_ > LogicalLength() + kEpsilon) return;
  topMargin_ = std::floor(lines) * vmi_;
  SetTextLength(0);
  if (!marked_) ToFirstLine();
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
  FixCursorLine();
  y_ += distance;
  const double bottom = perforationSkip_ ? textBottom_ : LogicalLength() - kPrintableInset;
  if (y_ > bottom + kEpsilon) {
    Eject();
    if (perforationSkip_) {
      ToFirstLine();
    } else {
      y_ = std::min(kPrintableInset + 0.75 * vmi_, LogicalLength());
      firstLinePending_ = false;
    }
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
  ToFirstLine();
}

void PageModel::SetLineTermination(int code) {
  if (code >= 0 && code <= 3) lineTermination_ = code;
}

// --- horizontal ----------------------------------------------------------

void PageModel::SetHmi(double oneHundredTwentieths) {
  const double hmi = oneHundredTwentieths * kUnitsPerInch / 120;
  if (hmi < 0 || hmi > LogicalWidth()) return;
  hmi_ = hmi;
  ++fontChanges_;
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
  y_ = relative ? Y() + rows * vmi_ : FirstLine() + rows * vmi_;
  firstLinePending_ = false;
  ClampCursor();
}

void PageModel::MoveToColumn(double columns, bool relative) {
  x_ = relative ? x_ + columns * hmi_ : columns * hmi_;
  ClampCursor();
}

void PageModel::MoveHorizontalDecipoints(double decipoints, bool relative) {
  MoveHorizontalUnits(decipoints * unitOfMeasure_ / kDecipointsPerInch, relative);
}

void PageModel::MoveVerticalDecipoints(double decipoints, bool relative) {
  MoveVerticalUnits(decipoints * unitOfMeasure_ / kDecipointsPerInch, relative);
}

void PageModel::MoveHorizontalUnits(double units, bool relative) {
  const double distance = units * kUnitsPerInch / unitOfMeasure_;
  x_ = relative ? x_ + distance : distance;
  ClampCursor();
}

void PageModel::MoveVerticalUnits(double units, bool relative) {
  const double distance = units * kUnitsPerInch / unitOfMeasure_;
  y_ = relative ? Y() + distance : topMargin_ + distance;
  firstLinePending_ = false;
  ClampCursor();
}

void PageModel::SetUnitOfMeasure(double unitsPerInch) {
  if (unitsPerInch >= 96 && unitsPerInch <= 7200) unitOfMeasure_ = unitsPerInch;
}

// --- characters ----------------------------------------------------------

// Without end-of-line wrap a character that would start at or beyond the
// right margin is dropped, as the printer drops it, and the cursor still
// moves on. With it, a character that would reach past the margin starts
// the next line first.
void PageModel::PrintCharacter(char32_t code) {
  if (code == 0) return;
  if (wrap_ && x_ + hmi_ > rightMargin_ + kEpsilon && x_ > leftMargin_ + kEpsilon) {
    x_ = leftMargin_;
    MoveDown(vmi_);
  }
  FixCursorLine();
  if (x_ < rightMargin_ - kEpsilon && (code != U' ' || underline_)) {
    OpenPage();
    marked_ = true;
    PlacedCharacter c;
    c.x = x_;
    c.y = y_;
    c.code = code;
    c.hmi = hmi_;
    c.font = font_;
    c.fontChanges = fontChanges_;
    c.underline = underline_;
    sink_.Place(c);
  }
  // The cursor goes no further than the logical page's right edge.
  x_ = std::min(x_ + hmi_, logicalWidth_);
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
  ++fontChanges_;
}

void PageModel::SetFontHeight(double points) {
  if (points > 0 && points <= 999.75) font_.height = points;
  ++fontChanges_;
}

void PageModel::SetFontStyle(int style) {
  if (style >= 0) font_.style = style;
  ++fontChanges_;
}

void PageModel::SetFontWeight(int weight) {
  if (weight >= -7 && weight <= 7) font_.weight = weight;
  ++fontChanges_;
}

void PageModel::SetFontSpacing(int spacing) {
  if (spacing == 0 || spacing == 1) font_.spacing = spacing;
  ++fontChanges_;
}

void PageModel::SetTypeface(int typeface) {
  if (typeface >= 0) font_.typeface = typeface;
  ++fontChanges_;
}

// --- rectangles ----------------------------------------------------------

void PageModel::SetRectangleWidth(double units, bool decipoints) {
  if (units < 0) return;
  rectangleWidth_ = units * kUnitsPerInch / (decipoints ? kDecipointsPerInch : unitOfMeasure_);
}

void PageModel::SetRectangleHeight(double units, bool decipoints) {
  if (units < 0) return;
  rectangleHeight_ = units * kUnitsPerInch / (decipoints ? kDecipointsPerInch : unitOfMeasure_);
}

void PageModel::SetAreaFillId(int id) {
  if (id >= 0) areaFillId_ = id;
}

// The rectangle's top left corner is the cursor; it is cut at the logical
// page's edges and the cursor does not move.
bool PageModel::FillRectangle(int fillType) {
  PlacedRectangle r;
  switch (fillType) {
    case 0: r.ink = 1; break;  // solid
    case 1: r.ink = 0; break;  // erased
    case 2: r.ink = ShadingInk(areaFillId_); break;
    case 3: r.ink = PatternInk(areaFillId_); break;
    case 5: r.ink = 1; break;  // the current pattern: solid, as no other is set
    default: return false;
  }
  FixCursorLine();
  r.x = std::max(0.0, x_);
  r.y = std::max(0.0, y_);
  r.width = std::min(x_ + rectangleWidth_, LogicalWidth()) - r.x;
  r.height = std::min(y_ + rectangleHeight_, LogicalLength()) - r.y;
  if (r.width <= 0 || r.height <= 0) return true;
  // White on a page with nothing on it yet changes nothing (and must not
  // start a page that nothing would eject).
  if (r.ink <= 0 && !pageOpen_) return true;
  OpenPage();
  if (r.ink > 0) marked_ = true;
  sink_.PlaceRectangle(r);
  return true;
}

// --- raster graphics -----------------------------------------------------

// A resolution the printer does not have is taken as the next one up.
void PageModel::SetRasterResolution(int dotsPerInch) {
  if (rasterActive_ || dotsPerInch <= 0) return;
  for (int r : kRasterResolutions) {
    if (dotsPerInch <= r) {
      rasterResolution_ = r;
      return;
    }
  }
  rasterResolution_ = kRasterResolutions[std::size(kRasterResolutions) - 1];
}

void PageModel::SetRasterWidth(double dots) {
  if (!rasterActive_ && dots >= 0) rasterWidth_ = static_cast<int>(dots);
}

void PageModel::SetRasterHeight(double rows) {
  if (!rasterActive_ && rows >= 0) rasterHeight_ = static_cast<int>(rows);
}

// Rows in a method this preview does not decode are left blank (their
// place kept) rather than drawn as the bytes of another method.
bool PageModel::SetCompression(int method) {
  compressionKnown_ = method >= 0 && method <= 3;
  if (compressionKnown_) compression_ = static_cast<RasterCompression>(method);
  return compressionKnown_;
}

// Mode 0 starts at the logical page's left edge, 1 at the cursor; the
// first row's top is the cursor's line.
void PageModel::StartRaster(int mode) {
  if (rasterActive_) return;
  FixCursorLine();
  rasterActive_ = true;
  activeResolution_ = rasterResolution_;
  rasterLeft_ = mode == 1 ? x_ : 0;
  rasterTop_ = y_;
  const double dot = kUnitsPerInch / activeResolution_;
  const int toEdge = static_cast<int>(std::max(0.0, (LogicalWidth() - rasterLeft_) / dot + kEpsilon));
  rowDots_ = std::min(rasterWidth_ > 0 ? rasterWidth_ : toEdge, kMaxRowBytes * 8);
  rowBytes_ = (rowDots_ + 7) / 8;
  rowsPlaced_ = 0;
  seedRow_.assign(static_cast<std::size_t>(rowBytes_), 0);
  if (strip_.size() < static_cast<std::size_t>(kStripRows) * kMaxRowBytes)
    strip_.resize(static_cast<std::size_t>(kStripRows) * kMaxRowBytes);
  stripRows_ = 0;
  stripInked_ = false;
  stripTop_ = rasterTop_;
}

void PageModel::FlushRasterStrip() {
  if (stripRows_ > 0 && stripInked_) {
    OpenPage();
    marked_ = true;
    RasterStrip s;
    s.x = rasterLeft_;
    s.y = stripTop_;
    s.dotSize = kUnitsPerInch / activeResolution_;
    s.width = rowDots_;
    s.rows = stripRows_;
    s.stride = rowBytes_;
    s.bits = strip_.data();
    sink_.PlaceRaster(s);
  }
  stripRows_ = 0;
  stripInked_ = false;
  stripTop_ = rasterTop_;
}

void PageModel::RasterYOffset(double rows) {
  if (rows <= 0) return;
  if (!rasterActive_) StartRaster(0);
  FlushRasterStrip();
  const double count = std::min(rows, LogicalLength());
  rasterTop_ += count * kUnitsPerInch / activeResolution_;
  rowsPlaced_ += static_cast<int>(count);
  std::fill(seedRow_.begin(), seedRow_.end(), std::uint8_t{0});
  stripTop_ = rasterTop_;
}

// Rows past the raster height or below the logical page are not printed;
// the others are copied into the strip as they are decoded.
void PageModel::TransferRasterRow(const std::uint8_t* data, std::size_t size) {
  if (!rasterActive_) StartRaster(0);
  if (rasterHeight_ > 0 && rowsPlaced_ >= rasterHeight_) return;
  const double dot = kUnitsPerInch / activeResolution_;
  if (!compressionKnown_) {
    RasterYOffset(1);
    return;
  }
  DecodeRasterRow(compression_, std::span<const std::uint8_t>(data, size), seedRow_);
  ++rowsPlaced_;
  if (rasterTop_ < LogicalLength() && rowBytes_ > 0) {
    std::uint8_t* row = strip_.data() + static_cast<std::size_t>(stripRows_) * rowBytes_;
    std::copy(seedRow_.begin(), seedRow_.end(), row);
    // Dots past the row's width in its last byte are not printed.
    if (rowDots_ % 8) row[rowBytes_ - 1] &= static_cast<std::uint8_t>(0xFF << (8 - rowDots_ % 8));
    if (!stripInked_) stripInked_ = std::any_of(row, row + rowBytes_, [](std::uint8_t b) { return b != 0; });
    ++stripRows_;
  }
  rasterTop_ += dot;
  if (stripRows_ == kStripRows || rasterTop_ >= LogicalLength()) FlushRasterStrip();
}

// The cursor ends on the dot row below the last row; `resetCompression`
// for the end command that also sets the compression back to unencoded.
void PageModel::EndRaster(bool resetCompression) {
  if (resetCompression) {
    compression_ = RasterCompression::kUnencoded;
    compressionKnown_ = true;
  }
  if (!rasterActive_) return;
  FlushRasterStrip();
  rasterActive_ = false;
  y_ = std::min(rasterTop_, LogicalLength());
  firstLinePending_ = false;
}

}  // namespace dovrin::preview
