// cairo drawing of laid-out pages (see page_renderer.h).
#include "preview/page_renderer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace dovrin::preview {

namespace {

// Faces with Courier's metrics first; the last one the package depends on.
constexpr const char* kFamilies[] = {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"};
constexpr double kPointsPerInch = 72;
// A character's cell for telling whether it shows: this much of the em
// above the baseline and below it.
constexpr double kCellAbove = 0.8;
constexpr double kCellBelow = 0.25;
constexpr double kUnitsPerPoint = kUnitsPerInch / kPointsPerInch;
constexpr double kDot = kUnitsPerInch / 300;
// Fixed underline: 5 dots below the baseline, 3 dots thick.
constexpr double kUnderlineOffset = 5 * kDot;
constexpr double kUnderlineThickness = 3 * kDot;
// Glyphs are drawn in runs of one font; a run is bounded so the buffers
// keep their size whatever the stream holds.
constexpr std::size_t kBatchLimit = 2048;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Duplex pages are labelled with their side. Simplex pages keep the page
// number a viewer shows anyway: the label tree is not written for them.
std::string PageLabel(const PageFrame& frame) {
  return std::to_string(frame.pageNumber) + (frame.side == Side::kBack ? " (back)" : " (front)");
}

// cairo's 1-bit images hold the first dot in the lowest bit on this
// machine's byte order, the printer's rows in the highest.
unsigned char ReversedBits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

bool LowestBitFirst() {
  const std::uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

}  // namespace

// --- fonts ---------------------------------------------------------------

FontFaces::~FontFaces() { Release(); }

void FontFaces::Release() {
  for (cairo_font_face_t*& f : faces_) {
    if (f) cairo_font_face_destroy(f);
    f = nullptr;
  }
}

// All four faces of `family`, or false (and none kept) when fontconfig
// offers another family for any of them.
bool FontFaces::LoadFamily(const char* name) {
  for (int i = 0; i < 4; ++i) {
    const bool bold = i & 1;
    const bool italic = i & 2;
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    FcChar8* family = nullptr;
    if (!found || FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), name) != 0) {
      if (found) FcPatternDestroy(found);
      Release();
      return false;
    }
    faces_[i] = cairo_ft_font_face_create_for_pattern(found);
    FcPatternDestroy(found);
    if (cairo_font_face_status(faces_[i]) != CAIRO_STATUS_SUCCESS) {
      Release();
      return false;
    }
  }
  return true;
}

bool FontFaces::Load(std::string& error) {
  if (!FcInit()) {
    error = "fontconfig cannot be initialised";
    return false;
  }
  for (const char* family : kFamilies) {
    if (LoadFamily(family)) {
      family_ = family;
      break;
    }
  }
  if (family_.empty()) {
    error =
        "none of the fonts Nimbus Mono PS, Liberation Mono and DejaVu Sans Mono is installed "
        "(Debian packages fonts-urw-base35, fonts-liberation, fonts-dejavu-core)";
    return false;
  }
  // The advance of a fixed-pitch face is the same for every character.
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 1000, 1000);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* probe = cairo_scaled_font_create(faces_[0], &size, &identity, options);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(probe, "0", &extents);
  if (extents.x_advance > 0) advancePerEm_ = extents.x_advance / 1000;
  cairo_scaled_font_destroy(probe);
  cairo_font_options_destroy(options);
  return true;
}

// --- output --------------------------------------------------------------

PageRenderer::PageRenderer(const PreviewOptions& options, const FontFaces& fonts) : options_(options), fonts_(fonts) {
  glyphs_.reserve(kBatchLimit);
  clusters_.reserve(kBatchLimit);
  text_.reserve(4 * kBatchLimit);
  underlines_.reserve(3 * kBatchLimit);
}

PageRenderer::~PageRenderer() {
  if (cr_) cairo_destroy(cr_);
  if (image_) cairo_surface_destroy(image_);
  if (pdf_) cairo_surface_destroy(pdf_);
  if (file_ && !toStandardOutput_) std::fclose(file_);
}

void PageRenderer::Fail(const std::string& what, int errorNumber) {
  if (!failure_.empty()) return;
  failure_ = what;
  if (errorNumber) failure_ += std::string(": ") + std::strerror(errorNumber);
}

cairo_status_t PageRenderer::WriteBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<PageRenderer*>(closure);
  if (!self->file_) return CAIRO_STATUS_WRITE_ERROR;
  if (std::fwrite(data, 1, length, self->file_) != length) {
    self->Fail("cannot write " + self->fileName_, errno);
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

bool PageRenderer::Open(std::string& error) {
  if (options_.png) return true;
  fileName_ = options_.output;
  if (fileName_ == "-") {
    file_ = stdout;
    toStandardOutput_ = true;
    fileName_ = "standard output";
  } else {
    file_ = std::fopen(fileName_.c_str(), "wb");
    if (!file_) {
      error = "cannot write " + fileName_ + ": " + std::strerror(errno);
      return false;
    }
  }
  pdf_ = cairo_pdf_surface_create_for_stream(WriteBytes, this, 612, 792);
  if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot make a PDF: ") + cairo_status_to_string(cairo_surface_status(pdf_));
    return false;
  }
  const std::string title = options_.input == "-" ? "standard input" : options_.input;
  cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATOR, "dovrin-preview");
  cr_ = cairo_create(pdf_);
  return true;
}

void PageRenderer::StartPage(const PageFrame& frame) {
  dropping_ = LimitReached();
  if (dropping_) return;
  frame_ = frame;
  double scale;
  if (options_.png) {
    scale = options_.dpi / kUnitsPerInch;
    const int width = static_cast<int>(std::ceil(frame.physicalWidth * scale));
    const int height = static_cast<int>(std::ceil(frame.physicalLength * scale));
    // A grey page, written as an 8-bit grey PNG: the sheet is full
    // coverage (white), and ink takes coverage away towards black.
    image_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cr_ = cairo_create(image_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_paint(cr_);
  } else {
    scale = kPointsPerInch / kUnitsPerInch;
    cairo_pdf_surface_set_size(pdf_, frame.physicalWidth * scale, frame.physicalLength * scale);
    if (frame.side != Side::kSimplex) cairo_pdf_surface_set_page_label(pdf_, PageLabel(frame).c_str());
  }
  cairo_save(cr_);
  cairo_scale(cr_, scale, scale);
  // What falls on the sheet's unprintable border is not printed.
  const double inset = frame.printableInset;
  cairo_rectangle(cr_, inset, inset, frame.physicalWidth - 2 * inset, frame.physicalLength - 2 * inset);
  cairo_clip(cr_);
  if (frame.reversed) {
    cairo_translate(cr_, frame.physicalWidth, frame.physicalLength);
    cairo_rotate(cr_, std::numbers::pi);
  }
  cairo_translate(cr_, frame.logicalLeft, 0);
  SetInk(1);
  batch_ = Batch{};
  // The printable area on the logical page, the same on every edge, so a
  // page turned half round changes nothing.
  printable_ = Box{inset - frame.logicalLeft, frame.physicalWidth - inset - frame.logicalLeft, inset,
                   frame.physicalLength - inset};
}

// Ink as a share of full coverage. On the grey PNG page the surface's
// coverage is the paper's whiteness: black clears it, grey takes its share
// away, white fills it back. In the PDF grey multiplies with what is
// beneath, so text under a shaded area still shows, as it does on paper.
void PageRenderer::SetInk(double ink) {
  if (options_.png) {
    if (ink <= 0) {
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    } else {
      cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
      cairo_set_source_rgba(cr_, 0, 0, 0, std::min(ink, 1.0));
    }
    return;
  }
  cairo_set_operator(cr_, ink > 0 && ink < 1 ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
  const double grey = 1 - std::clamp(ink, 0.0, 1.0);
  cairo_set_source_rgb(cr_, grey, grey, grey);
}

// Whether any of a box on the logical page lies inside the printable area.
bool PageRenderer::Visible(double x, double top, double width, double height) const {
  return x + width > printable_.left && x < printable_.right && top + height > printable_.top &&
         top < printable_.bottom;
}

unsigned long PageRenderer::GlyphIndex(int face, char32_t code) {
  // Most characters are below 256: those are looked up in a table, the
  // rest in a map; both hold the index plus one, 0 for not yet known.
  if (code < 256 && lowGlyphs_[face][code]) return lowGlyphs_[face][code] - 1;
  if (code >= 256)
    if (auto it = glyphCache_[face].find(code); it != glyphCache_[face].end()) return it->second;
  std::string utf8;
  AppendUtf8(utf8, code);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  unsigned long index = 0;
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1)
    index = glyphs[0].index;
  cairo_glyph_free(glyphs);
  if (code < 256) lowGlyphs_[face][code] = static_cast<std::uint32_t>(index + 1);
  else glyphCache_[face].emplace(code, index);
  return index;
}

// The size of a character: a fixed-pitch font's comes from its pitch, as
// the printer scales it (an em whose advance is one character at that
// pitch); Line Printer keeps its point size and is condensed to the HMI,
// and a proportional selection, drawn in this fixed face, is fitted to it.
// Worked out again only when the font or the HMI changes.
void PageRenderer::Place(const PlacedCharacter& c) {
  if (dropping_) return;
  if (c.fontChanges != placed_.fontChanges) {
    const FontSelection& f = c.font;
    const bool fromPitch = f.spacing == 0 && f.typeface != kLinePrinterTypeface && f.pitch > 0;
    placed_.fontChanges = c.fontChanges;
    placed_.em = fromPitch ? kUnitsPerInch / f.pitch / fonts_.AdvancePerEm() : f.height * kUnitsPerPoint;
    placed_.across = fromPitch ? placed_.em : c.hmi / fonts_.AdvancePerEm();
    placed_.faceIndex = (f.Bold() ? 1 : 0) + (f.Italic() ? 2 : 0);
    placed_.above = kCellAbove * placed_.em;
    placed_.below = kCellBelow * placed_.em;
  }
  // Left out when the whole cell lies on the unprintable border.
  if (c.x + c.hmi <= printable_.left || c.x >= printable_.right || c.y + placed_.below <= printable_.top ||
      c.y - placed_.above >= printable_.bottom)
    return;
  if (c.underline) {
    if (underlines_.size() + 3 > underlines_.capacity()) Flush();
    underlines_.push_back(c.x);
    underlines_.push_back(c.y + kUnderlineOffset);
    underlines_.push_back(c.hmi);
  }
  if (c.code == U' ') return;
  cairo_font_face_t* face = fonts_.Face(placed_.faceIndex & 1, placed_.faceIndex & 2);
  if (face != batch_.face || placed_.em != batch_.em || placed_.across != batch_.across ||
      glyphs_.size() >= kBatchLimit) {
    Flush();
    batch_ = Batch{face, placed_.em, placed_.across};
    cairo_set_font_face(cr_, face);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, placed_.across, placed_.em);
    cairo_set_font_matrix(cr_, &matrix);
  }
  const std::size_t before = text_.size();
  AppendUtf8(text_, c.code);
  glyphs_.push_back(cairo_glyph_t{GlyphIndex(placed_.faceIndex, c.code), c.x, c.y});
  clusters_.push_back(cairo_text_cluster_t{static_cast<int>(text_.size() - before), 1});
}

void PageRenderer::PlaceRectangle(const PlacedRectangle& r) {
  if (dropping_) return;
  Flush();
  SetInk(r.ink);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_fill(cr_);
  SetInk(1);
}

// A strip becomes a 1-bit image used as a mask of black ink, one image dot
// a raster dot, drawn without smoothing so the dots stay sharp.
void PageRenderer::PlaceRaster(const RasterStrip& strip) {
  if (dropping_ || strip.width <= 0 || strip.rows <= 0) return;
  if (!Visible(strip.x, strip.y, strip.width * strip.dotSize, strip.rows * strip.dotSize)) return;
  Flush();
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, strip.width);
  if (stride <= 0) return;
  rasterDots_.assign(static_cast<std::size_t>(stride) * strip.rows, 0);
  static const bool reverse = LowestBitFirst();
  for (int row = 0; row < strip.rows; ++row) {
    const std::uint8_t* from = strip.bits + static_cast<std::size_t>(row) * strip.stride;
    unsigned char* to = rasterDots_.data() + static_cast<std::size_t>(row) * stride;
    for (int i = 0; i < strip.stride; ++i) to[i] = reverse ? ReversedBits(from[i]) : from[i];
  }
  cairo_surface_t* dots =
      cairo_image_surface_create_for_data(rasterDots_.data(), CAIRO_FORMAT_A1, strip.width, strip.rows, stride);
  cairo_pattern_t* mask = cairo_pattern_create_for_surface(dots);
  cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
  cairo_matrix_t toDots;
  cairo_matrix_init_scale(&toDots, 1 / strip.dotSize, 1 / strip.dotSize);
  cairo_matrix_translate(&toDots, -strip.x, -strip.y);
  cairo_pattern_set_matrix(mask, &toDots);
  cairo_mask(cr_, mask);
  cairo_pattern_destroy(mask);
  // The PDF keeps its own copy of the image, so the dots are free again.
  cairo_surface_finish(dots);
  cairo_surface_destroy(dots);
}

void PageRenderer::Flush() {
  if (!glyphs_.empty()) {
    cairo_show_text_glyphs(cr_, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
  }
  for (std::size_t i = 0; i + 2 < underlines_.size(); i += 3)
    cairo_rectangle(cr_, underlines_[i], underlines_[i + 1], underlines_[i + 2], kUnderlineThickness);
  if (!underlines_.empty()) cairo_fill(cr_);
  glyphs_.clear();
  clusters_.clear();
  text_.clear();
  underlines_.clear();
}

void PageRenderer::EndPage() {
  if (dropping_) return;
  Flush();
  cairo_restore(cr_);
  ++pagesWritten_;
  if (!options_.png) {
    cairo_show_page(cr_);
    return;
  }
  const std::string name = PageFileName(options_.output, frame_.pageNumber);
  cairo_destroy(cr_);
  cr_ = nullptr;
  fileName_ = name;
  file_ = std::fopen(name.c_str(), "wb");
  if (!file_) {
    Fail("cannot write " + name, errno);
  } else {
    if (cairo_surface_write_to_png_stream(image_, WriteBytes, this) != CAIRO_STATUS_SUCCESS)
      Fail("cannot write " + name, 0);
    if (std::fclose(file_) != 0) Fail("cannot write " + name, errno);
    file_ = nullptr;
  }
  cairo_surface_destroy(image_);
  image_ = nullptr;
}

bool PageRenderer::Finish(std::string& error) {
  if (pdf_) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(pdf_);
    if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) Fail("cannot write " + fileName_, 0);
    cairo_surface_destroy(pdf_);
    pdf_ = nullptr;
    if (file_) {
      const int status = toStandardOutput_ ? std::fflush(file_) : std::fclose(file_);
      if (status != 0) Fail("cannot write " + fileName_, errno);
      file_ = nullptr;
    }
  }
  error = failure_;
  return failure_.empty();
}

}  // namespace dovrin::preview
