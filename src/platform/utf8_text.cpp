// UTF-8 decoding, the look that decides how a file is read, the in-place
// turning of UTF-8 into a symbol set's bytes, and the spelling of names.
#include "platform/utf8_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/code_page_437.h"

namespace dovrin {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the sequence a lead byte starts (0: no lead byte), and
// the range its second byte must lie in (which rules out overlong forms,
// surrogates and characters past U+10FFFF).
struct Lead {
  uint8_t length;
  uint8_t low;
  uint8_t high;
};
inline Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

inline bool AsciiOnly(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & kHighBits) == 0;
}

inline uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint8_t TwoByteLetter(const CharacterToByte& set, unsigned char lead, unsigned char next) {
  const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
  const uint8_t mapped = c < 0x100 ? set.latin[c - 0x80] : set.ByteOf(c);
  return mapped != 0 ? mapped : '?';
}

// The high bits of eight bytes, byte i's as bit i.
inline unsigned HighBitsOf8(uint64_t w) {
  return static_cast<unsigned>(((w & kHighBits) >> 7) * 0x0102040810204080ull >> 56);
}

inline void Copy16(unsigned char* to, const unsigned char* from) {
  unsigned char block[16];
  std::memcpy(block, from, 16);
  std::memcpy(to, block, 16);
}

// The quick part of the turning, once writing (out) lags reading (in) by
// sixteen bytes or more: 64 bytes at a time, their bytes above 0x7F marked
// one bit each; the letters of two bytes among them are taken one after
// the other, the ASCII between them moved down in blocks of sixteen (a
// block may overrun what is moved, never what is still to be read). Stops
// before anything else (a longer sequence, an invalid one, a letter cut
// by the 64 bytes' end) and near the end of the data; reads up to 16
// bytes past n.
void TakeChunks(const CharacterToByte& set, unsigned char* data, std::size_t& inAt, std::size_t n, std::size_t& outAt) {
  std::size_t in = inAt, out = outAt;
  while (in + 64 <= n) {
    uint64_t high = 0;
    for (unsigned k = 0; k < 8; ++k) high |= static_cast<uint64_t>(HighBitsOf8(Load8(data + in + 8 * k))) << (8 * k);
    std::size_t taken = 0;  // bytes of the 64 done
    bool stopped = false;
    while (high != 0) {
      const std::size_t k = static_cast<std::size_t>(__builtin_ctzll(high));
      for (std::size_t p = taken; p < k; p += 16) Copy16(data + out + (p - taken), data + in + p);
      out += k - taken;
      taken = k;
      const unsigned char lead = data[in + k];
      const unsigned char next = data[in + k + 1];
      if (k == 63 || lead < 0xC2 || lead > 0xDF || !Continuation(next)) {
        stopped = true;
        break;
      }
      if (lead <= 0xC3) {
        // U+0080 to U+00FF: the Latin letters, straight from the table.
        const uint8_t mapped = set.latin[((lead & 1u) << 6) | (next & 0x3Fu)];
        data[out++] = mapped != 0 ? mapped : '?';
      } else {
        data[out++] = TwoByteLetter(set, lead, next);
      }
      taken = k + 2;
      high &= ~(3ull << k);
    }
    if (stopped) {
      in += taken;
      break;
    }
    for (std::size_t p = taken; p < 64; p += 16) Copy16(data + out + (p - taken), data + in + p);
    out += 64 - taken;
    in += 64;
  }
  inAt = in;
  outAt = out;
}

}  // namespace

bool ParseTextMode(const char* value, TextMode& mode) {
  mode = TextMode::kAuto;
  if (value == nullptr || value[0] == '\0') return true;
  char lower[8] = {};
  std::size_t n = 0;
  for (; value[n] != '\0'; ++n) {
    if (n == sizeof lower - 1) return false;
    const char c = value[n];
    lower[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  const std::string_view v(lower, n);
  if (v == "auto") return true;
  if (v == "utf-8") {
    mode = TextMode::kUtf8;
    return true;
  }
  if (v == "bytes") {
    mode = TextMode::kBytes;
    return true;
  }
  return false;
}

int DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& c) {
  if (n == 0) return 0;
  const unsigned char b = p[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  const Lead lead = LeadOf(b);
  if (lead.length == 0) return 0;
  if (n < 2) return -1;
  if (p[1] < lead.low || p[1] > lead.high) return 0;
  char32_t value = b & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= n) return -1;
    if (!Continuation(p[i])) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  c = value;
  return lead.length;
}

std::size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool LooksLikeUtf8(const unsigned char* data, std::size_t n, bool goesOn) {
  bool multiByte = false;
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && AsciiOnly(data + i)) {
      i += 8;
      continue;
    }
    char32_t c;
    const int length = DecodeUtf8(data + i, n - i, c);
    if (length == 0) return false;
    // Cut off: by the look (a character of several bytes), or by the
    // file's end (invalid).
    if (length < 0) return goesOn;
    if (length > 1) multiByte = true;
    i += static_cast<std::size_t>(length);
  }
  return multiByte;
}

std::size_t Utf8ToSetBytes::Convert(unsigned char* data, std::size_t n, bool goesOn) {
  std::size_t in = 0;
  std::size_t out = 0;
  if (atStart_ && n >= 1) {
    // A byte order mark is dropped; only a file's first bytes can be one.
    if (n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
      in = 3;
      atStart_ = false;
    } else if (goesOn && n < 3 && std::memcmp(data, "\xEF\xBB\xBF", n) == 0) {
      std::memcpy(carry_, data, n);
      carryLength_ = n;
      return 0;  // too little to tell yet; atStart_ stays
    } else {
      atStart_ = false;
    }
  }
  carryLength_ = 0;
  while (in < n) {
    if (in - out >= 16) {
      TakeChunks(*set_, data, in, n, out);
      if (in >= n) break;
    }
    // ASCII, eight bytes at a time: untouched while nothing has shortened
    // the data, else moved down; a store of eight is safe once the gap
    // between reading and writing is eight or more.
    while (in + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, data + in, 8);
      const uint64_t high = w & kHighBits;
      const std::size_t ascii = high == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
      if (out != in) {
        if (in - out >= 8) std::memcpy(data + out, &w, 8);
        else std::memmove(data + out, data + in, ascii);
      }
      in += ascii;
      out += ascii;
      if (ascii < 8) break;
    }
    if (in >= n) break;
    const unsigned char b = data[in];
    if (b < 0x80) {
      data[out++] = b;
      ++in;
      continue;
    }
    // A letter of two bytes, the kind most text has, without the general
    // decoding.
    if (b >= 0xC2 && b <= 0xDF && in + 1 < n && Continuation(data[in + 1])) {
      data[out++] = TwoByteLetter(*set_, b, data[in + 1]);
      in += 2;
      continue;
    }
    char32_t c;
    const int length = DecodeUtf8(data + in, n - in, c);
    if (length > 0) {
      const uint8_t mapped = set_->ByteOf(c);
      data[out++] = mapped != 0 ? mapped : '?';
      in += static_cast<std::size_t>(length);
    } else if (length < 0 && goesOn) {
      carryLength_ = n - in;
      std::memcpy(carry_, data + in, carryLength_);
      break;
    } else {
      data[out++] = b;  // not UTF-8: the byte as it stands
      ++in;
    }
  }
  return out;
}

long TextDecoder::Fill(int fd, unsigned char* buffer, std::size_t capacity, bool& ended) {
  for (;;) {
    // What the last fill kept back goes first.
    std::size_t have = converter_.CarryLength();
    std::memcpy(buffer, converter_.Carry(), have);
    const std::size_t least = deciding_ && waitForLook_ ? kTextLookLength : have + 1;
    ended = false;
    while (have < least) {
      const ssize_t n = ::read(fd, buffer + have, capacity - have);
      if (n > 0) {
        have += static_cast<std::size_t>(n);
      } else if (n == 0) {
        ended = true;
        break;
      } else if (errno != EINTR) {
        return -1;
      }
    }
    if (deciding_) {
      deciding_ = false;
      const std::size_t look = have < kTextLookLength ? have : kTextLookLength;
      utf8_ = LooksLikeUtf8(buffer, look, !ended || have > look);
      if (!utf8_) return static_cast<long>(have);
    }
    const std::size_t n = converter_.Convert(buffer, have, !ended);
    // All of it kept back (the start of a character): read on.
    if (n > 0 || ended) return static_cast<long>(n);
  }
}

std::size_t SpellNameForFiles(std::string_view screenText, bool utf8Locale, char* out, std::size_t room) {
  std::size_t n = 0;
  for (const char ch : screenText) {
    const auto b = static_cast<unsigned char>(ch);
    char spelt[4];
    std::size_t length = 1;
    spelt[0] = ch;
    if (utf8Locale && b >= 0x80) length = EncodeUtf8(Cp437ToUnicode(b), spelt);
    if (n + length > room) break;
    std::memcpy(out + n, spelt, length);
    n += length;
  }
  return n;
}

namespace {

// The characters of a file-system name one by one: in a UTF-8 locale each
// valid sequence is one character and an invalid byte stands for nothing
// shown (0); otherwise each byte is a character of code page 437.
template <typename Put>
std::size_t EachNameCharacter(std::string_view name, bool utf8Locale, Put put) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++count) {
    if (!utf8Locale || p[i] < 0x80) {
      put(count, p[i] < 0x20 || p[i] == 0x7F ? char32_t{0} : char32_t{p[i]}, p[i]);
      ++i;
      continue;
    }
    char32_t c = 0;
    const int length = DecodeUtf8(p + i, n - i, c);
    if (length <= 0 || (c >= 0x80 && c < 0xA0)) c = 0;
    put(count, c, 0);
    i += length > 0 ? static_cast<std::size_t>(length) : 1;
  }
  return count;
}

}  // namespace

std::size_t ShowNameOnScreen(std::string_view name, bool utf8Locale, char* out, std::size_t count) {
  std::memset(out, ' ', count);
  return EachNameCharacter(name, utf8Locale, [&](std::size_t k, char32_t c, unsigned char byte) {
    if (k >= count) return;
    int shown = '?';
    if (c != 0) shown = utf8Locale ? UnicodeToCp437(c) : byte;
    out[k] = static_cast<char>(shown < 0 ? '?' : shown);
  });
}

std::size_t ShowNameInSet(std::string_view name, bool utf8Locale, const CharacterToByte& set, char* out,
                          std::size_t count) {
  std::memset(out, ' ', count);
  return EachNameCharacter(name, utf8Locale, [&](std::size_t k, char32_t c, unsigned char byte) {
    if (k >= count) return;
    unsigned shown = '?';
    if (c != 0) shown = utf8Locale ? set.ByteOf(c) : byte;
    out[k] = static_cast<char>(shown == 0 ? '?' : shown);
  });
}

}  // namespace dovrin
