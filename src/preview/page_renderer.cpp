// cairo drawing of laid-out pages (see page_renderer.h).
#include "preview/page_renderer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

namespace dovrin::preview {

namespace {

constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr double kPointsPerInch = 72;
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

std::string PageLabel(const PageFrame& frame) {
  std::string label = std::to_string(frame.pageNumber);
  if (frame.side == Side::kBack) label += " (back)";
  return label;
}

}  // namespace

// --- fonts ---------------------------------------------------------------

FontFaces::~FontFaces() {
  for (cairo_font_face_t* f : faces_)
    if (f) cairo_font_face_destroy(f);
}

bool FontFaces::Load(std::string& error) {
  if (!FcInit()) {
    error = "fontconfig cannot be initialised";
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    const bool bold = i & 1;
    const bool italic = i & 2;
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    FcChar8* family = nullptr;
    if (!found || FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) != 0) {
      if (found) FcPatternDestroy(found);
      error = std::string("the font ") + kFamily + " is not installed (Debian package fonts-dejavu-core)";
      return false;
    }
    faces_[i] = cairo_ft_font_face_create_for_pattern(found);
    FcPatternDestroy(found);
    if (cairo_font_face_status(faces_[i]) != CAIRO_STATUS_SUCCESS) {
      error = std::string("the font ") + kFamily + " cannot be loaded";
      return false;
    }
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

PageRenderer::PageRenderer(const PreviewOptions& options, const FontFaces& fonts)
    : options_(options), fonts_(fonts) {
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
  frame_ = frame;
  double scale;
  if (options_.png) {
    scale = options_.dpi / kUnitsPerInch;
    const int width = static_cast<int>(std::ceil(frame.physicalWidth * scale));
    const int height = static_cast<int>(std::ceil(frame.physicalLength * scale));
    // A grey page, written as an 8-bit grey PNG: the sheet is full
    // coverage (white), and ink clears it towards black.
    image_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cr_ = cairo_create(image_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  } else {
    scale = kPointsPerInch / kUnitsPerInch;
    cairo_pdf_surface_set_size(pdf_, frame.physicalWidth * scale, frame.physicalLength * scale);
    cairo_pdf_surface_set_page_label(pdf_, PageLabel(frame).c_str());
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
  cairo_set_source_rgb(cr_, 0, 0, 0);
  batch_ = Batch{};
}

unsigned long PageRenderer::GlyphIndex(cairo_font_face_t* face, char32_t code) {
  int which = 0;
  for (; which < 4; ++which)
    if (fonts_.Face(which & 1, which & 2) == face) break;
  auto& cache = glyphCache_[which & 3];
  if (auto it = cache.find(code); it != cache.end()) return it->second;
  std::string utf8;
  AppendUtf8(utf8, code);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  unsigned long index = 0;
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1)
    index = glyphs[0].index;
  cairo_glyph_free(glyphs);
  cache.emplace(code, index);
  return index;
}

void PageRenderer::Place(const PlacedCharacter& c) {
  if (c.underline) {
    if (underlines_.size() + 3 > underlines_.capacity()) Flush();
    underlines_.push_back(c.x);
    underlines_.push_back(c.y + kUnderlineOffset);
    underlines_.push_back(c.hmi);
  }
  if (c.code == U' ') return;
  cairo_font_face_t* face = fonts_.Face(c.font.Bold(), c.font.Italic());
  if (face != batch_.face || c.font.height != batch_.height || c.hmi != batch_.hmi ||
      glyphs_.size() >= kBatchLimit) {
    Flush();
    batch_ = Batch{face, c.font.height, c.hmi};
    cairo_set_font_face(cr_, face);
    cairo_matrix_t matrix;
    const double em = c.font.height * kUnitsPerPoint;
    cairo_matrix_init_scale(&matrix, c.hmi / fonts_.AdvancePerEm(), em);
    cairo_set_font_matrix(cr_, &matrix);
  }
  const std::size_t before = text_.size();
  AppendUtf8(text_, c.code);
  glyphs_.push_back(cairo_glyph_t{GlyphIndex(face, c.code), c.x, c.y});
  clusters_.push_back(cairo_text_cluster_t{static_cast<int>(text_.size() - before), 1});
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
