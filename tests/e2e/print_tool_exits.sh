#!/usr/bin/env bash
# dovrin-print's exit statuses and its lines on standard error: 0 all
# printed, 1 a file not printed (the others are), 2 a usage error, a
# refused setting or control file (nothing written: an output file there
# before keeps its content), 3 the output could not be opened or written
# or its command or spooler failed. Also standard input, --help and
# --version.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
export SOURCE_DIR
PRINT="$BUILD_DIR/bin/dovrin-print"
STREAM="$SOURCE_DIR/tests/e2e/program_stream.py"
[[ -x $PRINT ]] || { echo "FAIL: $PRINT is not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/dovrin-print-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$STREAM" config GOOD.CFG columns=1 lpiCode=2 duplex=N
python3 "$STREAM" config BADLPI.CFG lpiCode=7
printf 'alpha\nbeta\n' >a.txt
printf 'gamma\n' >b.txt
printf 'x.txt NC=1\ny.txt NC=3\nEND\n' >bad.ctl

# expect_stream FILE ITEM...: FILE holds the stream the settings of
# GOOD.CFG call for (run date of today or, past midnight, of the start).
day=$(date +%m%d%y)
expect_stream() {
  local out=$1 d
  shift
  for d in "$day" "$(date +%m%d%y)"; do
    python3 "$STREAM" expect GOOD.CFG "$d" "$@" >expected
    cmp -s expected "$out" && return 0
  done
  fail "$out is not the stream for $*"
}

# run STATUS ARGS...: dovrin-print with XELCFG unset; its standard error
# in err; fails unless it ends with STATUS.
run() {
  local want=$1 got=0
  shift
  env -u XELCFG "$PRINT" "$@" 2>err >out || got=$?
  [[ $got == "$want" ]] || fail "dovrin-print $*: exit status $got, not $want; it said: $(cat err)"
}

# 0, and nothing on standard error when it is no terminal.
run 0 -c GOOD.CFG -o all.prt a.txt b.txt
[[ ! -s err ]] || fail "a clean run said: $(cat err)"
expect_stream all.prt a.txt b.txt

# 1: the missing file is named, the others are printed.
run 1 -c GOOD.CFG -o some.prt a.txt missing.txt b.txt
[[ $(cat err) == "dovrin-print: missing.txt: file not found" ]] || fail "missing file: $(cat err)"
expect_stream some.prt a.txt b.txt

# Standard input, named /dev/stdin in the heading.
printf 'alpha\nbeta\n' | env -u XELCFG "$PRINT" -c GOOD.CFG -o stdin.prt - || fail "standard input: exit $?"
expect_stream stdin.prt as=/dev/stdin a.txt

# "-o -" to a file the caller's redirection chose: appended to with ">>",
# never refused or emptied, and what the caller writes next follows the
# stream.
env -u XELCFG "$PRINT" -c GOOD.CFG -o - a.txt >alone.prt || fail "-o - to a file: exit $?"
expect_stream alone.prt a.txt
printf 'a log line\n' >log.txt
env -u XELCFG "$PRINT" -c GOOD.CFG -o - a.txt >>log.txt || fail "-o - appended to a text: exit $?"
{ printf 'a log line\n'; cat alone.prt; } | cmp -s - log.txt || fail "-o - >> log.txt did not append the stream"
{ env -u XELCFG "$PRINT" -c GOOD.CFG -o - a.txt; echo after; } >then.txt || fail "-o - then more: exit $?"
{ cat alone.prt; echo after; } | cmp -s - then.txt || fail "what followed -o - was not after the stream"

# 2: each refused before anything is written; the first line says why.
cases=(
  "--lpi 7: Invalid LPI (MUST be a 1, or 2, 3, or 4).|-c GOOD.CFG --lpi 7 a.txt"
  "--lpi 4: --lpi takes 1, 2 or 3 (6, 8 or 12 lines per inch)|-c GOOD.CFG --lpi=4 a.txt"
  "--duplex q: Invalid Response (MUST be a 'Y', or 'N').|-c GOOD.CFG --duplex=q a.txt"
  "--heading maybe: Invalid Response (MUST be a 'Y' or 'N').|-c GOOD.CFG --heading maybe a.txt"
  "--columns 3: Invalid Nr of Columns (MUST be either a 1 or 2).|--columns 3 a.txt"
  "--heading-font x: Numeric conversion failed|--heading-font x a.txt"
  "--detail-font 21: --detail-font takes a font number from 1 to 20|--detail-font 21 a.txt"
  "--orientation q: --orientation takes p or l (portrait or landscape)|--orientation q a.txt"
  "BADLPI.CFG: Invalid LPI (MUST be a 1, or 2, 3, or 4).|-c BADLPI.CFG a.txt"
  "missing.cfg: configuration file not found|-c missing.cfg a.txt"
  "unknown option --frobnicate|--frobnicate a.txt"
  "option --cpi needs a value|a.txt --cpi"
  "no file to print|-q"
  "-o and -P name two destinations: give one|-o x -P LPT1 a.txt"
  "bad.ctl line 2: invalid NC=3|-c GOOD.CFG --control bad.ctl"
  "DOVRIN.CTL not found|--control"
  "abcdefghijabcdefghijabcdefghij1: a file name has at most 30 characters and no blanks|abcdefghijabcdefghijabcdefghij1"
)
for entry in "${cases[@]}"; do
  said=${entry%%|*}
  read -r -a words <<<"${entry#*|}"
  printf 'kept\n' >kept.prt
  run 2 -o kept.prt "${words[@]}"
  [[ $(head -n1 err) == "dovrin-print: $said" ]] || fail "${words[*]}: it said: $(cat err)"
  [[ $(cat kept.prt) == kept ]] || fail "${words[*]}: the output was written"
done
run 2 -P LPT12 a.txt
[[ $(cat err) == "dovrin-print: -P LPT12: a printer port name has at most 4 characters and no blanks" ]] ||
  fail "-P LPT12: $(cat err)"
# A usage error gives the usage line after its own.
run 2 --frobnicate a.txt
grep -q '^Usage: dovrin-print \[OPTION\]\.\.\. FILE\.\.\.$' err || fail "no usage line: $(cat err)"

# 3: the output cannot be opened, written, or its command or spooler fails.
run 3 -c GOOD.CFG -P NOPE a.txt
grep -qF 'dovrin-print: cannot open the output "NOPE:": Error on file XELOUT' err || fail "port NOPE: $(cat err)"
run 3 -c GOOD.CFG -o "$work/no/such/dir.prt" a.txt
grep -qF 'cannot open the output' err || fail "no such directory: $(cat err)"
run 3 -c GOOD.CFG -o /dev/full a.txt
grep -qF 'dovrin-print: a.txt: Error on file XELOUT, file status 9/028' err || fail "/dev/full: $(cat err)"
XELPORT_LPT1='|cat >/dev/null; exit 4' run 3 -c GOOD.CFG -P LPT1 a.txt
grep -qF 'dovrin-print: the printer command for LPT1: ended with exit status 4' err || fail "command: $(cat err)"
# A spooler that refuses the job: a stand-in lp first on PATH.
mkdir bin
printf '#!/bin/sh\ncat >/dev/null\necho "lp: The printer or class does not exist." >&2\nexit 1\n' >bin/lp
chmod +x bin/lp
PATH="$work/bin:$PATH" run 3 -c GOOD.CFG -P PRN a.txt
grep -qF 'the print spooler (lp) for PRN: ended with exit status 1' err || fail "spooler: $(cat err)"
grep -qF 'lp: The printer or class does not exist.' err || fail "spooler's own words: $(cat err)"

# --help and --version: standard output, status 0; a failed write is told.
run 0 --help
grep -q '^Usage: dovrin-print' out || fail "--help: $(cat out)"
run 0 --version
grep -q '^dovrin-print [0-9]' out || fail "--version: $(cat out)"
got=0
"$PRINT" --help >/dev/full 2>err || got=$?
[[ $got != 0 ]] && grep -qF 'cannot write to standard output' err || fail "--help to a full disk: $got $(cat err)"
echo "print tool exits: ok"
