// UTF-8 turned into a symbol set's bytes: any bytes, cut into buffers of
// any size, come out as one turning of the whole gives them, and that is
// the plain model's: a byte order mark at the start dropped, each valid
// character its set's byte or "?", every other byte as it stands. The
// look that tells UTF-8 from bytes runs on the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8_text.h"
#include "print/symbol_sets.h"

using namespace dovrin;

namespace {

std::string Model(const uint8_t* data, std::size_t size, const CharacterToByte& set) {
  std::string out;
  std::size_t i = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  while (i < size) {
    char32_t c = 0;
    const int n = DecodeUtf8(data + i, size - i, c);
    if (n > 0) {
      const uint8_t b = set.ByteOf(c);
      out.push_back(static_cast<char>(c < 0x80 ? c : b != 0 ? b : '?'));  // NUL is itself
      i += static_cast<std::size_t>(n);
    } else {
      out.push_back(static_cast<char>(data[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const CharacterToByte& set = CharacterBytesOf(static_cast<SymbolSet>(data[0] % kSymbolSetCount));
  const std::size_t step = 1 + data[1];  // each buffer's new bytes
  data += 2;
  size -= 2;

  Utf8ToSetBytes converter;
  converter.Start(set);
  std::string got;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = size - from > step ? from + step : size;
    const bool last = to == size;
    std::vector<unsigned char> buffer(converter.Carry(), converter.Carry() + converter.CarryLength());
    buffer.insert(buffer.end(), data + from, data + to);
    const std::size_t length = buffer.size();
    buffer.resize(length + 16);  // read past the data, never written
    const std::size_t n = converter.Convert(buffer.data(), length, !last);
    if (n > length) std::abort();
    got.append(reinterpret_cast<const char*>(buffer.data()), n);
    from = to;
    if (last) break;
  }
  if (got != Model(data, size, set)) std::abort();

  // The look: never past the bytes given; a whole file that is valid with
  // a character of several bytes is UTF-8 whether or not it goes on.
  const bool whole = LooksLikeUtf8(data, size, false);
  if (whole && !LooksLikeUtf8(data, size, true)) std::abort();
  return 0;
}
