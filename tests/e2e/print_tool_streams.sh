#!/usr/bin/env bash
# dovrin-print writes, byte for byte, the stream dovrin writes for the same
# files and settings on the same day: dovrin is driven in tmux with each
# setting in its configuration, dovrin-print is given the same settings as
# options over a configuration that holds others. Then a control file, the
# configuration's own destination, and a printer port's framing.
source "$(dirname "$0")/program_common.bash"

PRINT="$BUILD_DIR/bin/dovrin-print"
[[ -x $PRINT ]] || fail "$PRINT is not built"

for i in $(seq 1 70); do printf 'first file, line %02d\r\n' "$i"; done >"$work/first.txt"
printf 'second file\n\twith a tab\nform\ffeed\n' >"$work/second.txt"
for i in $(seq 1 130); do printf 'third %03d %s\n' "$i" "$(printf '%070d' "$i")"; done >"$work/third.txt"

restart() { rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"; tmx kill-server >/dev/null 2>&1 || true; }

# wait_listed NAME: until the printed-files list (columns 60 to 79) shows
# NAME, the file's printing begun.
wait_listed() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen | cut -c60-79 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the list never showed $1"
}

# dovrin_prints CONFIG FILE...: dovrin prints the files one by one and
# ends; its stream is left in dovrin.prt.
dovrin_prints() {
  local cfg=$1 file i
  shift
  restart
  start "$cfg"
  for file in "$@"; do
    type_text "$file"
    keys Enter
    wait_listed "$file"
    # Back for input (the name is blanked then): a key typed while a file
    # prints waits for the main screen, but an Esc among its bytes, should
    # they come apart, would stop the printing.
    for ((i = 0; i < 200; i++)); do row 5 | grep -qF -- "$file" || break; sleep 0.05; done
  done
  keys F3
  wait_end
  mv "$work/DOVRIN.PRT" "$work/dovrin.prt"
}

same_stream() {
  cmp -s "$work/dovrin.prt" "$work/$1" && return 0
  cmp "$work/dovrin.prt" "$work/$1" >&2 || true
  local at
  at=$(cmp "$work/dovrin.prt" "$work/$1" 2>/dev/null | sed -E 's/.*byte ([0-9]+).*/\1/' || true)
  at=${at:-1}
  echo "--- dovrin, from byte $at:" >&2
  tail -c +"$at" "$work/dovrin.prt" | od -c | sed -n 1,6p >&2 || true
  echo "--- dovrin-print:" >&2
  tail -c +"$at" "$work/$1" | od -c | sed -n 1,6p >&2 || true
  fail "$2: the streams differ"
}

# The base configuration holds settings every case changes.
config BASE.CFG columns=2 orientation=P lpiCode=3 cpiCode=3 duplex=Y printHeading=Y \
  headingFont=01 detailFont=02 blankFileName=Y
# Each case: the configuration dovrin is given | the same as options.
cases=(
  "columns=1 lpiCode=1 cpiCode=1 duplex=N|--columns 1 --lpi 1 --cpi=1 --duplex n"
  "orientation=L printHeading=N headingFont=03 detailFont=05|--orientation l --heading=n --heading-font 3 --detail-font=05"
  "columns=2 lpiCode=2 cpiCode=2 duplex=Y orientation=L|--lpi 2 --cpi 2 --orientation=L"
  "columns=1 printHeading=Y duplex=N headingFont=20 detailFont=19|--columns=1 --heading Y --duplex=N --heading-font=20 --detail-font 19"
)
for entry in "${cases[@]}"; do
  fields=${entry%%|*}
  options=${entry#*|}
  # shellcheck disable=SC2086
  config CASE.CFG columns=2 orientation=P lpiCode=3 cpiCode=3 duplex=Y printHeading=Y \
    headingFont=01 detailFont=02 blankFileName=Y $fields
  dovrin_prints CASE.CFG first.txt second.txt third.txt
  # shellcheck disable=SC2086
  (cd "$work" && env -u XELCFG "$PRINT" -q -c BASE.CFG $options -o tool.prt first.txt second.txt third.txt) ||
    fail "dovrin-print $options: exit code $?"
  same_stream tool.prt "$options"
done

# A control file: checked whole, then each file with its own settings.
cat >"$work/DOVRIN.CTL" <<'CTL'
* Three files, each set up as it needs.
first.txt   NC=1 LPI=1 CPI=2 PH=Y DP=Y HF=03 DF=05
second.txt	ph=n dp=n
third.txt   nc=2 lpi=3 CPI=3 DF=02 PH=Y
END
never.txt
CTL
restart
start BASE.CFG
type_text "CTL"
keys Enter
wait_end
mv "$work/DOVRIN.PRT" "$work/dovrin.prt"
(cd "$work" && env -u XELCFG "$PRINT" -q -c BASE.CFG --control -o control.prt) || fail "--control: exit code $?"
same_stream control.prt "--control"
cp "$work/DOVRIN.CTL" "$work/jobs.ctl"
(cd "$work" && env -u XELCFG "$PRINT" -q -c BASE.CFG -o jobs.prt --control jobs.ctl) || fail "--control jobs.ctl: exit code $?"
same_stream jobs.prt "--control jobs.ctl"

# Without -o the stream goes where the configuration sends it (DOVRIN.PRT),
# and XELCFG names the configuration as it does for dovrin.
dovrin_prints BASE.CFG second.txt
(cd "$work" && XELCFG=BASE.CFG "$PRINT" -q second.txt) || fail "XELCFG: exit code $?"
same_stream DOVRIN.PRT "the configuration's destination"

# A printer port: the printer's framing (LF, text, CR), through the port
# name looked up as dovrin looks it up.
config PORT.CFG columns=2 orientation=P lpiCode=3 cpiCode=3 duplex=Y printHeading=Y \
  headingFont=01 detailFont=02 blankFileName=Y output=P printerPort=LPT3
restart
start_env="XELPORT_LPT3='$work/port.out'" start PORT.CFG
type_text "first.txt"
keys Enter
wait_listed "first.txt"
keys F3
wait_end
mv "$work/port.out" "$work/dovrin.prt"
(cd "$work" && XELPORT_LPT3="$work/tool-port.out" env -u XELCFG "$PRINT" -q -c BASE.CFG -P lpt3 first.txt) ||
  fail "-P lpt3: exit code $?"
same_stream tool-port.out "-P lpt3"
head -c1 "$work/tool-port.out" | od -An -c | grep -q '\\n' || fail "-P: the stream does not begin with a line feed"

# Progress on standard error when it is a terminal: the file's line ends
# with its count of pages; -q shows nothing.
restart
for i in $(seq 1 3000); do printf 'progress line %04d\n' "$i"; done >"$work/long.txt"
tmx new-session -d -s main -x 80 -y 25 \
  "cd '$work' && env -u XELCFG '$PRINT' -c BASE.CFG -o p.prt long.txt; '$PRINT' -q -c BASE.CFG -o q.prt second.txt; echo TOOL-ENDED; exec sleep 600"
wait_for "TOOL-ENDED"
screen | grep -qE '^dovrin-print: long\.txt: [0-9]+ pages, [0-9]+ bytes$' || fail "no progress line"
[[ $(screen | grep -c 'dovrin-print') == 1 ]] || fail "-q showed progress"
echo "print tool streams: ok"
