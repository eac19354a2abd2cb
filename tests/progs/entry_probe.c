/* Runs field entry through WSIO, as a form would, and reports each result.
 *
 *   entry_probe OUTFILE ENTRIES
 *
 * Loads libvivoraru.so from its own directory and displays a small map: a
 * label "ENTRY n" on row 1, field 1 (row 3, column 10, 10 characters,
 * showFill, empty), field 2 (row 5, column 10, 10 characters, "two words")
 * and field 3 (row 7, column 10, one upper-case character). Then, ENTRIES
 * times: the fields get their first text again, the map is displayed
 * (function 2), entry runs (function 4) from field 1's start, and one line
 * goes to OUTFILE:
 *
 *   n key=K cursor=C edits=E f1=[..........] f2=[..........] f3=[.] flags=F1,F2,F3
 *
 * At the end the screen is ended (function 8). */
#include <stdlib.h>

#include "probe_map.h"

enum { kFields = 4 };

static unsigned char control[66];
static unsigned char fields[kFields * 6];
static unsigned char data[7 + 10 + 10 + 1];
static unsigned char colours[kFields * 2];
static unsigned char palette[64];

static void SetField(int n, int row, int column, int length, unsigned flags, unsigned colour) {
  unsigned char* field = fields + (n - 1) * 6;
  Put16(field, (unsigned)((row - 1) * 80 + column));
  Put16(field + 2, (unsigned)length);
  Put16(field + 4, flags);
  Put16(colours + (n - 1) * 2, colour);
}

static void SetTexts(int entry) {
  char label[16];
  snprintf(label, sizeof label, "ENTRY%2u", (unsigned)entry % 100u);
  memcpy(data, label, 7);
  memset(data + 7, ' ', 10);
  memcpy(data + 17, "two words ", 10);
  data[27] = ' ';
}

static int Call(WsioFunction wsio, unsigned functions) {
  Put16(control, functions);
  const int result = wsio(control, fields, data, colours, palette);
  Put16(control, 0);
  return result;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: entry_probe OUTFILE ENTRIES\n");
    return 2;
  }
  WsioFunction wsio = LoadWsio("entry_probe");
  if (wsio == NULL) return 1;
  FILE* out = fopen(argv[1], "w");
  if (out == NULL) return 1;
  const int entries = atoi(argv[2]);

  SetField(1, 1, 1, 7, 0x2000, 2);   /* label */
  SetField(2, 3, 10, 10, 0x0802, 3); /* input fields */
  SetField(3, 5, 10, 10, 0x0002, 3);
  SetField(4, 7, 10, 1, 0x0100, 3);
  SetFormControl(control, palette, kFields);
  Put16(palette + 2 * (2 - 1), 0x0074); /* label: bright white on red */
  Put16(palette + 2 * (3 - 1), 0x0070); /* fields: bright white on black */

  SetTexts(1);
  Call(wsio, 3);
  for (int entry = 1; entry <= entries; ++entry) {
    SetTexts(entry);
    Call(wsio, 2);
    Put16(control + 12, 0xFFFC);            /* keyCode -4 */
    Put16(control + 14, (3 - 1) * 80 + 10); /* cursor: field 1 */
    Call(wsio, 4);
    fprintf(out, "%d key=%d cursor=%d edits=%d f1=[%.10s] f2=[%.10s] f3=[%.1s] flags=%04X,%04X,%04X\n", entry,
            Get16(control + 12), Get16(control + 14), Get16(control + 16), (const char*)data + 7,
            (const char*)data + 17, (const char*)data + 27, (unsigned)Get16(fields + 6 + 4) & 0xFFFF,
            (unsigned)Get16(fields + 12 + 4) & 0xFFFF, (unsigned)Get16(fields + 18 + 4) & 0xFFFF);
    fflush(out);
  }
  Call(wsio, 8);
  fclose(out);
  return 0;
}
