/* The platform services that libvivoraru.so exports besides the screen
 * handler: a byte-wise boolean operation, directory search (also used as a
 * file lookup) and environment lookup. Every argument is a pointer to the
 * caller's data; the result is the 16-bit return code the caller keeps.
 *
 * Result codes:
 *    0  done / entry found
 *    3  the search's directory does not exist (or is not a directory)
 *    4  no directory handle could be had (too many open files)
 *    5  the directory cannot be read (access denied)
 *    6  DOS_FIND_NEXT with a search state that names no live search
 *    8  out of memory
 *   16  DOS_GET_ENV_STRING: the value did not fit with its NUL
 *   18  no (more) matching entries
 *   31  any other failure of the system
 *   87  a null argument
 *  203  DOS_GET_ENV_STRING: the variable is not set (16 in the DOS build)
 *  206  a pattern whose name part or whole is too long for the file system
 *
 * This header serves C and C++ callers alike. */
#ifndef DOVRIN_PLATFORM_DOS_SERVICES_H
#define DOVRIN_PLATFORM_DOS_SERVICES_H

#include <stdint.h>

#define DOVRIN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* operation (16-bit big-endian, low four bits: the truth table of f(x, y)
 * with bit 2x+y the result for bit x of a and bit y of b), length (16-bit
 * big-endian; 0 or less does nothing), a, b, result (result may be a or b). */
DOVRIN_EXPORT int16_t BITOP(void* operation, void* length, void* a, void* b, void* result);

/* pattern (NUL-terminated: optional path, then a name with "*" and "?"),
 * record (the 57-byte directory record; its attribute word says which
 * entries to list besides ordinary files). DOSFF is the same service. */
DOVRIN_EXPORT int16_t DOS_FIND_FIRST(void* pattern, void* record);
DOVRIN_EXPORT int16_t DOSFF(void* pattern, void* record);

/* record: as left by DOS_FIND_FIRST or the previous DOS_FIND_NEXT. */
DOVRIN_EXPORT int16_t DOS_FIND_NEXT(void* record);

/* name (NUL-terminated), value (at least 122 bytes). */
DOVRIN_EXPORT int16_t DOS_GET_ENV_STRING(void* name, void* value);

/* The DOS build's environment lookup, linked into that program: the same,
 * except that a variable that is not set gives 16. Not exported. */
int16_t DOS_GET_ENV_STRING_DOS_BUILD(void* name, void* value);

/* The entry points as the program binds them by name. */
typedef int16_t (*BitopEntryPoint)(void*, void*, void*, void*, void*);
typedef int16_t (*FindFirstEntryPoint)(void*, void*);
typedef int16_t (*FindNextEntryPoint)(void*);
typedef int16_t (*GetEnvStringEntryPoint)(void*, void*);

#ifdef __cplusplus
} /* extern "C" */

#include <cerrno>
#include <cstddef>

#include "platform/little_endian.h"

namespace dovrin {

// Result codes of the services (see the table above).
constexpr int16_t kServiceOk = 0;
constexpr int16_t kPathNotFound = 3;
constexpr int16_t kTooManyOpenFiles = 4;
constexpr int16_t kAccessDenied = 5;
constexpr int16_t kInvalidSearchState = 6;
constexpr int16_t kOutOfMemory = 8;
constexpr int16_t kValueTooLong = 16;
constexpr int16_t kNoMoreEntries = 18;
constexpr int16_t kSystemFailure = 31;
constexpr int16_t kInvalidArgument = 87;
constexpr int16_t kVariableNotSet = 203;
constexpr int16_t kNameTooLong = 206;

// The result code a directory search or listing gives for a system error.
constexpr int16_t DirectoryErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOMEM: return kOutOfMemory;
    case ENAMETOOLONG: return kNameTooLong;
    default: return kSystemFailure;
  }
}

// File attribute bits of the directory record.
enum FileAttribute : uint16_t {
  kAttributeReadOnly = 0x01,
  kAttributeHidden = 0x02,
  kAttributeSystem = 0x04,
  kAttributeDirectory = 0x10,
  kAttributeArchive = 0x20,
};

// The 57-byte record of a directory search.
struct DirectoryRecord {
  unsigned char searchState[26];  // owned by the service
  LittleEndian32 fileSize;
  char fileName[13];  // NUL-padded; names of 13 or more are never listed
  LittleEndian16 year;
  LittleEndian16 month;
  LittleEndian16 day;
  LittleEndian16 hour;
  LittleEndian16 minute;
  LittleEndian16 twoSeconds;  // seconds divided by 2
  LittleEndian16 attributes;  // in: entries to include; out: the entry's
};
static_assert(sizeof(DirectoryRecord) == 57);
static_assert(alignof(DirectoryRecord) == 1);
static_assert(offsetof(DirectoryRecord, fileSize) == 26);
static_assert(offsetof(DirectoryRecord, fileName) == 30);
static_assert(offsetof(DirectoryRecord, year) == 43);
static_assert(offsetof(DirectoryRecord, month) == 45);
static_assert(offsetof(DirectoryRecord, day) == 47);
static_assert(offsetof(DirectoryRecord, hour) == 49);
static_assert(offsetof(DirectoryRecord, minute) == 51);
static_assert(offsetof(DirectoryRecord, twoSeconds) == 53);
static_assert(offsetof(DirectoryRecord, attributes) == 55);

// The longest value DOS_GET_ENV_STRING hands over with its NUL, and the
// least buffer it may fill.
constexpr std::size_t kEnvValueLimit = 121;
constexpr std::size_t kEnvBufferSize = 122;

// True when name matches pattern as a PC file system matches: "*" any run
// of characters, "?" one character (or none at the end of the pattern or
// just before one of its dots), a dot the dot or the end of a name that
// has none (so "*.*" finds names without a dot too), a final "." only names
// without a dot. Case is significant, as it is for the names of this file system.
bool MatchesFilePattern(const char* pattern, std::size_t patternLength, const char* name, std::size_t nameLength);

}  // namespace dovrin
#endif /* __cplusplus */

#endif /* DOVRIN_PLATFORM_DOS_SERVICES_H */
