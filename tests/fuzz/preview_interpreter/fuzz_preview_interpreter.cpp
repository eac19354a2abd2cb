// The preview's reader, interpreter and page model on any stream, fed in
// pieces the input chooses: whatever the stream holds, pages start and end
// in turn and are numbered one by one, and everything placed on a page lies
// on its logical page: characters with their cell, rectangles with a size,
// raster strips with rows of the width they say, inside the strip limits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "preview/page_model.h"
#include "preview/pcl_interpreter.h"
#include "preview/pcl_parser.h"

namespace {

using namespace dovrin::preview;

constexpr double kSlack = 1;  // 1/7200 inch of rounding

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "preview interpreter: %s\n", what);
    std::abort();
  }
}

bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low - kSlack && v <= high + kSlack; }

class CheckingSink : public PageSink {
 public:
  void StartPage(const PageFrame& frame) override {
    Check(!open_, "a page started inside another");
    Check(frame.pageNumber == pages_ + 1, "pages not numbered one by one");
    Check(frame.logicalWidth > 0 && frame.logicalLength > 0, "an empty logical page");
    Check(frame.logicalLeft + frame.logicalWidth <= frame.physicalWidth + kSlack, "logical page wider than the sheet");
    open_ = true;
    frame_ = frame;
  }
  void Place(const PlacedCharacter& c) override {
    Check(open_, "a character outside a page");
    Check(c.code != 0, "a character with no code");
    Check(Within(c.x, 0, frame_.logicalWidth) && Within(c.y, 0, frame_.logicalLength), "a character off the page");
    Check(std::isfinite(c.hmi) && c.hmi >= 0, "a character cell of no width");
    Check(c.font.height > 0 && c.font.pitch > 0, "a font of no size");
  }
  void PlaceRectangle(const PlacedRectangle& r) override {
    Check(open_, "a rectangle outside a page");
    Check(r.width > 0 && r.height > 0, "a rectangle of no size");
    Check(Within(r.x, 0, frame_.logicalWidth) && Within(r.x + r.width, 0, frame_.logicalWidth),
          "a rectangle off across");
    Check(Within(r.y, 0, frame_.logicalLength) && Within(r.y + r.height, 0, frame_.logicalLength),
          "a rectangle off down");
    Check(r.ink >= 0 && r.ink <= 1, "ink out of range");
  }
  void PlaceRaster(const RasterStrip& s) override {
    Check(open_, "raster outside a page");
    Check(s.bits != nullptr && s.rows > 0 && s.rows <= 128, "a strip of no rows or too many");
    Check(s.width > 0 && s.width <= 32768 && s.stride == (s.width + 7) / 8, "a strip row of the wrong size");
    Check(s.dotSize > 0 && Within(s.x, 0, frame_.logicalWidth) && Within(s.y, 0, frame_.logicalLength),
          "a strip off the page");
    // Every byte of the strip is readable (the sanitizer checks the reads).
    unsigned sum = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.rows) * s.stride; ++i) sum += s.bits[i];
    (void)sum;
  }
  void EndPage() override {
    Check(open_, "a page ended that never started");
    open_ = false;
    ++pages_;
  }
  bool open_ = false;
  int pages_ = 0;
  PageFrame frame_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool a4 = provider.ConsumeBool();
  std::size_t seed = provider.ConsumeIntegral<std::uint32_t>();
  const std::vector<std::uint8_t> stream = provider.ConsumeRemainingBytes<std::uint8_t>();

  CheckingSink sink;
  PageModel model(sink, a4 ? Paper::kA4 : Paper::kLetter);
  PclInterpreter interpreter(model);
  PclParser parser(interpreter);
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::size_t n = std::min(stream.size() - at, 1 + seed % 61);
    seed = seed * 1103515245u + 12345u;
    parser.Feed(std::span<const std::uint8_t>(stream.data() + at, n));
    at += n;
    Check(Within(model.X(), 0, model.LogicalWidth()) && Within(model.Y(), 0, model.LogicalLength()),
          "the cursor left the logical page");
    Check(model.LeftMargin() < model.RightMargin(), "the margins crossed");
  }
  model.EndOfStream();
  Check(!sink.open_, "a page left open at the end");
  return 0;
}
