#!/usr/bin/env bash
# The same file printed under each line-reading kernel the switch can force
# (a kernel the processor lacks gives the best it has): each stream is the
# one the settings call for, byte for byte, and all of them are the same.
# The text mixes what the quick reading takes (indented program lines, LF
# and CR LF) with what it leaves to the general reader (form feeds, printer
# commands, long lines, tabs past 128 bytes), over several read buffers.
source "$(dirname "$0")/program_common.bash"

config KERNEL.CFG columns=2 orientation=L duplex=N printHeading=Y
python3 - "$work/mixed.txt" <<'PY'
import random, sys
rng = random.Random(2026)
words = ["if", "(", ")", "return", "count", "=", "page", "+", "1;", "{", "}", "line", "const"]
out = []
size = 0
while size < 900_000:
    kind = rng.randrange(20)
    text = "\t" * rng.randrange(4) + " ".join(rng.choice(words) for _ in range(rng.randrange(30)))
    if kind == 0:
        text += "\f"
    elif kind == 1:
        text = text[:5] + "\x1b(s3B" + text[5:]
    elif kind == 2:
        text = "x" * rng.randrange(120, 260)
    elif kind == 3:
        text = "y" * 130 + "\t" + text
    line = text + ("\r\n" if rng.randrange(5) == 0 else "\n")
    out.append(line)
    size += len(line)
open(sys.argv[1], "w", newline="").write("".join(out))
PY

for kernel in generic sse2 avx2; do
  rm -f "$work/DOVRIN.PRT"
  start_env="DOVRIN_SCAN_KERNEL=$kernel" start KERNEL.CFG
  type_text "mixed.txt"
  keys Enter
  keys F3
  wait_end
  expect_output KERNEL.CFG mixed.txt
  mv "$work/DOVRIN.PRT" "$work/$kernel.PRT"
  tmx kill-server >/dev/null 2>&1 || true
done
cmp "$work/generic.PRT" "$work/sse2.PRT" || fail "generic and sse2 streams differ"
cmp "$work/generic.PRT" "$work/avx2.PRT" || fail "generic and avx2 streams differ"
echo "program scan kernels: ok"
