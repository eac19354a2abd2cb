// A page sink that keeps what the page model hands it, and a helper that
// runs a byte string through reader, interpreter and model.
#pragma once
#include <string>
#include <vector>

#include "preview/page_model.h"
#include "preview/pcl_interpreter.h"
#include "preview/pcl_parser.h"

namespace dovrin::preview::testing {

constexpr double kInch = kUnitsPerInch;

// A raster strip with its dots copied out.
struct RecordedStrip {
  RasterStrip strip;
  std::vector<std::uint8_t> bits;
  bool Dot(int row, int column) const {
    return (bits[static_cast<std::size_t>(row) * strip.stride + column / 8] >> (7 - column % 8)) & 1;
  }
};

struct RecordedPage {
  PageFrame frame;
  std::vector<PlacedCharacter> characters;
  std::vector<PlacedRectangle> rectangles;
  std::vector<RecordedStrip> strips;
  bool ended = false;
  std::string Text() const {
    std::string text;
    for (const PlacedCharacter& c : characters) text += static_cast<char>(c.code < 0x80 ? c.code : '?');
    return text;
  }
};

class RecordingSink : public PageSink {
 public:
  void StartPage(const PageFrame& frame) override { pages.push_back(RecordedPage{frame, {}, {}, {}, false}); }
  void Place(const PlacedCharacter& c) override { pages.back().characters.push_back(c); }
  void PlaceRectangle(const PlacedRectangle& r) override { pages.back().rectangles.push_back(r); }
  void PlaceRaster(const RasterStrip& s) override {
    RecordedStrip copy{s, std::vector<std::uint8_t>(s.bits, s.bits + static_cast<std::size_t>(s.rows) * s.stride)};
    copy.strip.bits = nullptr;
    pages.back().strips.push_back(std::move(copy));
  }
  void EndPage() override { pages.back().ended = true; }
  std::vector<RecordedPage> pages;
};

// Reader, interpreter and model over one recording sink.
struct Printer {
  explicit Printer(Paper paper = Paper::kLetter) : model(sink, paper), interpreter(model), parser(interpreter) {}
  Printer& Feed(const std::string& bytes) {
    parser.Feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return *this;
  }
  RecordingSink sink;
  PageModel model;
  PclInterpreter interpreter;
  PclParser parser;
};

}  // namespace dovrin::preview::testing
