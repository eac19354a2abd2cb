// The escape grammar: every case is read whole and again byte by byte, and
// must give the same events both ways.
#include "preview/pcl_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dovrin::preview {
namespace {

// Writes each event as text: printable bytes as themselves, other bytes as
// <hex>, two-character escapes as [c], commands as {prefix+parameter value},
// data as <data:...>, a grammar break as !.
class Trace : public PclEvents {
 public:
  void Text(std::uint8_t b) override {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    }
  }
  void Escape(std::uint8_t c) override { out += std::string("[") + static_cast<char>(c) + "]"; }
  void Command(const PclCommand& c) override {
    char text[64];
    std::snprintf(text, sizeof text, "{%c%s%c %s%g}", c.parameterized, c.group ? std::string(1, c.group).c_str() : "",
                  c.parameter, c.value.relative && c.value.number >= 0 ? "+" : "", c.value.number);
    out += text;
  }
  void Data(const PclCommand&, std::span<const std::uint8_t> bytes) override {
    out += "<data:" + std::string(bytes.begin(), bytes.end()) + ">";
  }
  void Malformed(std::uint8_t) override { out += "!"; }
  std::string out;
};

struct Case {
  const char* name;
  std::string bytes;
  std::string events;
  bool atRest;
};

const Case kCases[] = {
    {"plain text and controls", "A b\r\n\f", "A b<0D><0A><0C>", true},
    {"reset",
     "\x1b"
     "E",
     "[E]", true},
    {"clear margins",
     "x\x1b"
     "9y",
     "x[9]y", true},
    {"one parameter", "\x1b&l1S", "{&lS 1}", true},
    {"combined parameters", "\x1b&l1s0o6D", "{&lS 1}{&lO 0}{&lD 6}", true},
    {"font selection with decimals", "\x1b(s0p16.67h8.5v0s0b0T", "{(sP 0}{(sH 16.67}{(sV 8.5}{(sS 0}{(sB 0}{(sT 0}",
     true},
    {"no group character", "\x1b(10U", "{(U 10}", true},
    {"plus sign is relative", "\x1b&a+5C", "{&aC +5}", true},
    {"minus sign and decimals", "\x1b&a-2.5R", "{&aR -2.5}", true},
    {"decimal without whole part", "\x1b&k.5H", "{&kH 0.5}", true},
    {"empty value is zero", "\x1b&d@", "{&d@ 0}", true},
    {"negative weight", "\x1b(s-3B", "{(sB -3}", true},
    {"value clamped high", "\x1b&l99999999X", "{&lX 65535}", true},
    {"value clamped low", "\x1b&a-99999R", "{&aR -32767}", true},
    {"binary data is not text",
     "\x1b*b3Wa\x1b"
     "cZ",
     "{*bW 3}<data:a\x1b"
     "c>Z",
     true},
    {"transparent data", "\x1b&p2XAB", "{&pX 2}<data:AB>", true},
    {"data inside a combined sequence", "\x1b(s2wxy3B", "{(sW 2}<data:xy>{(sB 3}", true},
    {"text after a command", "\x1b&l0OHi", "{&lO 0}Hi", true},
    {"unknown command is still read", "\x1b*c5a6B!", "{*cA 5}{*cB 6}!", true},
    {"stray byte breaks the sequence", "\x1b&l1\x01Z", "!<01>Z", true},
    {"escape inside a sequence starts afresh",
     "\x1b&l1\x1b"
     "E",
     "![E]", true},
    {"escape escape",
     "\x1b\x1b"
     "E",
     "![E]", true},
    {"escape then a control byte", "\x1b\rA", "!<0D>A", true},
    {"second sign breaks", "\x1b&a+-1C", "!-1C", true},
    {"cut after escape", "A\x1b", "A", false},
    {"cut after the group", "\x1b&l", "", false},
    {"cut inside a value", "\x1b&l1s0", "{&lS 1}", false},
    {"cut inside data", "\x1b*b9Wab", "{*bW 9}<data:ab>", false},
};

TEST(PclParserTest, ReadsEveryCaseAlikeWholeAndByteByByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Trace whole;
    PclParser parser(whole);
    parser.Feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    EXPECT_EQ(whole.out, c.events);
    EXPECT_EQ(parser.AtRest(), c.atRest);

    Trace pieces;
    PclParser byByte(pieces);
    for (char ch : c.bytes) {
      const std::uint8_t b = static_cast<std::uint8_t>(ch);
      byByte.Feed(std::span<const std::uint8_t>(&b, 1));
    }
    // Data may arrive in more pieces; the rest must match exactly.
    std::string joined = pieces.out;
    for (std::size_t at; (at = joined.find("><data:")) != std::string::npos;) joined.erase(at, 7);
    EXPECT_EQ(joined, c.events);
    EXPECT_EQ(byByte.AtRest(), c.atRest);
  }
}

}  // namespace
}  // namespace dovrin::preview
