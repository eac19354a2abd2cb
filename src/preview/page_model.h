// The printed page as the printer lays it out: paper and orientation, the
// logical page inside the physical one, margins, text area, line and
// character spacing (VMI and HMI), the cursor, and the font attributes that
// decide how a character looks. The interpreter drives it with the
// printer's operations; it places each character it prints on a PageSink
// and tells the sink when a page starts and when it is ejected. It keeps no
// page content itself, so its memory does not grow with the stream.
//
// Distances are in units of 1/7200 inch, which holds the printer's own
// steps (1/48 inch for lines, 1/120 for columns, 1/300 dots, 1/720
// decipoints) as whole numbers. x runs from the left edge of the logical
// page, y from its top edge, both in the page's orientation; y is the
// baseline of the line the cursor stands on.
#pragma once
#include <cstdint>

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

struct FontSelection {
  double pitch = 10;    // characters per inch
  double height = 12;   // points
  int style = 0;        // 0 upright; odd posture values italic
  int weight = 0;       // 0 medium; 1 to 7 bolder, negative lighter
  bool Italic() const { return style % 4 != 0; }
  bool Bold() const { return weight >= 1; }
};

struct PlacedCharacter {
  double x = 0;  // left edge of the character cell
  double y = 0;  // baseline
  char32_t code = 0;  // ' ' for a space that is only underlined
  double hmi = 0;     // width of the cell
  FontSelection font;
  bool underline = false;
};

class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void StartPage(const PageFrame& frame) = 0;
  virtual void Place(const PlacedCharacter& character) = 0;
  virtual void EndPage() = 0;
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

  void Reset();                        // printer reset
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
  // The stream has ended: a page with marks on it comes out.
  void EndOfStream();

  // State, for the interpreter's reports and for tests.
  double X() const { return x_; }
  double Y() const { return y_; }
  double LeftMargin() const { return leftMargin_; }
  double RightMargin() const { return rightMargin_; }
  double LogicalWidth() const;
  double LogicalLength() const;
  double FirstLine() const { return topMargin_ + 0.75 * vmi_; }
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
  double leftMargin_ = 0;
  double rightMargin_ = 0;
  double x_ = 0;
  double y_ = 0;
  int lineTermination_ = 0;
  double unitOfMeasure_ = 300;
  bool underline_ = false;
  FontSelection font_;
  int copies_ = 1;
  int mostCopies_ = 1;
  bool pageOpen_ = false;
  bool marked_ = false;
  int pagesStarted_ = 0;
};

}  // namespace dovrin::preview
