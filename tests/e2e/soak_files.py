#!/usr/bin/env python3
"""Helper of the soak test.

  soak_files.py make DIR RECORDS FILES
      Writes FILES text files of mixed content into DIR (tabs, long lines,
      form feeds, CR LF, lines of exactly the record length, Ctrl-Z, empty
      files) and DOVRIN.CTL, RECORDS records naming them in turn with
      parameters that change from record to record, comments among them.
      Prints, one per line, the items program_stream.py's expect takes for
      the same run: a setting changed (field=value) or a file printed.

  soak_files.py expect CONFIG MMDDYY ITEMSFILE OUT OFFSETS
      Writes the stream those items give to OUT, and to OFFSETS the offset
      in it at which each printed file's part begins, one per line: the
      same computation as program_stream.py's, each file read once.
"""
import functools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_stream  # noqa: E402

PARAMETERS = {"NC": ("columns", ["1", "2"]), "LPI": ("lpiCode", ["1", "2", "3"]),
              "CPI": ("cpiCode", ["1", "2", "3"]), "PH": ("printHeading", ["Y", "N"]),
              "DP": ("duplex", ["Y", "N"]),
              "HF": ("headingFont", ["%02d" % n for n in range(1, 21)]),
              "DF": ("detailFont", ["%02d" % n for n in range(1, 21)])}


def content(r, kind):
    words = lambda n: " ".join("".join(r.choice("abcdefghij") for _ in range(r.randint(1, 9))) for _ in range(n))
    lines = []
    for i in range(r.randint(1, 120) if kind != 6 else r.randint(150, 300)):
        if kind == 0:
            return b""
        if kind == 1:
            lines.append(words(r.randint(0, 12)).encode() + b"\r\n")
        elif kind == 2:
            lines.append(b"\t" * r.randint(0, 30) + words(r.randint(0, 6)).encode() + b"\tend\n")
        elif kind == 3:
            lines.append((words(200).encode())[:r.randint(150, 900)] + b"\n")
        elif kind == 4:
            lines.append(words(r.randint(0, 8)).encode() + (b"\x0c" if i % 7 == 0 else b"") + b"\n")
        elif kind == 5:
            lines.append(b"x" * 200 + (b"\r\n" if i % 2 else b"\n") + b"\n" * r.randint(0, 2))
        elif kind == 6:
            lines.append(words(r.randint(1, 10)).encode() + b"\n")
        elif kind == 7:
            lines.append(words(r.randint(1, 10)).encode() + b"\r\r\n")
    data = b"".join(lines)
    if kind == 7:
        data += b"\x1a" + b"never printed\n"
    if kind == 1 and r.random() < 0.5:
        data = data.rstrip(b"\r\n")   # no line end at the end
    return data


def make(directory, records, files):
    r = random.Random(1399)
    names = ["F%03d.TXT" % i for i in range(files)]
    for i, name in enumerate(names):
        with open(os.path.join(directory, name), "wb") as f:
            f.write(content(r, i % 8))
    ctl, items = [], []
    for k in range(records):
        if k % 97 == 0:
            ctl.append("* comment before record %d" % (k + 1))
        name = names[k % files]
        words = [name]
        for parameter in r.sample(sorted(PARAMETERS), r.randint(0, 3)):
            setting, values = PARAMETERS[parameter]
            value = r.choice(values)
            words.append("%s=%s" % (parameter, value))
            items.append("%s=%s" % (setting, value))
        ctl.append(" ".join(words))
        items.append(name)
    with open(os.path.join(directory, "DOVRIN.CTL"), "w") as f:
        f.write("\n".join(ctl) + "\n")
    print("\n".join(items))


def expect(config, date, items_file, out, offsets):
    program_stream.read_lines = functools.lru_cache(maxsize=None)(program_stream.read_lines)
    run = program_stream.Run(bytearray(program_stream.read_record(config)), date)
    starts = []
    cache = {}
    with open(items_file) as f:
        for item in f.read().split():
            name, _, value = item.partition("=")
            if name in program_stream.FIELDS:
                offset, width = program_stream.FIELDS[name]
                run.r[offset:offset + width] = value.encode()[:width].ljust(width, b" ")
            else:
                if item not in cache:
                    with open(item, "rb") as g:
                        cache[item] = g.read()
                starts.append(len(run.out))
                run.print_file(os.path.basename(item), cache[item])
    run.close()
    with open(out, "wb") as f:
        f.write(bytes(run.out))
    with open(offsets, "w") as f:
        f.write("\n".join(str(s) for s in starts) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "expect":
        expect(*sys.argv[2:7])
    else:
        raise SystemExit("usage: soak_files.py make|expect ...")
