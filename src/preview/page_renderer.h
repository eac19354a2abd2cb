// Draws the pages the page model lays out, with cairo: into one PDF (each
// page the size and orientation of its sheet, duplex back sides named in
// the page labels) or into one PNG file per page. Characters are drawn in
// a face with Courier's metrics found through fontconfig (Nimbus Mono PS,
// else Liberation Mono, else DejaVu Sans Mono): a fixed-pitch font at the
// size its pitch gives, Line Printer and proportional selections at the
// point size selected and condensed or stretched across to the HMI.
// Rectangles are filled in black, white or grey, raster strips drawn as
// images of their dots. The sheet's unprintable border cuts whatever falls
// on it, and a character wholly on it is left out of the PDF's text too. A
// page is written out as soon as it is ejected; past the page limit pages
// are read and dropped.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "preview/page_model.h"
#include "preview/preview_options.h"

namespace dovrin::preview {

// The four faces of the one typeface every character is drawn in.
class FontFaces {
 public:
  FontFaces() = default;
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // False, with the reason, when none of the typefaces is installed.
  bool Load(std::string& error);
  const std::string& Family() const { return family_; }
  cairo_font_face_t* Face(bool bold, bool italic) const { return faces_[(bold ? 1 : 0) + (italic ? 2 : 0)]; }
  // A character's advance as a share of the em.
  double AdvancePerEm() const { return advancePerEm_; }

 private:
  bool LoadFamily(const char* name);
  void Release();

  cairo_font_face_t* faces_[4] = {};
  double advancePerEm_ = 0.6;
  std::string family_;
};

class PageRenderer : public PageSink {
 public:
  PageRenderer(const PreviewOptions& options, const FontFaces& fonts);
  ~PageRenderer() override;
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // Opens the PDF (PNG files are opened page by page). False with the
  // reason when it cannot be written.
  bool Open(std::string& error);
  void StartPage(const PageFrame& frame) override;
  void Place(const PlacedCharacter& character) override;
  void PlaceRectangle(const PlacedRectangle& rectangle) override;
  void PlaceRaster(const RasterStrip& strip) override;
  void EndPage() override;
  // True once the page limit is reached: later pages are not written.
  bool LimitReached() const { return pagesWritten_ >= options_.maxPages; }
  // Completes the output; false with the reason of the first failure.
  bool Finish(std::string& error);
  int PagesWritten() const { return pagesWritten_; }

 private:
  struct Batch {
    cairo_font_face_t* face = nullptr;
    double em = 0;
    double across = 0;  // the em across: wider or narrower for the pitch
  };

  void Flush();
  void SetInk(double ink);
  bool Visible(double x, double top, double width, double height) const;
  unsigned long GlyphIndex(int face, char32_t code);
  void Fail(const std::string& what, int errorNumber);
  static cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length);

  const PreviewOptions& options_;
  const FontFaces& fonts_;
  cairo_surface_t* pdf_ = nullptr;
  cairo_surface_t* image_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::FILE* file_ = nullptr;
  std::string fileName_;
  bool toStandardOutput_ = false;
  PageFrame frame_;
  bool dropping_ = false;  // the page past the limit
  int pagesWritten_ = 0;
  std::string failure_;

  // What the last character's font and HMI make of it.
  struct Placed {
    unsigned fontChanges = 0;  // the model's count starts at 1
    double em = 0, across = 0;
    double above = 0, below = 0;
    int faceIndex = 0;
  };
  struct Box {
    double left = 0, right = 0, top = 0, bottom = 0;
  };
  Placed placed_;
  Box printable_;
  Batch batch_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string text_;
  std::vector<double> underlines_;  // x, y, width of each underlined cell
  std::unordered_map<char32_t, unsigned long> glyphCache_[4];
  std::uint32_t lowGlyphs_[4][256] = {};
  std::vector<unsigned char> rasterDots_;  // a strip in cairo's 1-bit form
};

}  // namespace dovrin::preview
