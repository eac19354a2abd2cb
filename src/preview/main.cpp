// dovrin-preview: renders a printer stream as the pages the printer would
// print. The stream is read in blocks and fed to the reader as it comes, so
// a stream piped from DOVRIN is rendered while it is printed, and each page
// is written out as soon as it is ejected.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "preview/page_model.h"
#include "preview/page_renderer.h"
#include "preview/pcl_interpreter.h"
#include "preview/pcl_parser.h"
#include "preview/preview_options.h"

namespace {

using namespace dovrin::preview;

constexpr std::size_t kBlock = 64 * 1024;
constexpr const char* kProgram = "dovrin-preview";
constexpr int kFailed = 1;

void Say(const std::string& text) { std::fprintf(stderr, "dovrin-preview: %s\n", text.c_str()); }

void ReportSkipped(const PclInterpreter& interpreter, const PageModel& model) {
  for (const auto& [name, count] : interpreter.Skipped())
    Say("skipped " + name + (count == 1 ? " (once)" : " (" + std::to_string(count) + " times)") + ": " +
        interpreter.SkipReason(name));
  if (interpreter.MalformedCount())
    Say("skipped " + std::to_string(interpreter.MalformedCount()) + " malformed escape sequence(s)");
  if (model.Copies() > 1)
    Say("the stream asks for " + std::to_string(model.Copies()) + " copies; each page is shown once");
}

// Returns 0 once the stream is rendered and 1 on failure. A read error midway does not return at
// once: the pages received so far are still finished and written, and the 1 is kept in status
// until the end.
int Run(const PreviewOptions& options) {
  int fd = 0;
  const std::string inputName = options.input == "-" ? "standard input" : options.input;
  if (options.input != "-") {
    fd = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      Say("cannot read " + inputName + ": " + std::strerror(errno));
      return 1;
    }
  }
  // Opening the PDF empties it: it must not be the stream being read.
  struct stat in, out;
  // Device and inode are compared, not names, so the clash is found through another path, a hard
  // link or redirected standard input. If the output does not exist yet, stat fails and there is
  // no clash.
  if (!options.png && options.output != "-" && ::fstat(fd, &in) == 0 && ::stat(options.output.c_str(), &out) == 0 &&
      in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    Say("the output " + options.output + " is the stream itself; nothing written");
    if (fd != 0) ::close(fd);
    return 1;
  }
  // Fonts load before the renderer is opened, so a font failure returns before an existing PDF has
  // been emptied.
  FontFaces fonts;
  std::string error;
  if (!fonts.Load(error)) {
    Say(error);
    return 1;
  }
  PageRenderer renderer(options, fonts);
  if (!renderer.Open(error)) {
    Say(error);
    return 1;
  }
  // Data runs from parser to interpreter to model to renderer. Each is built on the one before it
  // here, so the order of these declarations matters.
  PageModel model(renderer, options.paper);
  PclInterpreter interpreter(model);
  PclParser parser(interpreter);

  int status = 0;
  std::vector<std::uint8_t> block(kBlock);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Say("cannot read " + inputName + ": " + std::strerror(errno));
      status = 1;
      break;
    }
    parser.Feed(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(n)));
    // Looked at only between blocks: the block in which the limit is reached has already been fed
    // whole, up to 64 KB.
    if (renderer.LimitReached()) break;
  }
  if (fd != 0) ::close(fd);
  // Taken before EndOfStream, which may eject one more page: that page must not make a stream read
  // to its end look cut short.
  const bool limited = renderer.LimitReached();
  if (limited)
    Say("stopped at the page limit of " + std::to_string(options.maxPages) +
        " pages (--max-pages); the rest of the stream is not rendered");
  else if (status == 0 && !parser.AtRest()) Say("the stream ends inside an escape sequence; rendered up to there");
  // Flushes pending raster rows and ejects a last page that has marks but no form feed. It has to
  // come before Finish, or that page would be missing.
  model.EndOfStream();
  if (!renderer.Finish(error)) {
    Say(error);
    return 1;
  }
  ReportSkipped(interpreter, model);
  // An empty stream is reported but still returns 0. After a read error the message is left out,
  // as the missing pages may be due to the error.
  if (renderer.PagesWritten() == 0 && status == 0)
    Say(inputName + " holds no printed page" + (options.png ? "; no file written" : "; the PDF shows one blank page"));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  PreviewOptions options;
  std::string error;
  if (!ParseArguments(dovrin::CommandWords(argc, argv), options, error))
    return dovrin::UsageError(kProgram, kUsageLine, error);
  // Help is tested first, so it wins when both options are set.
  if (options.help) return dovrin::Answer(kProgram, std::string(kUsageLine) + kHelpText, kFailed);
  if (options.version) return dovrin::Answer(kProgram, dovrin::VersionText(kProgram), kFailed);
  return Run(options);
}
