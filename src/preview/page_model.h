// The printed page as the printer lays it out: paper and orientation, the
// logical page inside the physical one, margins, text area, line and
// character spacing (VMI and HMI), the cursor, and the font attributes that
// decide how a character looks, rectangles and raster graphics. The
// interpreter drives it with the printer's operations; it places each
// character, rectangle and strip of raster rows on a PageSink and tells the
// sink when a page starts and when it is ejected. It keeps no page content
// itself (raster rows only until a strip of them is handed on), so its
// memory does not grow with the stream.
//
// Distances are in units of 1/7200 inch, which holds the printer's own
// steps (1/48 inch for lines, 1/120 for columns, 1/300 dots, 1/720
// decipoints) as whole numbers. x runs from the left edge of the logical
// page, y from its top edge, both in the page's orientation; y is the
// baseline of the line the cursor stands on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dovrin::preview {

constexpr double kUnitsPerInch = 7200;

enum class Paper { kLetter, kLegal, kExecutive, kA4, kA5 };
enum class Side { kSimplex, kFront, kBack };

// The page a sink is about to receive characters for, in its orientation.
struct PageFrame {
  int pageNumber = 0;  // from 1, over the whole stream
  Side side = Side::kSimplex;
  Paper paper = Paper::kLetter;
  bool landscape = false;
  bool reversed = false;  // reverse portrait or landscape: turned half round
  double physicalWidth = 0;
  double physicalLength = 0;
  double logicalLeft = 0;  // from the physical page's left edge
  double logicalWidth = 0;
  double logicalLength = 0;
  double printableInset = 0;  // unprintable border on every edge
};

// Typeface number of the printer's Line Printer font, drawn condensed.
constexpr int kLinePrinterTypeface = 0;

struct FontSelection {
  double pitch = 10;   // characters per inch
  double height = 12;  // points
  int style = 0;       // 0 upright; odd posture values italic
  int weight = 0;      // 0 medium; 1 to 7 bolder, negative lighter
  int spacing = 0;     // 0 fixed pitch, 1 proportional
  int typeface = 3;    // Courier
  bool Italic() const { return style % 4 != 0; }
  bool Bold() const { return weight >= 1; }
  bool operator==(const FontSelection&) const = default;
};

struct PlacedCharacter {
  double x = 0;       // left edge of the character cell
  double y = 0;       // baseline
  char32_t code = 0;  // ' ' for a space that is only underlined
  double hmi = 0;     // width of the cell
  FontSelection font;
  // Counts changes of font or HMI: the same count, the same font and HMI
  // as the character before, so a sink need not compare them.
  unsigned fontChanges = 0;
  bool underline = false;
};

// A filled rectangle: a rule, a shaded or patterned area or an erased one.
struct PlacedRectangle {
  double x = 0;  // top left corner
  double y = 0;
  double width = 0;
  double height = 0;
  double ink = 1;  // share of the area inked: 1 black, 0 white (erased)
};

// Rows of raster graphics, one bit a dot, the most significant bit of each
// byte leftmost, 1 inked.
struct RasterStrip {
  double x = 0;  // top left corner of the first row's first dot
  double y = 0;
  double dotSize = 0;  // 1/resolution inch
  int width = 0;       // dots a row
  int rows = 0;
  int stride = 0;  // bytes a row
  const std::uint8_t* bits = nullptr;
};

class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void StartPage(const PageFrame& frame) = 0;
  virtual void Place(const PlacedCharacter& character) = 0;
  virtual void PlaceRectangle(const PlacedRectangle& rectangle) = 0;
  virtual void PlaceRaster(const RasterStrip& strip) = 0;
  virtual void EndPage() = 0;
};

// The compression methods of raster rows this preview decodes.
enum class RasterCompression { kUnencoded = 0, kRunLength = 1, kTiff = 2, kDeltaRow = 3 };

// The settings a called macro puts back when it ends.
struct PrintEnvironment {
  FontSelection font;
  double vmi = 0, hmi = 0;
  double leftMargin = 0, rightMargin = 0;
  int lineTermination = 0;
  bool underline = false;
  bool wrap = false;
  double unitOfMeasure = 300;
  double rectangleWidth = 0, rectangleHeight = 0;
  int areaFillId = 0;
  int rasterResolution = 75;
  int compression = 0;
};

// Paper size codes of the page size command this preview knows.
bool PaperByCode(int code, Paper& paper);

class PageModel {
 public:
  PageModel(PageSink& sink, Paper defaultPaper);

  // Control codes; carriage return, line feed and form feed as the line
  // termination mode makes them.
  void CarriageReturn();
  void LineFeed();
  void FormFeed();
  void Backspace();
  void HorizontalTab();
  void HalfLineFeed();
  // Prints `code` at the cursor and moves on one column; 0 (a byte the
  // symbol set has no character for) does nothing.
  void PrintCharacter(char32_t code);
  void Space();

  void Reset();  // printer reset
  // The cursor position stack (push and pop).
  void PushCursor();
  void PopCursor();
  void SetEndOfLineWrap(int code);
  void SetPageSize(int code);
  void SetOrientation(int code);
  void SetDuplex(int code);
  void SetTopMargin(double lines);
  void SetTextLength(double lines);
  void SetPerforationSkip(int code);
  void SetVmi(double fortyEighths);
  void SetLineSpacing(double linesPerInch);
  void SetHmi(double oneHundredTwentieths);
  void SetPitchMode(int code);
  void SetLineTermination(int code);
  void SetLeftMargin(double columns);
  void SetRightMargin(double columns);
  void ClearHorizontalMargins();
  void MoveToRow(double rows, bool relative);
  void MoveToColumn(double columns, bool relative);
  void MoveHorizontalDecipoints(double decipoints, bool relative);
  void MoveVerticalDecipoints(double decipoints, bool relative);
  void MoveHorizontalUnits(double units, bool relative);
  void MoveVerticalUnits(double units, bool relative);
  void SetUnitOfMeasure(double unitsPerInch);
  void SetUnderline(bool on);
  void SetCopies(double copies);
  void SetFontPitch(double charactersPerInch);
  void SetFontHeight(double points);
  void SetFontStyle(int style);
  void SetFontWeight(int weight);
  void SetFontSpacing(int spacing);
  void SetTypeface(int typeface);

  // Rectangles at the cursor: size in units of measure or decipoints, the
  // fill's identifier (a shading percentage or a pattern number) and the
  // fill itself. False when the fill is one this preview does not draw
  // (a user-defined pattern).
  void SetRectangleWidth(double units, bool decipoints);
  void SetRectangleHeight(double units, bool decipoints);
  void SetAreaFillId(int id);
  bool FillRectangle(int fillType);

  // Raster graphics: rows decoded by their compression method and placed
  // from the cursor down, one dot row each, at the resolution set when
  // they started. A row or an offset while raster graphics are off starts
  // them at the left edge of the logical page.
  void SetRasterResolution(int dotsPerInch);
  void StartRaster(int mode);
  void SetRasterWidth(double dots);
  void SetRasterHeight(double rows);
  // False for a compression method this preview does not decode.
  bool SetCompression(int method);
  void RasterYOffset(double rows);
  void TransferRasterRow(const std::uint8_t* data, std::size_t size);
  void EndRaster(bool resetCompression);
  bool RasterActive() const { return rasterActive_; }
  PrintEnvironment Environment() const;
  void RestoreEnvironment(const PrintEnvironment& saved);
  // The stream has ended: a page with marks on it comes out.
  void EndOfStream();

  // State, for the interpreter's reports and for tests.
  double X() const { return x_; }
  double Y() const { return firstLinePending_ ? FirstLine() : y_; }
  double LeftMargin() const { return leftMargin_; }
  double RightMargin() const { return rightMargin_; }
  double LogicalWidth() const;
  double LogicalLength() const;
  double FirstLine() const;
  bool Landscape() const { return orientation_ % 2 == 1; }
  // The most copies asked for any page ejected so far.
  int Copies() const { return mostCopies_; }

 private:
  void Eject();
  void EjectIfMarked();
  void NewPageLayout();  // margins, text area and cursor for paper/orientation
  void MoveDown(double distance);
  void ClampCursor();
  void OpenPage();
  void FixCursorLine();  // the first line is where the cursor stands now
  void ToFirstLine();    // the cursor on the page's first line, to be fixed later
  void FlushRasterStrip();
  PageFrame Frame() const;

  PageSink& sink_;
  Paper defaultPaper_;
  Paper paper_;
  int orientation_ = 0;
  int duplex_ = 0;
  bool backSideNext_ = false;
  double vmi_ = 0;
  double hmi_ = 0;
  double topMargin_ = 0;
  double textBottom_ = 0;
  bool perforationSkip_ = true;
  double logicalWidth_ = 0;  // of the paper and orientation in force
  double leftMargin_ = 0;
  double rightMargin_ = 0;
  double x_ = 0;
  double y_ = 0;
  // Until something is printed or the cursor moves down, it stands on the
  // first line, 3/4 of the VMI then in force below the top margin.
  bool firstLinePending_ = true;
  bool wrap_ = false;
  struct SavedCursor {
    double x, y;
  };
  static constexpr int kCursorStackDepth = 20;
  SavedCursor cursorStack_[kCursorStackDepth] = {};
  int cursorDepth_ = 0;
  int lineTermination_ = 0;
  double unitOfMeasure_ = 300;
  bool underline_ = false;
  FontSelection font_;
  unsigned fontChanges_ = 1;
  // Rectangles.
  double rectangleWidth_ = 0;
  double rectangleHeight_ = 0;
  int areaFillId_ = 0;
  // Raster graphics.
  int rasterResolution_ = 75;
  bool rasterActive_ = false;
  int activeResolution_ = 75;
  double rasterLeft_ = 0;
  double rasterTop_ = 0;  // top of the next row
  int rasterWidth_ = 0;   // dots a row asked for; 0: to the page's right edge
  int rasterHeight_ = 0;  // rows asked for; 0: no limit
  int rowDots_ = 0;       // dots a row of the current graphics
  int rowBytes_ = 0;
  int rowsPlaced_ = 0;
  RasterCompression compression_ = RasterCompression::kUnencoded;
  bool compressionKnown_ = true;
  std::vector<std::uint8_t> seedRow_;
  std::vector<std::uint8_t> strip_;
  int stripRows_ = 0;
  double stripTop_ = 0;
  bool stripInked_ = false;
  int copies_ = 1;
  int mostCopies_ = 1;
  bool pageOpen_ = false;
  bool marked_ = false;
  int pagesStarted_ = 0;
};

}  // namespace dovrin::preview
