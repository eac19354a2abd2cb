// The opening rules of a file that takes the printer stream; see
// stream_file.h for what is refused and why.
#include "print/stream_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/case_blind_name.h"

namespace dovrin {
namespace {

constexpr char kEscape = '\x1b';

// The directory that holds the final name of path ("." for a bare name).
bool StatParentDirectory(const char* path, struct stat& st) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ::stat(".", &st) == 0;
  char dir[PATH_MAX];
  const std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (n >= sizeof dir) return false;
  std::memcpy(dir, path, n);
  dir[n] = '\0';
  return ::stat(dir, &st) == 0;
}

bool StickyAndWorldWritable(const struct stat& dir) {
  return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

// The kernel's rule for links in such a directory (fs.protected_symlinks):
// followed only when the link is the follower's own or the directory's
// owner's. A link that passes cannot be swapped for another by someone
// else: in a sticky directory only its owner or the directory's may.
bool MayFollowLink(const struct stat& link, const struct stat& dir) {
  return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file a name stands for as the program's readers find it: as typed,
// or else the one entry equal to it ignoring case.
bool StatAsFound(std::string_view name, struct stat& st) {
  char path[PATH_MAX];
  if (name.empty() || name.size() >= sizeof path) return false;
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';
  if (::stat(path, &st) == 0) return true;
  return MatchNameIgnoringCase(path, name.size()) && ::stat(path, &st) == 0;
}

// A configuration file read in the run, or the run's control file.
bool IsProtected(const struct stat& st, const StreamFileRules& rules) {
  if (rules.configurations != nullptr &&
      rules.configurations->Holds(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)))
    return true;
  struct stat control;
  return StatAsFound(rules.controlFile, control) && SameFile(control, st);
}

// Whether the file's first bytes are those a stream of this program starts
// with: the reset on a disk file, a line feed and the reset on a printer
// port. Without a reset configured, the first line of a stream is its page
// set-up, which begins with ESC.
bool BeginsAsAStream(int fd, std::string_view reset) {
  if (reset.empty()) reset = std::string_view(&kEscape, 1);
  char head[Text<10>::size() + 2];
  const std::size_t want = std::min(reset.size() + 1, sizeof head);
  ssize_t n;
  do { n = ::pread(fd, head, want, 0); } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  const std::string_view got(head, static_cast<std::size_t>(n));
  return got.substr(0, reset.size()) == reset || (got[0] == '\n' && got.substr(1, reset.size()) == reset);
}

StreamFileOpening Refused(StreamFileRefusal refusal, int error, int fd = -1) {
  if (fd >= 0) ::close(fd);
  StreamFileOpening opening;
  opening.status = FileStatus::FromErrno(error);
  opening.refusal = refusal;
  return opening;
}

}  // namespace

StreamFileOpening OpenStreamFile(const char* path, const StreamFileRules& rules, int extraFlags) {
  // The program's own standard output ("-o -" of dovrin-print) sent to an
  // ordinary file: the caller's redirection chose that file, so it is
  // neither checked nor emptied. The stream is written through the same
  // open file, so ">>" appends and what the caller writes after the
  // program goes on after the stream.
  struct stat given;
  if (std::strcmp(path, kStandardOutputPath) == 0 && ::fstat(STDOUT_FILENO, &given) == 0 && S_ISREG(given.st_mode)) {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Refused(StreamFileRefusal::kNone, errno);
    StreamFileOpening opening;
    opening.status = FileStatus::Success();
    opening.fd = fd;
    return opening;
  }
  const int flags = O_CREAT | O_CLOEXEC | extraFlags;
  // Checked before anything is made: a name that is not there as typed but
  // stands, whatever its case, for the control file or a configuration
  // file (as their readers find them) would be made beside it and read in
  // its place.
  struct stat found;
  if (StatAsFound(path, found) && S_ISREG(found.st_mode) && IsProtected(found, rules))
    return Refused(StreamFileRefusal::kProtectedFile, EBUSY);
  // In a sticky directory everybody may write into, the final name is
  // opened without following a link; a link found there is followed only
  // when the rule allows it.
  struct stat dir;
  if (!StatParentDirectory(path, dir)) std::memset(&dir, 0, sizeof dir);
  const bool guarded = StickyAndWorldWritable(dir);
  // An ordinary file is opened for reading too, to see what it begins
  // with; anything else only for writing (a FIFO nobody reads must be
  // refused, not held open by ourselves).
  struct stat before;
  const bool ordinary = ::stat(path, &before) == 0 && S_ISREG(before.st_mode);
  auto open = [&](int more) {
    int fd = ::open(path, flags | more | (ordinary ? O_RDWR : O_WRONLY), 0666);
    if (fd < 0 && ordinary && errno == EACCES) fd = ::open(path, flags | more | O_WRONLY, 0666);
    return fd;
  };
  int fd = open(guarded ? O_NOFOLLOW : 0);
  if (fd < 0 && guarded) {
    // ELOOP for a link; EACCES for a dangling one O_CREAT would make.
    const int error = errno;
    struct stat link;
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
      if (!MayFollowLink(link, dir)) return Refused(StreamFileRefusal::kOtherUsersLink, EACCES);
      fd = open(0);
    } else if (error == ELOOP) {
      fd = open(O_NOFOLLOW);  // no longer a link: not followed if one comes back
    } else {
      errno = error;
    }
  }
  if (fd < 0) return Refused(StreamFileRefusal::kNone, errno);

  struct stat st;
  if (::fstat(fd, &st) != 0) return Refused(StreamFileRefusal::kNone, errno, fd);
  if (S_ISREG(st.st_mode)) {
    if (IsProtected(st, rules)) return Refused(StreamFileRefusal::kProtectedFile, EBUSY, fd);
    if (st.st_size > 0 && !BeginsAsAStream(fd, rules.reset)) return Refused(StreamFileRefusal::kNotAStream, EEXIST, fd);
    if (st.st_size > 0 && ::ftruncate(fd, 0) != 0) return Refused(StreamFileRefusal::kNone, errno, fd);
  }
  StreamFileOpening opening;
  opening.status = FileStatus::Success();
  opening.fd = fd;
  return opening;
}

Text<80> StreamFileMessage(std::string_view internalName, const StreamFileOpening& opening) {
  Text<80> message = FileErrorMessage(internalName, opening.status);
  std::string_view why;
  switch (opening.refusal) {
    case StreamFileRefusal::kOtherUsersLink: why = ", not your link"; break;
    case StreamFileRefusal::kNotAStream: why = ", not a stream"; break;
    default: return message;
  }
  const std::string_view text = message.Trimmed();
  char joined[Text<80>::size()];
  const std::size_t n = std::min(text.size(), sizeof joined - why.size());
  std::memcpy(joined, text.data(), n);
  std::memcpy(joined + n, why.data(), why.size());
  message.Assign(std::string_view(joined, n + why.size()));
  return message;
}

}  // namespace dovrin
