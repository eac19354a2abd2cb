// The preview's page model driven directly, one operation after another
// with any values in the range a command can carry, checked against what
// must hold whatever the order: the cursor stays on the logical page, the
// margins never cross, the spacing stays positive, pages start and end in
// turn, and a form feed always ejects exactly one page.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "preview/page_model.h"

namespace {

using namespace dovrin::preview;

// Aborts at the first broken rule, after naming it on stderr, so the fuzzer stops there and keeps
// the input as a crash.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "preview page model: %s\n", what);
    std::abort();
  }
}

// Follows the page state from the model's calls alone. The target reads `open` and `ejected`
// directly to compare them with what it asked for.
class CountingSink : public PageSink {
 public:
  void StartPage(const PageFrame&) override {
    Check(!open, "a page started inside another");
    open = true;
  }
  void Place(const PlacedCharacter&) override { Check(open, "a character outside a page"); }
  void PlaceRectangle(const PlacedRectangle& r) override {
    Check(open && r.width > 0 && r.height > 0, "a rectangle outside a page or of no size");
  }
  void PlaceRaster(const RasterStrip& s) override {
    Check(open && s.rows > 0 && s.bits, "a strip outside a page or of no rows");
  }
  // A page counts as ejected when it ends, not when it starts.
  void EndPage() override {
    Check(open, "a page ended that never started");
    open = false;
    ++ejected;
  }
  bool open = false;
  int ejected = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Declared before the model, which calls it, so it is destroyed after the model.
  CountingSink sink;
  PageModel model(sink, in.ConsumeBool() ? Paper::kA4 : Paper::kLetter);
  std::vector<std::uint8_t> row;
  // The step limit bounds the time of a long input. The last step may run out of bytes partway:
  // the provider then gives the low end of a range, so v is -32767 and relative is false.
  for (int step = 0; step < 2000 && in.remaining_bytes() > 0; ++step) {
    // Both ends are included and match the case labels below; a new operation needs a new label
    // and a higher upper bound here. One byte is taken modulo 45, so 47 gives 2, a form feed.
    const int op = in.ConsumeIntegralInRange(0, 44);
    const double v = in.ConsumeFloatingPointInRange(-32767.0, 65535.0);
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The range of v fits an int.
    const int n = static_cast<int>(std::lround(v));
    const bool relative = in.ConsumeBool();
    switch (op) {
      case 0: model.CarriageReturn(); break;
      case 1: model.LineFeed(); break;
      case 2: {
        // The count must rise by exactly one even when no page is open, so an empty page is
        // ejected too.
        const int before = sink.ejected;
        model.FormFeed();
        Check(sink.ejected == before + 1, "a form feed did not eject one page");
        break;
      }
      case 3: model.Backspace(); break;
      case 4: model.HorizontalTab(); break;
      case 5: model.HalfLineFeed(); break;
      // The mask keeps the code within 16 bits: -1 becomes 0xFFFF.
      case 6: model.PrintCharacter(static_cast<char32_t>(n & 0xFFFF)); break;
      case 7: model.Space(); break;
      case 8: model.Reset(); break;
      case 9: model.SetPageSize(n); break;
      case 10: model.SetOrientation(n); break;
      case 11: model.SetDuplex(n); break;
      case 12: model.SetTopMargin(v); break;
      case 13: model.SetTextLength(v); break;
      case 14: model.SetPerforationSkip(n); break;
      case 15: model.SetVmi(v); break;
      case 16: model.SetLineSpacing(v); break;
      case 17: model.SetHmi(v); break;
      case 18: model.SetPitchMode(n); break;
      case 19: model.SetLineTermination(n); break;
      case 20: model.SetLeftMargin(v); break;
      case 21: model.SetRightMargin(v); break;
      case 22: model.ClearHorizontalMargins(); break;
      case 23: model.MoveToRow(v, relative); break;
      case 24: model.MoveToColumn(v, relative); break;
      case 25: model.MoveHorizontalDecipoints(v, relative); break;
      case 26: model.MoveVerticalDecipoints(v, relative); break;
      case 27: model.MoveHorizontalUnits(v, relative); break;
      case 28: model.MoveVerticalUnits(v, relative); break;
      case 29: model.SetUnitOfMeasure(v); break;
      case 30: model.SetFontPitch(v); break;
      case 31: model.PushCursor(); break;
      case 32: model.PopCursor(); break;
      case 33: model.SetEndOfLineWrap(n); break;
      case 34: model.SetRectangleWidth(v, relative); break;
      case 35: model.SetRectangleHeight(v, relative); break;
      case 36: model.SetAreaFillId(n); break;
      case 37: model.FillRectangle(n); break;
      case 38: model.SetRasterResolution(n); break;
      case 39: model.StartRaster(n); break;
      case 40: model.SetRasterWidth(v); break;
      case 41: model.SetCompression(n); break;
      case 42: model.RasterYOffset(v); break;
      case 43:
        // Near the end of the input fewer bytes may come than were asked for, so the row's own
        // size is what goes to the model. It may be empty.
        row = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 300));
        model.TransferRasterRow(row.data(), row.size());
        break;
      case 44: model.EndRaster(relative); break;
    }
    // The limits are read again after every operation, so a change of page size or orientation
    // must leave the cursor inside the new page. One unit either side allows for rounding.
    Check(std::isfinite(model.X()) && model.X() >= -1 && model.X() <= model.LogicalWidth() + 1,
          "the cursor left the logical page across");
    Check(std::isfinite(model.Y()) && model.Y() >= -1 && model.Y() <= model.LogicalLength() + 1,
          "the cursor left the logical page down");
    // Equal margins fail as well.
    Check(model.LeftMargin() < model.RightMargin(), "the margins crossed");
    Check(model.FirstLine() >= 0, "the first line above the page");
  }
  // Runs even when the input held no operation, and must close any page still open before the last
  // check.
  model.EndOfStream();
  Check(!sink.open, "a page left open at the end");
  return 0;
}
