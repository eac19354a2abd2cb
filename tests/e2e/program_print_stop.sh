#!/usr/bin/env bash
# Progress and Esc while a file prints to a slow network printer (a
# listener on the loopback interface): the message line shows "Printing
# NAME, page N", Esc stops the printing at once, the list shows the name
# with *STOPPED*, the main screen says "Printing of NAME stopped", and the
# output stays open for the next file. The printer receives whole lines
# only. Then a printer that takes nothing at all: Esc does not wait for the
# 120-second stall limit.
source "$(dirname "$0")/program_common.bash"

LISTENER="$SOURCE_DIR/tests/e2e/printer_listener.py"
for i in $(seq 1 120000); do printf 'line %06d of a long file for a slow printer\n' "$i"; done >"$work/BIG.TXT"
printf 'the next file\n' >"$work/NEXT.TXT"
config SLOW.CFG output=P printerPort=LPT2 columns=1 duplex=N blankFileName=Y

# run_against RATE: the listener taking RATE bytes a tenth of a second.
run_against() {
  rm -f "$work/port" "$work/go" "$work/got.prn" "$work/rc" "$work/stty.after"
  tmx kill-server >/dev/null 2>&1 || true
  python3 "$LISTENER" "$work/port" "$work/got.prn" "$1" "$work/go" &
  listener=$!
  local i
  for ((i = 0; i < 100; i++)); do [[ -s $work/port ]] && break; sleep 0.05; done
  [[ -s $work/port ]] || fail "the listener did not start"
  start_env="XELPORT_LPT2=tcp:127.0.0.1:$(cat "$work/port")" start SLOW.CFG
}

# Every line framed as a printer line (LF, text, CR), none cut.
whole_lines() {
  python3 - "$1" <<'PY' || fail "the printer received a cut line"
import re, sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data and re.fullmatch(rb"(\n[^\n\r]*\r)*", data) else 1)
PY
}

for rate in 4000 0; do
  run_against "$rate"
  type_text "BIG.TXT"
  keys Enter
  wait_for "Printing BIG.TXT, page" 10
  sent=$(date +%s%N)
  keys Escape
  wait_for "Printing of BIG.TXT stopped" 5
  stopped=$(( ($(date +%s%N) - sent) / 1000000 ))
  ((stopped < 3000)) || fail "Esc took $stopped ms (printer rate $rate)"
  row 2 | grep -qF "BIG.TXT*STOPPED*" || fail "the list does not show the file stopped"
  screen | grep -qF "Printing BIG.TXT, page" && fail "the progress line stayed"
  # The output is still open: the next file goes to the same printer.
  touch "$work/go"
  type_text "NEXT.TXT"
  keys Enter
  wait_for "NEXT.TXT" 10
  keys F3
  wait_end
  wait "$listener" || true
  whole_lines "$work/got.prn"
  grep -qF "the next file" "$work/got.prn" || fail "the next file did not reach the printer"
  [[ $(tail -c 4 "$work/got.prn" | od -An -c | tr -s ' ') == " \n 033 E \r" ]] || fail "no printer reset at the end"
  grep -qF "line 120000" "$work/got.prn" && fail "the whole file was printed (rate $rate)"
done
echo "program print stop: ok"
