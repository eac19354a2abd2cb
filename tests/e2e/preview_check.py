#!/usr/bin/env python3
"""Helper of the preview end-to-end tests.

  preview_check.py sample OUT LINES
      Writes a sample text file of LINES lines, each 80 characters wide and
      each different, so that any line found on a page tells where it came
      from.

  preview_check.py text PDF SAMPLE NAME ROWS
      Checks a two-column PDF of SAMPLE (printed under NAME, ROWS rows per
      page): the page count is the number of pages the lines fill, and
      pdftotext -layout of each page gives its heading and, row by row, the
      column-1 line, the divider and the column-2 line.

  preview_check.py labels PDF LABEL...
      Checks the PDF's page labels, page by page, and that a label tree
      begins with the first page.

  preview_check.py rows PNG
      Prints the first and the last pixel row holding ink (darker than mid
      grey) of a PNG page, or "none".

  preview_check.py columns PNG
      The same for the pixel columns.

  preview_check.py ink PNG DPI ROWS FILLED
      Checks where the ink falls on page 1 of a two-column landscape
      letter page (heading on, 12 lines and 16.67 characters per inch, left
      margin 4 columns at 10 per inch), rendered at DPI: the heading band,
      the blank band below it, the left margin, one text line per row down
      to row FILLED and nothing below it, the divider in its column and
      the blank columns on either side of it.

The geometry is worked out here from the printer's rules and the
settings, independently of the program.
"""
import re
import struct
import subprocess
import sys
import zlib


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def sample_line(n):
    words = "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima".split()
    text = "line %04d" % n
    i = n
    while len(text) < 79:
        text += " " + words[i % len(words)]
        i += 7
    return text[:79] + "#"


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def check_text(pdf, sample, name, rows):
    with open(sample) as f:
        lines = f.read().splitlines()
    per_page = 2 * rows
    expected_pages = (len(lines) + per_page - 1) // per_page
    pages = page_count(pdf)
    if pages != expected_pages:
        fail("%s has %d pages, the stream holds %d" % (pdf, pages, expected_pages))
    heading = re.compile(r"DATE [A-Z][a-z]{2} \d\d \d\d +PAGE +(\d+)" + re.escape(name[:16]))
    for page in range(1, pages + 1):
        text = subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        out = [l.rstrip() for l in text.splitlines() if l.strip() and l.strip() != "\f"]
        found = heading.search(out[0]) if out else None
        if not found or int(found.group(1)) != page:
            fail("page %d: heading not first: %r" % (page, out[:1]))
        body = out[1:]
        first = (page - 1) * per_page
        want = []
        for row in range(rows):
            left = first + row
            if left >= len(lines):
                break
            right = left + rows
            if right < len(lines):
                want.append(re.compile(r"^\s*" + re.escape(lines[left]) + r"\s+\|\s+" + re.escape(lines[right]) + "$"))
            else:
                want.append(re.compile(r"^\s*" + re.escape(lines[left]) + "$"))
        if len(body) != len(want):
            fail("page %d: %d text rows, expected %d" % (page, len(body), len(want)))
        for row, (got, pattern) in enumerate(zip(body, want), 1):
            if not pattern.match(got):
                fail("page %d row %d: %r does not match %s" % (page, row, got, pattern.pattern))


def page_labels(pdf):
    data = open(pdf, "rb").read()
    nums = re.search(rb"/Nums \[(.*?)\]", data, re.S)
    labels = {}
    if nums:
        for index, hexa in re.findall(rb"(\d+) << /P <([0-9A-Fa-f]+)> >>", nums.group(1)):
            labels[int(index)] = bytes.fromhex(hexa.decode()).decode("utf-16")
    return [labels.get(i, str(i + 1)) for i in range(page_count(pdf))]


def read_png(path):
    """Grey levels (0 black .. 255 white) of an 8-bit grey, RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (0, 2, 6):
        fail("%s: unexpected PNG form %d/%d" % (path, depth, colour))
    bpp = {0: 1, 2: 3, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[x * bpp + (1 if bpp > 1 else 0)] for x in range(width)))  # grey or green
        prev = line
    return width, height, rows


def check_ink(png, dpi, rows, filled):
    width, height, grey = read_png(png)
    inch = float(dpi)
    # Letter landscape: 11 x 8.5 inch; the logical page starts 60 dots of
    # 1/300 inch from the left edge.
    if (width, height) != (round(11 * inch), round(8.5 * inch)):
        fail("%s is %dx%d, not letter landscape at %d dpi" % (png, width, height, dpi))
    ink = lambda x0, x1, y0, y1: any(grey[y][x] < 200 for y in range(max(0, y0), min(height, y1))
                                     for x in range(max(0, x0), min(width, x1)))
    left = (60 / 300 + 4 * 12 / 120) * inch          # margin: 4 columns of 12/120 inch
    column = inch / 16.67                            # detail pitch
    heading = (0.5 + 0.75 / 6) * inch                # first baseline below the 1/2 inch top margin
    first_row = heading + inch / 6 + inch / 12       # heading line at 6, set-up line at 12 per inch
    divider = left + 81 * column                     # position 82
    second = left + 83 * column                      # position 84
    px = lambda v: int(round(v))
    if ink(0, px(left) - 1, 0, height):
        fail("ink left of the left margin")
    if not ink(px(left), px(left + 79 * inch / 10), px(heading - inch / 8), px(heading)):
        fail("no heading ink above its baseline")
    if ink(0, width, px(heading + inch / 16), px(first_row - inch / 8)):
        fail("ink between the heading and the first text row")
    for row in range(rows):
        base = first_row + row * inch / 12
        band = (px(base - inch / 24), px(base))
        has_text = row < filled
        if ink(px(left), px(left + 10 * column), *band) != has_text:
            fail("row %d: column 1 ink is %s" % (row + 1, "missing" if has_text else "unexpected"))
        if has_text and not ink(px(divider + column / 3), px(divider + 2 * column / 3), *band):
            fail("row %d: no divider in its column" % (row + 1))
        if has_text and not ink(px(second), px(second + 10 * column), *band):
            fail("row %d: column 2 ink missing" % (row + 1))
        if ink(px(divider - column + 1), px(divider - 1), *band) or ink(px(second - column + 1), px(second - 1), *band):
            fail("row %d: ink in the blank columns beside the divider" % (row + 1))
    last = first_row + (filled - 1) * inch / 12
    if ink(0, width, px(last + inch / 24), height):
        fail("ink below the last row")


def main(argv):
    if argv[1] == "sample":
        with open(argv[2], "w") as f:
            for n in range(1, int(argv[3]) + 1):
                f.write(sample_line(n) + "\n")
    elif argv[1] == "text":
        check_text(argv[2], argv[3], argv[4], int(argv[5]))
    elif argv[1] == "labels":
        got = page_labels(argv[2])
        nums = re.search(rb"/Nums \[(.*?)\]", open(argv[2], "rb").read(), re.S)
        if nums and not re.match(rb"\s*0 <<", nums.group(1)):
            fail("the page-label tree has no entry for the first page")
        if got != argv[3:]:
            fail("page labels %r, expected %r" % (got, argv[3:]))
    elif argv[1] == "rows":
        _, _, grey = read_png(argv[2])
        inked = [y for y, row in enumerate(grey) if min(row) < 128]
        print("%d %d" % (inked[0], inked[-1]) if inked else "none")
    elif argv[1] == "columns":
        width, _, grey = read_png(argv[2])
        inked = [x for x in range(width) if any(row[x] < 128 for row in grey)]
        print("%d %d" % (inked[0], inked[-1]) if inked else "none")
    elif argv[1] == "ink":
        check_ink(argv[2], int(argv[3]), int(argv[4]), int(argv[5]))
    else:
        fail("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
