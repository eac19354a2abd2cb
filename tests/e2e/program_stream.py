#!/usr/bin/env python3
"""Helper of the program's end-to-end tests.

  program_stream.py config OUT [field=value ...]
      Writes a configuration file: the sample record of examples/XELCFG.CFG
      with the named fields replaced (settings by their names, printerName,
      fontN.description, fontN.selection).

  program_stream.py expect CONFIG MMDDYY ITEM...
      Writes to standard output the printer stream a run with that
      configuration produces on a disk file when it prints the files one
      after the other and then ends: the set-up lines, headings and text
      rows of every page, the sheet completion of duplex printing and the
      closing printer reset. An ITEM is a file to print (its heading shows
      the name given), or field=value, a setting changed from the next
      file on, or as=NAME, the name the next file's heading shows (the
      name typed for a file found under another case).

The stream is worked out here from the settings, independently of the
program, so a test compares the program's output with what the settings
call for.
"""
import os
import sys

RECORD = 1720
ESC = b"\x1b"

# Offsets and widths in the configuration record.
FIELDS = {
    "printerName": (6, 33),
    "columns": (217, 1), "printHeading": (218, 1), "duplex": (219, 1),
    "headingFont": (220, 2), "detailFont": (222, 2), "lpiCode": (224, 1),
    "cpiCode": (225, 1), "output": (226, 1), "orientation": (227, 1),
    "diskFileName": (228, 12), "columnDivider": (240, 1), "blankFileName": (241, 1),
    "stopBeforePrint": (242, 1), "printerPort": (243, 4),
}
for n in range(1, 21):
    FIELDS["font%d.description" % n] = (280 + (n - 1) * 72, 36)
    FIELDS["font%d.selection" % n] = (280 + (n - 1) * 72 + 36, 36)

MONTHS = "JanFebMarAprMayJunJulAugSepOctNovDec"


def sample_record():
    source = os.environ.get("SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
    with open(os.path.join(source, "examples", "XELCFG.CFG"), "rb") as f:
        line = f.read().split(b"\n")[0].replace(b"\r", b"")
    return bytearray(line[:RECORD].ljust(RECORD, b" "))


def read_record(path):
    with open(path, "rb") as f:
        line = f.read().split(b"\n")[0].replace(b"\r", b"")
    record = bytearray(line[:RECORD].ljust(RECORD, b" "))
    return bytes(record.replace(b"\\", ESC))


def field(record, name):
    offset, width = FIELDS[name]
    return bytes(record[offset:offset + width])


def used(text):
    """A control string up to its first space."""
    cut = text.find(b" ")
    return text if cut < 0 else text[:cut]


def control(record, number):
    offset = 39 + (number - 1) * 10
    return bytes(record[offset:offset + 10])


def read_lines(data):
    """The 200-character input lines of a text file."""
    lines, line = [], bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        i += 1
        if b == 0x1A:
            break
        if b == 0x0D:
            continue
        if b == 0x0A:
            lines.append(bytes(line))
            line = bytearray()
            continue
        if b == 0x09:
            line.extend(b" " * (8 - len(line) % 8))
        else:
            line.append(b)
        if len(line) >= 200:
            # A full record takes the line end that follows it, carriage
            # returns included; anything else begins the next record.
            lines.append(bytes(line[:200]))
            line = bytearray(line[200:])
            while not line and i < len(data) and data[i] == 0x0D:
                i += 1
            if not line and i < len(data) and data[i] == 0x0A:
                i += 1
    if line:
        lines.append(bytes(line))
    return [l.replace(b"\x0c", b"^").ljust(200, b" ") for l in lines]


class Run:
    def __init__(self, record, date):
        self.r = record
        self.out = bytearray()
        month, day, year = int(date[0:2]), date[2:4], date[4:6]
        self.date = (MONTHS[(month - 1) * 3:month * 3] + " " + day + " " + year).encode()

    def setting(self, name):
        return field(self.r, name)

    def write(self, line):
        self.out += line[:200].rstrip(b" ") + b"\r\n"

    def print_file(self, name, data):
        s = self.setting
        portrait = s("orientation") == b"P"
        lpi, cpi = s("lpiCode"), s("cpiCode")
        length_index = {b"1": 0, b"2": 2, b"3": 4}[lpi] + (0 if portrait else 1)
        rows = int(self.r[199 + 3 * length_index:202 + 3 * length_index])
        spacing = control(self.r, {b"1": 11, b"2": 12, b"3": 13}[lpi])
        pitch = control(self.r, {b"1": 14, b"2": 15, b"3": 16}[cpi])

        def font(setting):
            n = int(s(setting))
            return field(self.r, "font%d.selection" % n)

        one_column = s("columns") == b"1"
        if s("duplex") == b"Y":
            sides = control(self.r, 3 if portrait else 4)
        else:
            sides = control(self.r, 2)
        orientation = control(self.r, 5 if portrait else 6)
        margin = control(self.r, (7 if one_column else 8) if portrait else (9 if one_column else 10))
        first = [control(self.r, 1), sides, orientation, margin]

        pages = self.compose(read_lines(data), rows, one_column, portrait)
        for number, page in enumerate(pages, 1):
            reset = first[0] if number == 1 else b"\x0c"
            keep = first[1:] if number == 1 else [b"", b"", b""]
            heading = (b"DATE " + self.date + b" " * 35 + b"PAGE" + b" " * 5 + b"%5d" % number
                       + name.encode()[:16].ljust(16, b" "))
            if s("printHeading") == b"Y":
                self.write(b"".join(used(p) for p in [reset] + keep[:2] + [control(self.r, 11),
                           control(self.r, 14), keep[2], font("headingFont")]) + heading)
                self.write(used(spacing) + used(pitch) + used(font("detailFont")))
            else:
                self.write(b"".join(used(p) for p in [reset] + keep[:2] + [spacing, pitch, keep[2],
                           font("detailFont")]))
            for row in page:
                self.write(row)
        if s("duplex") == b"Y" and len(pages) % 2 == 1:
            self.write(b"\x0c")

    def compose(self, lines, rows, one_column, portrait):
        """The pages of a file, each as its rows to write."""
        pages, page = [], []
        divider = self.setting("columnDivider")
        width, second, bar = (72, 73, 72) if portrait else (80, 83, 81)
        for index, line in enumerate(lines):
            if one_column:
                slot = index % rows
                if slot == 0 and index:
                    pages.append(page)
                    page = []
                page.append(line)
                continue
            slot = index % (2 * rows)
            if slot == 0 and index:
                pages.append(page)
                page = []
            if slot < rows:
                page.append(bytearray(line[:width].ljust(200, b" ")))
            else:
                row = page[slot - rows]
                row[second:second + width] = line[:width]
                row[bar] = divider[0]
        if page:
            pages.append(page)
        # Trailing blank rows are not written; rows 1 and 2 always are.
        trimmed = []
        for page in pages:
            page = [bytes(r) for r in page] + [b" " * 200] * (2 - len(page) if len(page) < 2 else 0)
            while len(page) > 2 and not page[-1].strip(b" "):
                page.pop()
            trimmed.append(page)
        return trimmed

    def close(self):
        self.write(control(self.r, 1))


def main(argv):
    if argv[1] == "config":
        record = sample_record()
        for assignment in argv[3:]:
            name, value = assignment.split("=", 1)
            offset, width = FIELDS[name]
            record[offset:offset + width] = value.encode()[:width].ljust(width, b" ")
        with open(argv[2], "wb") as f:
            f.write(bytes(record) + b"\n")
    elif argv[1] == "expect":
        run = Run(bytearray(read_record(argv[2])), argv[3])
        shown = None
        for item in argv[4:]:
            name, _, value = item.partition("=")
            if name == "as":
                shown = value
            elif name in FIELDS:
                offset, width = FIELDS[name]
                run.r[offset:offset + width] = value.encode()[:width].ljust(width, b" ")
            else:
                with open(item, "rb") as f:
                    run.print_file(shown or os.path.basename(item), f.read())
                shown = None
        run.close()
        sys.stdout.buffer.write(bytes(run.out))
    else:
        raise SystemExit("usage: program_stream.py config|expect ...")


if __name__ == "__main__":
    main(sys.argv)
