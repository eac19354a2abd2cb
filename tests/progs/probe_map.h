/* Shared by the handler's test programs: big-endian numbers in the blocks,
 * WSIO bound from libvivoraru.so beside the program, and the control block
 * the program's forms pass. Everything is static: each probe is one file. */
#ifndef DOVRIN_PROBE_MAP_H
#define DOVRIN_PROBE_MAP_H

#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int16_t (*WsioFunction)(void*, void*, void*, void*, void*);

static inline void Put16(unsigned char* at, unsigned value) {
  at[0] = (unsigned char)(value >> 8);
  at[1] = (unsigned char)(value & 0xFF);
}
static inline int Get16(const unsigned char* at) { return (int16_t)((at[0] << 8) | at[1]); }

/* WSIO of the libvivoraru.so in the program's own directory, or NULL. */
static inline WsioFunction LoadWsio(const char* who) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
  if (n <= 0) return NULL;
  path[n] = '\0';
  char* slash = strrchr(path, '/');
  if (slash == NULL) return NULL;
  strcpy(slash + 1, "libvivoraru.so");
  void* library = dlopen(path, RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "%s: %s\n", who, dlerror());
    return NULL;
  }
  void* symbol = dlsym(library, "WSIO");
  if (symbol == NULL) return NULL;
  WsioFunction wsio;
  memcpy(&wsio, &symbol, sizeof wsio); /* object to function pointer, as POSIX allows */
  return wsio;
}

/* The control block as the forms set it up, for fieldCount fields, with
 * palette entry 8 (the background) bright white on blue. */
static inline void SetFormControl(unsigned char* control, unsigned char* palette, int fieldCount) {
  Put16(control + 2, 24);                    /* mapRows */
  Put16(control + 4, 80);                    /* mapColumns */
  Put16(control + 8, 1);                     /* firstField */
  Put16(control + 10, (unsigned)fieldCount); /* lastField */
  Put16(control + 12, 0xFFFC);               /* keyCode -4 */
  Put16(control + 18, 0x1000);               /* clearOnDisplay */
  Put16(control + 20, 0x1000);               /* setOnEdit */
  Put16(control + 22, 0x0004);               /* clearAfterEntry */
  control[46] = 'A';                         /* level */
  Put16(control + 48, 0x2000);               /* backgroundFlags */
  Put16(control + 50, 8);                    /* backgroundColour */
  Put16(control + 52, 0x0127);               /* options: per-field colours */
  Put16(palette + 2 * (8 - 1), 0x0071);      /* background */
}

#endif
