// Decoding of raster rows (see raster_rows.h).
#include "preview/raster_rows.h"

#include <algorithm>
#include <cstring>

namespace dovrin::preview {

namespace {

// Writes `count` copies of `value` from `at`, as far as the row goes.
void Repeat(std::span<std::uint8_t> row, std::size_t& at, std::size_t count, std::uint8_t value) {
  const std::size_t n = at < row.size() ? std::min(count, row.size() - at) : 0;
  if (n) std::memset(row.data() + at, value, n);
  at += count;
}

void Copy(std::span<std::uint8_t> row, std::size_t& at, const std::uint8_t* from, std::size_t count) {
  const std::size_t n = at < row.size() ? std::min(count, row.size() - at) : 0;
  if (n) std::memcpy(row.data() + at, from, n);
  at += count;
}

void RunLength(std::span<const std::uint8_t> data, std::span<std::uint8_t> row) {
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < data.size() && at < row.size(); i += 2) Repeat(row, at, data[i] + 1u, data[i + 1]);
}

void Tiff(std::span<const std::uint8_t> data, std::span<std::uint8_t> row) {
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < data.size() && at < row.size()) {
    const int control = static_cast<std::int8_t>(data[i++]);
    if (control >= 0) {
      const std::size_t count = std::min<std::size_t>(control + 1u, data.size() - i);
      Copy(row, at, data.data() + i, count);
      i += count;
    } else if (control != -128 && i < data.size()) {
      Repeat(row, at, 1u - control, data[i++]);
    }
  }
}

void DeltaRow(std::span<const std::uint8_t> data, std::span<std::uint8_t> row) {
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    const std::uint8_t command = data[i++];
    const std::size_t count = (command >> 5) + 1u;
    std::size_t offset = command & 0x1F;
    if (offset == 31) {
      while (i < data.size()) {
        const std::uint8_t more = data[i++];
        offset += more;
        if (more != 255) break;
      }
    }
    at += offset;
    const std::size_t n = std::min(count, data.size() - i);
    Copy(row, at, data.data() + i, n);
    i += n;
  }
}

}  // namespace

void DecodeRasterRow(RasterCompression method, std::span<const std::uint8_t> data, std::span<std::uint8_t> row) {
  if (method == RasterCompression::kDeltaRow) {
    DeltaRow(data, row);
    return;
  }
  std::fill(row.begin(), row.end(), std::uint8_t{0});
  switch (method) {
    case RasterCompression::kUnencoded: {
      std::size_t at = 0;
      Copy(row, at, data.data(), data.size());
      return;
    }
    case RasterCompression::kRunLength: RunLength(data, row); return;
    case RasterCompression::kTiff: Tiff(data, row); return;
    case RasterCompression::kDeltaRow: return;
  }
}

}  // namespace dovrin::preview
