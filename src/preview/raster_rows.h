// Raster rows as the printer decodes them: the bytes of one row transfer,
// in the compression method in force, become one row of dots. Pure
// functions over caller-held rows, so the page model keeps its one seed
// row and any byte string can be decoded.
//
// Unencoded: the bytes are the row. Run-length: pairs of a repeat count
// less one and the byte repeated. TIFF (PackBits): a control byte 0 to 127
// copies that many bytes plus one, -1 to -127 repeats the next byte one
// more time than its magnitude, -128 does nothing. Delta row: the row
// starts as the one before it (the seed row); each command byte holds in
// its upper three bits the count of bytes to replace less one and in its
// lower five an offset from the byte after the last one replaced, 31
// meaning more offset bytes follow, added up until one below 255.
#pragma once
#include <cstdint>
#include <span>

#include "preview/page_model.h"

namespace dovrin::preview {

// Decodes `data` into `row`, which holds the seed row on entry and the new
// row on return; what would fall past its end is dropped. Methods other
// than delta row start from a blank row.
void DecodeRasterRow(RasterCompression method, std::span<const std::uint8_t> data, std::span<std::uint8_t> row);

}  // namespace dovrin::preview
