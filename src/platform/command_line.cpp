// The command-line convention: the scanner and the standard answers (see
// command_line.h).
#include "platform/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dovrin {

namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> options, std::string_view name) {
  // The first match in table order wins. The empty-name test matters for a word like "--=x", whose
  // name part is empty and would otherwise match an option that has no long name.
  for (const OptionSpec& o : options)
    if (!o.longName.empty() && o.longName == name) return &o;
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> options, char name) {
  for (const OptionSpec& o : options)
    if (o.shortName != 0 && o.shortName == name) return &o;
  return nullptr;
}

void SayWriteFailure(std::string_view program, int error) {
  // A zero error means the stream failed without leaving a reason in errno, so EIO stands in for
  // it.
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(program.size()), program.data(),
               std::strerror(error != 0 ? error : EIO));
}

}  // namespace

// Each scanned option points into the caller's table, which must outlive the result. On failure,
// scanned still holds the words taken before the faulty one.
bool ScanCommandLine(const std::vector<std::string>& words, std::span<const OptionSpec> options,
                     std::vector<CommandWord>& scanned, std::string& error) {
  scanned.clear();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The length test makes an empty word and a lone "-" operands, and keeps word[1] within the
    // text below.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      scanned.push_back({nullptr, word, ""});
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    CommandWord taken;
    bool haveValue = false;
    if (word[1] == '-') {
      // Only the first "=" splits, so "--name=a=b" gives "a=b". Without one, npos makes substr
      // take the whole word.
      const std::size_t equals = word.find('=');
      taken.written = word.substr(0, equals);
      taken.option = FindLong(options, std::string_view(taken.written).substr(2));
      if (taken.option == nullptr) {
        error = "unknown option " + taken.written;
        return false;
      }
      if (equals != std::string::npos) {
        if (!taken.option->takesValue) {
          error = "option " + taken.written + " takes no value: " + word;
          return false;
        }
        taken.value = word.substr(equals + 1);
        // Kept apart from the text because "--name=" gives an empty value and must not consume the
        // next word.
        haveValue = true;
      }
    } else {
      taken.written = word.substr(0, 2);
      taken.option = FindShort(options, word[1]);
      if (taken.option == nullptr) {
        error = "unknown option " + taken.written;
        return false;
      }
      // Short options are not bundled: the rest of the word is the value, so "-o=a" gives "=a".
      if (word.size() > 2) {
        if (!taken.option->takesValue) {
          error = "option " + taken.written + " takes no value: " + word;
          return false;
        }
        taken.value = word.substr(2);
        haveValue = true;
      }
    }
    if (taken.option->takesValue && !haveValue) {
      if (i + 1 >= words.size()) {
        error = "option " + taken.written + " needs a value";
        return false;
      }
      // The next word is taken whatever it looks like, even "--" or "-x"; advancing i keeps it
      // from being scanned again.
      taken.value = words[++i];
    }
    scanned.push_back(std::move(taken));
  }
  return true;
}

std::vector<std::string> CommandWords(int argc, char** argv) {
  if (argc < 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " DOVRIN_VERSION_TEXT " (" DOVRIN_BUILD_DATE ")\n";
}

int Answer(std::string_view program, std::string_view text, int failureStatus) {
  // Cleared so that an older error is not reported as this write's reason.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    SayWriteFailure(program, errno);
    return failureStatus;
  }
  return FinishStandardOutput(program, 0, failureStatus);
}

int FinishStandardOutput(std::string_view program, int status, int failureStatus) {
  errno = 0;
  // The flush brings out failures of buffered text; ferror also catches an earlier failed write
  // when the flush itself succeeds.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  SayWriteFailure(program, errno);
  return failureStatus;
}

int UsageError(std::string_view program, std::string_view usage, std::string_view message) {
  const int n = static_cast<int>(program.size());
  // No line end is added after usage, so the caller's text must bring its own.
  std::fprintf(stderr, "%.*s: %.*s\n%.*sTry '%.*s --help' for more.\n", n, program.data(),
               static_cast<int>(message.size()), message.data(), static_cast<int>(usage.size()), usage.data(), n,
               program.data());
  return kUsageErrorStatus;
}

}  // namespace dovrin
