// Printer control strings: which of the profile's sixteen strings and which
// font strings go in front of each page, and how many text rows a page has.
// The engine knows no printer language; it only knows which string serves
// which purpose, and sends the used part of each (up to its first space).
#include <cstring>

#include "print/print_engine.h"

namespace dovrin {

namespace {

// Control string numbers of the profile, by purpose.
enum ControlNumber : int {
  kReset = 1,
  kSimplex = 2,
  kDuplexPortrait = 3,
  kDuplexLandscape = 4,
  kPortrait = 5,
  kLandscape = 6,
  kMarginPortraitOne = 7,
  kMarginPortraitTwo = 8,
  kMarginLandscapeOne = 9,
  kMarginLandscapeTwo = 10,
  kSpacing6 = 11,  // spacing strings 11 to 13 follow lpiCode 1 to 3
  kPitch10 = 14,   // pitch strings 14 to 16 follow cpiCode 1 to 3
};

constexpr uint16_t kFewestRows = 2;  // rows 1 and 2 are always printed
constexpr uint16_t kMostRows = 130;  // the page buffer's height

// "1" to "3" as 1 to 3; anything else 0.
int DensityCode(const Text<1>& code) {
  const char ch = code[0];
  return ch >= '1' && ch <= '3' ? ch - '0' : 0;
}

// A three-digit page length; a non-digit counts as 0, so " 57" is 57.
uint16_t PageLength(const Text<3>& field) {
  unsigned value = 0;
  for (char ch : field.c) value = value * 10 + (ch >= '0' && ch <= '9' ? unsigned(ch - '0') : 0u);
  if (value < kFewestRows) return kFewestRows;
  if (value > kMostRows) return kMostRows;
  return static_cast<uint16_t>(value);
}

// A font number "01" to "20" (spaces around the digits allowed); 0 when the
// field names no entry of the table.
int FontNumber(const Text<2>& field) {
  std::string_view digits = field.View();
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  if (digits.empty()) return 0;
  int value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return 0;
    value = value * 10 + (ch - '0');
  }
  return value >= 1 && value <= 20 ? value : 0;
}

// Appends pieces to a 200-character line that started blank; a piece that
// would pass the end is cut there and nothing more goes in.
class LineBuilder {
 public:
  explicit LineBuilder(OutputLine& line) : line_(line) { line_.Blank(); }
  void Append(std::string_view piece) {
    const std::size_t room = OutputLine::size() - used_;
    const std::size_t n = piece.size() < room ? piece.size() : room;
    std::memcpy(line_.c + used_, piece.data(), n);
    used_ += n;
  }

 private:
  OutputLine& line_;
  std::size_t used_ = 0;
};

}  // namespace

void PageSetup::Clear() {
  for (Text<10>* field : {&resetOrFeed, &simplexString, &duplexString, &orientationString, &marginString,
                          &headingSpacing, &headingPitch, &detailSpacing, &detailPitch})
    field->Blank();
  headingFontString.Blank();
  detailFontString.Blank();
  rowsPerPage = 0;
  chosen = false;
}

void BuildPageSetup(PrintContext& ctx) {
  const PrinterProfile& profile = ctx.config.profile;
  const PrintSettings& settings = ctx.config.settings;
  const FontTable& fonts = ctx.config.fonts;
  PageSetup& setup = ctx.engine.setup;
  const bool portrait = settings.Portrait();

  setup.headingSpacing = profile.ControlString(kSpacing6);
  setup.headingPitch = profile.ControlString(kPitch10);

  // A density code outside 1 to 3 keeps the previous file's choice; with no
  // previous file the 6 lines and 10 characters per inch of code 1 serve.
  int lpi = DensityCode(settings.lpiCode);
  if (lpi == 0 && !setup.chosen) lpi = 1;
  if (lpi != 0) {
    setup.detailSpacing = profile.ControlString(kSpacing6 + lpi - 1);
    setup.rowsPerPage = PageLength(profile.pageLengthTable[2 * (lpi - 1) + (portrait ? 0 : 1)]);
  }
  int cpi = DensityCode(settings.cpiCode);
  if (cpi == 0 && !setup.chosen) cpi = 1;
  if (cpi != 0) setup.detailPitch = profile.ControlString(kPitch10 + cpi - 1);
  setup.chosen = true;

  setup.resetOrFeed = profile.ControlString(kReset);

  const int headingFont = FontNumber(settings.headingFont);
  const int detailFont = FontNumber(settings.detailFont);
  if (headingFont != 0) setup.headingFontString = fonts.Entry(headingFont).selection;
  else setup.headingFontString.Blank();
  if (detailFont != 0) setup.detailFontString = fonts.Entry(detailFont).selection;
  else setup.detailFontString.Blank();

  if (settings.DuplexOn()) {
    setup.duplexString = profile.ControlString(portrait ? kDuplexPortrait : kDuplexLandscape);
    setup.simplexString.Blank();
  } else {
    setup.simplexString = profile.ControlString(kSimplex);
    setup.duplexString.Blank();
  }

  const bool one = settings.OneColumn();
  if (portrait) {
    setup.orientationString = profile.ControlString(kPortrait);
    setup.marginString = profile.ControlString(one ? kMarginPortraitOne : kMarginPortraitTwo);
  } else {
    setup.orientationString = profile.ControlString(kLandscape);
    setup.marginString = profile.ControlString(one ? kMarginLandscapeOne : kMarginLandscapeTwo);
  }
}

int ComposeSetupLines(PrintContext& ctx, const Text<79>& headingLine, OutputLine lines[2]) {
  PageSetup& setup = ctx.engine.setup;
  int count;
  if (ctx.config.settings.HeadingOn()) {
    LineBuilder first(lines[0]);
    for (const Text<10>* field :
         {&setup.resetOrFeed, &setup.simplexString, &setup.duplexString, &setup.orientationString,
          &setup.headingSpacing, &setup.headingPitch, &setup.marginString})
      first.Append(field->UsedPart());
    first.Append(setup.headingFontString.UsedPart());
    first.Append(headingLine.View());
    LineBuilder second(lines[1]);
    second.Append(setup.detailSpacing.UsedPart());
    second.Append(setup.detailPitch.UsedPart());
    second.Append(setup.detailFontString.UsedPart());
    count = 2;
  } else {
    LineBuilder only(lines[0]);
    for (const Text<10>* field :
         {&setup.resetOrFeed, &setup.simplexString, &setup.duplexString, &setup.orientationString, &setup.detailSpacing,
          &setup.detailPitch, &setup.marginString})
      only.Append(field->UsedPart());
    only.Append(setup.detailFontString.UsedPart());
    count = 1;
  }

  // Later pages of the same file start with a form feed and carry only the
  // spacing, pitch, font and heading.
  setup.resetOrFeed.Assign("\f");
  setup.simplexString.Blank();
  setup.duplexString.Blank();
  setup.orientationString.Blank();
  setup.marginString.Blank();
  return count;
}

OutputLine ClosingLine(const ConfigurationRecord& config) {
  OutputLine line;
  line.Assign(config.profile.ControlString(kReset).View());
  return line;
}

}  // namespace dovrin
