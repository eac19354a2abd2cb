/* Draws one screen map through WSIO, as a form would, and holds it.
 *
 *   display_probe PIDFILE SECONDS [FUNCTIONS...]
 *
 * Loads libvivoraru.so from its own directory, writes its process id to
 * PIDFILE, calls WSIO with each function word given (default: 3 then 8),
 * then waits SECONDS (0: until a signal ends it) and returns normally.
 * With PROBE_SIGNAL_MARK set, a SIGTERM handler of the program's own,
 * installed before the first call, writes "handled" into that file and
 * then ends the program by the signal's default action.
 *
 * The map: a double-line box over the whole map area, a title in bright
 * yellow on red, a label and an empty input field that shows fill
 * characters in bright white on black; everything else bright white on
 * blue. */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>

#include "probe_map.h"

enum { kMaxFields = 40, kMaxData = 4000 };

static unsigned char control[66];
static unsigned char fields[kMaxFields * 6];
static unsigned char data[kMaxData];
static unsigned char colours[kMaxFields * 2];
static unsigned char palette[64];
static int fieldCount = 0;
static int dataLength = 0;

/* A field at a 1-based row and column holding `length` bytes of `text`. */
static void AddField(int row, int column, const unsigned char* text, int length, unsigned flags, unsigned colour) {
  unsigned char* field = fields + fieldCount * 6;
  Put16(field, (unsigned)((row - 1) * 80 + column));
  Put16(field + 2, (unsigned)length);
  Put16(field + 4, flags);
  Put16(colours + fieldCount * 2, colour);
  memcpy(data + dataLength, text, (size_t)length);
  dataLength += length;
  ++fieldCount;
}

static void AddLine(int row, unsigned char left, unsigned char middle, unsigned char right) {
  unsigned char line[80];
  memset(line, middle, sizeof line);
  line[0] = left;
  line[79] = right;
  AddField(row, 1, line, 80, 0x2000, 0);
}

static void BuildMap(void) {
  AddLine(1, 0xC9, 0xCD, 0xBB); /* top of the box */
  for (int row = 2; row <= 23; ++row) AddLine(row, 0xBA, ' ', 0xBA);
  AddLine(24, 0xC8, 0xCD, 0xBC); /* bottom */
  const char* title = "DOVRIN display probe";
  AddField(2, 3, (const unsigned char*)title, (int)strlen(title), 0x2000, 2);
  const char* label = "Name:";
  AddField(5, 3, (const unsigned char*)label, (int)strlen(label), 0x2000, 0);
  unsigned char blank[12];
  memset(blank, ' ', sizeof blank);
  AddField(5, 10, blank, 12, 0x0802, 3); /* empty input field */

  SetFormControl(control, palette, fieldCount);
  Put16(palette + (2 - 1) * 2, 0x0064); /* brown on red: bright yellow on red */
  Put16(palette + (3 - 1) * 2, 0x0070); /* white on black: bright white on black */
}

static const char* markPath = NULL;

static void OnTerm(int signal) {
  const int fd = open(markPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    (void)!write(fd, "handled\n", 8);
    close(fd);
  }
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(signal, &dfl, NULL);
  raise(signal);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: display_probe PIDFILE SECONDS [FUNCTIONS...]\n");
    return 2;
  }
  WsioFunction wsio = LoadWsio("display_probe");
  if (wsio == NULL) return 1;
  FILE* pidFile = fopen(argv[1], "w");
  if (pidFile == NULL) return 1;
  fprintf(pidFile, "%ld\n", (long)getpid());
  fclose(pidFile);

  markPath = getenv("PROBE_SIGNAL_MARK");
  if (markPath != NULL && markPath[0] != '\0') {
    struct sigaction term;
    memset(&term, 0, sizeof term);
    term.sa_handler = OnTerm;
    sigaction(SIGTERM, &term, NULL);
  }

  BuildMap();
  int calls = 0;
  for (int i = 3; i < argc; ++i, ++calls) {
    Put16(control, (unsigned)strtoul(argv[i], NULL, 0));
    wsio(control, fields, data, colours, palette);
    Put16(control, 0);
  }
  if (calls == 0) {
    Put16(control, 3);
    wsio(control, fields, data, colours, palette);
    Put16(control, 8);
    wsio(control, fields, data, colours, palette);
  }
  const int seconds = atoi(argv[2]);
  if (seconds <= 0) {
    for (;;) pause();
  }
  sleep((unsigned)seconds);
  return 0;
}
