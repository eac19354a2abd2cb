// Fixed-width, space-padded text fields: the unit every record of DOVRIN is
// made of. A Text<N> is exactly N chars with no terminator, so a struct of
// them has the byte layout of the record it models.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace dovrin {

template <std::size_t N>
struct Text {
  char c[N];

  static constexpr std::size_t size() { return N; }

  // Copies s in, cut at N and padded with spaces. s may be a view of this
  // very field (t.Assign(t.UsedPart())), so the copy must allow overlap.
  void Assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    if (n > 0) std::memmove(c, s.data(), n);
    std::memset(c + n, ' ', N - n);
  }
  template <std::size_t M>
  void Assign(const Text<M>& other) {
    Assign(other.View());
  }
  void Fill(char ch) { std::memset(c, ch, N); }
  void Blank() { Fill(' '); }

  std::string_view View() const { return std::string_view(c, N); }
  // The used part: the characters before the first space.
  std::string_view UsedPart() const {
    const char* end = static_cast<const char*>(std::memchr(c, ' ', N));
    return std::string_view(c, end ? static_cast<std::size_t>(end - c) : N);
  }
  // The text up to its last non-space character.
  std::string_view Trimmed() const {
    std::size_t n = N;
    while (n > 0 && c[n - 1] == ' ') --n;
    return std::string_view(c, n);
  }
  std::string Str() const { return std::string(View()); }
  bool IsBlank() const { return Trimmed().empty(); }
  // Comparison with one value, as a padded field compares: "Y" equals "Y   ".
  bool Is(std::string_view v) const {
    if (v.size() > N) return false;
    if (!v.empty() && std::memcmp(c, v.data(), v.size()) != 0) return false;
    for (std::size_t i = v.size(); i < N; ++i)
      if (c[i] != ' ') return false;
    return true;
  }
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }
  bool operator==(const Text& o) const { return std::memcmp(c, o.c, N) == 0; }
};

static_assert(sizeof(Text<7>) == 7);
static_assert(std::is_trivially_copyable_v<Text<7>>);

// Copies a NUL-terminated or length-bounded C area into a padded field.
template <std::size_t N>
inline void AssignFromArea(Text<N>& t, const char* area, std::size_t max) {
  std::size_t n = 0;
  while (n < max && area[n] != '\0') ++n;
  t.Assign(std::string_view(area, n));
}

}  // namespace dovrin
