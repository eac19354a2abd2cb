/* A C program that knows only the platform services' contract: it loads
 * libvivoraru.so from its own directory by name and checks the results the
 * contract promises. Prints one line per failed check; the exit code is the
 * number of failures. Argument: a scratch directory it may fill. */
#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int16_t (*Bitop)(void*, void*, void*, void*, void*);
typedef int16_t (*FindFirst)(void*, void*);
typedef int16_t (*FindNext)(void*);
typedef int16_t (*GetEnv)(void*, void*);

static int failures = 0;

#define CHECK(cond, ...)                  \
  do {                                    \
    if (!(cond)) {                        \
      printf("FAIL line %d: ", __LINE__); \
      printf(__VA_ARGS__);                \
      printf("\n");                       \
      ++failures;                         \
    }                                     \
  } while (0)

/* Binds one entry point; the copy through memcpy is how ISO C lets an
 * object pointer from dlsym become a function pointer. */
static void Entry(void* library, const char* name, void* target, size_t size) {
  void* p = dlsym(library, name);
  if (!p || size != sizeof p) {
    printf("FAIL: no entry point %s\n", name);
    exit(100);
  }
  memcpy(target, &p, sizeof p);
}

/* out = a + "/" + b; gives up on a scratch path too long to use. */
static void Join(char* out, size_t size, const char* a, const char* b) {
  if (snprintf(out, size, "%s/%s", a, b) >= (int)size) {
    printf("FAIL: path too long: %s\n", a);
    exit(100);
  }
}

static void Touch(const char* dir, const char* name) {
  char path[PATH_MAX];
  Join(path, sizeof path, dir, name);
  FILE* f = fopen(path, "w");
  if (f) {
    fputs("x", f);
    fclose(f);
  }
}

static void MakeDir(const char* dir, const char* name) {
  char path[PATH_MAX];
  Join(path, sizeof path, dir, name);
  mkdir(path, 0700);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: services_probe SCRATCH_DIR\n");
    return 100;
  }
  const char* scratch = argv[1];

  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 32);
  if (n <= 0) return 100;
  self[n] = '\0';
  strcpy(strrchr(self, '/') + 1, "libvivoraru.so");
  void* library = dlopen(self, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    printf("FAIL: cannot load %s: %s\n", self, dlerror());
    return 100;
  }
  Bitop bitop;
  FindFirst findFirst, dosff;
  FindNext findNext;
  GetEnv getEnv;
  Entry(library, "BITOP", &bitop, sizeof bitop);
  Entry(library, "DOS_FIND_FIRST", &findFirst, sizeof findFirst);
  Entry(library, "DOSFF", &dosff, sizeof dosff);
  Entry(library, "DOS_FIND_NEXT", &findNext, sizeof findNext);
  Entry(library, "DOS_GET_ENV_STRING", &getEnv, sizeof getEnv);

  /* BITOP 14 (OR), length 2, both big-endian, marking a flag word. */
  {
    unsigned char op[2] = {0x00, 0x0E}, len[2] = {0x00, 0x02};
    unsigned char a[2] = {0x00, 0x04}, flags[2] = {0x08, 0x02};
    CHECK(bitop(op, len, a, flags, flags) == 0, "BITOP result code");
    CHECK(flags[0] == 0x08 && flags[1] == 0x06, "BITOP OR gave %02x %02x", flags[0], flags[1]);
    bitop(op, len, a, flags, flags);
    CHECK(flags[0] == 0x08 && flags[1] == 0x06, "BITOP OR again gave %02x %02x", flags[0], flags[1]);
  }

  /* A directory without ordinary files: 18 at once. */
  {
    char dir[PATH_MAX], pattern[PATH_MAX];
    Join(dir, sizeof dir, scratch, "nofiles");
    mkdir(dir, 0700);
    MakeDir(dir, "subdir");
    Touch(dir, ".hidden");
    Join(pattern, sizeof pattern, dir, "*.*");
    unsigned char record[57];
    memset(record, 0, sizeof record);
    CHECK(findFirst(pattern, record) == 18, "no ordinary files: not 18");
  }

  /* Listing: every file once, then 18 with the last entry's fields kept. */
  {
    char dir[PATH_MAX], pattern[PATH_MAX];
    Join(dir, sizeof dir, scratch, "files");
    mkdir(dir, 0700);
    Touch(dir, "ONE.TXT");
    Touch(dir, "TWO");
    Touch(dir, "THREE.DAT");
    MakeDir(dir, "SUB");
    Join(pattern, sizeof pattern, dir, "*.*");
    unsigned char record[57];
    memset(record, 0, sizeof record); /* attribute word 0: ordinary files */
    int found = 0, rc = findFirst(pattern, record);
    unsigned char last[57];
    while (rc == 0 && found < 10) {
      ++found;
      const char* name = (const char*)record + 30;
      CHECK(strcmp(name, "ONE.TXT") == 0 || strcmp(name, "TWO") == 0 || strcmp(name, "THREE.DAT") == 0,
            "unexpected entry %.13s", name);
      CHECK(record[26] == 1 && record[27] == 0 && record[28] == 0 && record[29] == 0, "size of %s not 1 little-endian",
            name);
      CHECK(record[55] == 0x20 && record[56] == 0, "attributes of %s: %02x %02x", name, record[55], record[56]);
      CHECK(record[43] + 256 * record[44] >= 1980, "year of %s", name);
      memcpy(last, record, sizeof last);
      rc = findNext(record);
    }
    CHECK(found == 3, "listed %d entries, not 3", found);
    CHECK(rc == 18, "after the last entry: %d, not 18", rc);
    CHECK(memcmp(record + 26, last + 26, 31) == 0, "fields changed after the last entry");
    CHECK(findNext(record) == 18, "again after the last entry: not 18");
    CHECK(memcmp(record + 26, last + 26, 31) == 0, "fields changed after the last entry, again");

    /* DOSFF as a lookup: zero for a file, nonzero otherwise; 3 for no path. */
    char path[PATH_MAX];
    Join(path, sizeof path, dir, "ONE.TXT");
    memset(record, 0, sizeof record);
    CHECK(dosff(path, record) == 0, "DOSFF of an existing file");
    Join(path, sizeof path, dir, "NONE.TXT");
    memset(record, 0, sizeof record);
    CHECK(dosff(path, record) != 0, "DOSFF of a missing file gave 0");
    Join(path, sizeof path, dir, "SUB");
    memset(record, 0, sizeof record);
    CHECK(dosff(path, record) != 0, "DOSFF of a directory with attribute 0 gave 0");
    Join(path, sizeof path, dir, "NOPATH/*.*");
    memset(record, 0, sizeof record);
    CHECK(findFirst(path, record) == 3, "missing path not 3");
  }

  /* Environment: 121 characters fit with their NUL, 122 give 16. */
  {
    char value[200];
    unsigned char buffer[128];
    memset(value, 'v', sizeof value);
    value[121] = '\0';
    setenv("SERVICES_PROBE", value, 1);
    memset(buffer, 0, sizeof buffer);
    CHECK(getEnv("SERVICES_PROBE", buffer) == 0, "121 characters: not 0");
    CHECK(memcmp(buffer, value, 121) == 0 && buffer[121] == 0, "121 characters not copied with NUL");

    value[121] = 'v';
    value[122] = '\0';
    setenv("SERVICES_PROBE", value, 1);
    memset(buffer, 0xEE, sizeof buffer);
    CHECK(getEnv("SERVICES_PROBE", buffer) == 16, "122 characters: not 16");
    CHECK(memcmp(buffer, value, 122) == 0, "122 characters not copied");
    CHECK(memchr(buffer, 0, 122) == NULL, "122 characters: a NUL was written");
    CHECK(buffer[122] == 0xEE, "122 characters: wrote beyond 122 bytes");

    unsetenv("SERVICES_PROBE");
    memset(buffer, 0, sizeof buffer);
    CHECK(getEnv("SERVICES_PROBE", buffer) != 0, "unset variable gave 0");
    CHECK(buffer[0] == 0, "unset variable: buffer touched");
  }

  printf("%d failures\n", failures);
  return failures;
}
