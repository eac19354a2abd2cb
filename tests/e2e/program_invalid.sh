#!/usr/bin/env bash
# An invalid entry keeps the user on the main screen with its message and
# the cursor on the field; once corrected, the file is printed.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG
printf 'text\n' >"$work/ok.txt"
start XELCFG.CFG
type_text "ok.txt"
keys Tab Tab Tab      # Blank File Name, Stop Before Print, Number of Columns
type_text "3"
keys Enter
wait_for "Invalid Nr of Columns (MUST be either a 1 or 2)."
row 5 | grep -qF "ok.txt" || fail "the typed name is gone"
[[ ! -s $work/DOVRIN.PRT ]] || fail "something was printed"
# The cursor stands on the field in error: typing replaces the 3.
type_text "1"
keys Enter
wait_for "ok.txt "
wait_gone "Invalid Nr of Columns"
keys F3
wait_end
grep -qF "text" "$work/DOVRIN.PRT" || fail "the corrected print is missing"
echo "program invalid: ok"
