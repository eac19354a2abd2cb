#!/usr/bin/env python3
"""Throughput and memory of dovrin-preview.

    python3 bench/preview_throughput.py [BUILD]     (BUILD defaults to build)

Makes a text file of about 10 MB and the printer stream DOVRIN writes for it
with the sample settings (two columns, portrait, 12 lines and 16.67
characters per inch, heading on, duplex), then renders the stream to PDF
and prints pages per second and the peak resident memory; the same for a
stream a tenth of the size, so a reader sees whether memory grows with the
stream. The stream is the one the end-to-end tests check the program
against (tests/e2e/program_stream.py).
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
STREAM = os.path.join(SOURCE, "tests", "e2e", "program_stream.py")
WORDS = ("invoice order item price total stock delivery customer account balance "
         "street harbour town number amount tax date page column line").split()


def text_file(path, size):
    n = 0
    with open(path, "w") as f:
        written = 0
        while written < size:
            words = [WORDS[(n * 7 + k * 3) % len(WORDS)] for k in range(10)]
            line = "%06d %s" % (n, " ".join(words))[:70]
            f.write(line + "\n")
            written += len(line) + 1
            n += 1


def run(preview, stream, pdf):
    start = time.monotonic()
    child = subprocess.Popen([preview, "-o", pdf, stream])
    # The child's own usage: the stream generator's memory must not count.
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("dovrin-preview failed with %d" % child.returncode)
    peak = usage.ru_maxrss
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int([l for l in info.splitlines() if l.startswith("Pages:")][0].split()[1])
    return pages, seconds, peak


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    preview = os.path.join(build, "bin", "dovrin-preview")
    env = dict(os.environ, SOURCE_DIR=SOURCE)
    with tempfile.TemporaryDirectory() as work:
        cfg = os.path.join(work, "XELCFG.CFG")
        subprocess.run([sys.executable, STREAM, "config", cfg], check=True, env=env)
        for label, size in (("1 MB", 1 << 20), ("10 MB", 10 << 20)):
            text = os.path.join(work, "TEXT.TXT")
            stream = os.path.join(work, "DOVRIN.PRT")
            text_file(text, size)
            with open(stream, "wb") as out:
                subprocess.run([sys.executable, STREAM, "expect", cfg, "122426", "TEXT.TXT"], check=True,
                               cwd=work, env=env, stdout=out)
            pages, seconds, peak = run(preview, stream, os.path.join(work, "out.pdf"))
            print("%-6s text, %5.1f MB stream: %5d pages in %6.2f s = %7.1f pages/s, peak RSS %6.1f MB, PDF %5.1f MB"
                  % (label, os.path.getsize(stream) / 1e6, pages, seconds, pages / seconds, peak / 1024,
                     os.path.getsize(os.path.join(work, "out.pdf")) / 1e6))


if __name__ == "__main__":
    main()
