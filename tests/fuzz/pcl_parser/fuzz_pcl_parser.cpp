// The preview's printer-language reader on any stream, fed in pieces the
// input chooses: the events are the same as for the stream fed at once
// (data joined across pieces), every byte is accounted for, and AtRest
// says the same at the end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "preview/pcl_parser.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "PCL parser: %s\n", what);
    std::abort();
  }
}

// The events as one text; consecutive data of one command joined.
class Recorder : public dovrin::preview::PclEvents {
 public:
  std::string log;
  std::size_t textBytes = 0;
  std::size_t dataBytes = 0;

  void Text(std::uint8_t byte) override {
    log += 'T';
    log += static_cast<char>(byte);
    ++textBytes;
    inData_ = false;
  }
  void Escape(std::uint8_t command) override {
    log += 'E';
    log += static_cast<char>(command);
    inData_ = false;
  }
  void Command(const dovrin::preview::PclCommand& c) override {
    Check(c.parameter >= 64 && c.parameter <= 94, "a parameter that is no upper-case character");
    Check(c.value.number >= -32767 && c.value.number <= 65535, "a value out of range");
    char line[64];
    std::snprintf(line, sizeof line, "C%c%c%c%.4f%d", c.parameterized, c.group ? c.group : '-', c.parameter,
                  c.value.number, c.value.relative ? 1 : 0);
    log += line;
    inData_ = false;
  }
  void Data(const dovrin::preview::PclCommand& c, std::span<const std::uint8_t> bytes) override {
    Check(!bytes.empty(), "an empty piece of data");
    if (!inData_) {
      log += 'D';
      log += c.parameter;
    }
    log.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    dataBytes += bytes.size();
    inData_ = true;
  }
  void Malformed(std::uint8_t byte) override {
    log += 'M';
    log += static_cast<char>(byte);
    inData_ = false;
  }

 private:
  bool inData_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::size_t pieceSeed = provider.ConsumeIntegral<std::uint32_t>();
  const std::vector<std::uint8_t> stream = provider.ConsumeRemainingBytes<std::uint8_t>();

  Recorder whole;
  dovrin::preview::PclParser atOnce(whole);
  atOnce.Feed(std::span<const std::uint8_t>(stream.data(), stream.size()));

  Recorder pieces;
  dovrin::preview::PclParser inPieces(pieces);
  std::size_t at = 0;
  std::size_t seed = pieceSeed;
  while (at < stream.size()) {
    const std::size_t n = std::min(stream.size() - at, 1 + seed % 7);
    seed = seed * 1103515245u + 12345u;
    // Each piece its own heap block of exactly its size.
    const std::vector<std::uint8_t> piece(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                          stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    inPieces.Feed(std::span<const std::uint8_t>(piece.data(), piece.size()));
    at += n;
  }
  inPieces.Feed(std::span<const std::uint8_t>());

  Check(pieces.log == whole.log, "the events depend on how the stream is cut");
  Check(inPieces.AtRest() == atOnce.AtRest(), "the end of the stream depends on how it is cut");
  Check(whole.textBytes + whole.dataBytes <= stream.size(), "more bytes handed out than fed");
  if (stream.empty()) Check(atOnce.AtRest(), "an empty stream is not at rest");
  return 0;
}
