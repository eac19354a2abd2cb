#!/usr/bin/env bash
# The directory browser lists every ordinary file, a name that does not fit
# under its PC alias, and reads the directory again each time F4 opens it:
# files made and removed through the command shell (Esc Esc) are seen, the
# marks and the sort of the files still there stay, the run's own output is
# never listed. An alias marked, or typed on the main screen, prints its
# file under its real name in the heading; a file that could not be printed
# is named on standard error when the run ends.
source "$(dirname "$0")/program_common.bash"
source "$(dirname "$0")/browser_common.bash"

export COMSPEC=/bin/sh

# go_line K: the cursor onto page line K's mark, from the first field.
go_line() {
  local k
  keys Home
  for ((k = 1; k < $1; k++)); do keys Tab; done
}
config REREAD.CFG columns=1 duplex=N printHeading=Y stopBeforePrint=N
printf 'the letter\n' >"$work/LETTER.TXT"
printf 'the report\n' >"$work/quarterly-report-2026.txt"
printf 'a letter with a blank\n' >"$work/my letter.txt"
printf 'caf\xc3\xa9 au lait\n' >"$work/caf$(printf '\xc3\xa9').txt"

start_stderr=errors.txt start REREAD.CFG
open_browser
for name in LETTER.TXT QUARTE~1.TXT MYLETT~1.TXT "café.txt" REREAD.CFG; do find_line "$name" >/dev/null; done
screen | grep -qF "DOVRIN.PRT" && fail "the run's own output is listed"
screen | grep -qF "quarterly" && fail "a name too long for the entry is shown as it is"

# A mark typed on MYLETT~1.TXT is taken over by F2, which sorts by name;
# F3 then leaves without printing (no mark was made with Enter yet).
go_line "$(find_line MYLETT~1.TXT)"
type_text "*"
keys F2
wait_for "Entries by Ext & Name)"
wait_for "* MYLETT~1.TXT"
keys F3
wait_for "Filename/Ext:"

# Through the command shell: one file made, one taken away, and a long
# name that comes before the report's in byte order, so it takes ~1.
keys Escape
sleep 0.3
keys Escape
wait_gone "Filename/Ext:"
type_text 'printf "made in the shell\n" >NEW.TXT; printf "q\n" >quarterly-a.txt; rm LETTER.TXT; exit'
keys Enter
wait_for "Filename/Ext:"

open_browser
wait_for "NEW.TXT"
screen | grep -qF "LETTER.TXT" && fail "a file taken away is still listed"
wait_for "* MYLETT~1.TXT"
# Still sorted by name, the new files in their places.
expected="MYLETT~1.TXT NEW.TXT QUARTE~1.TXT QUARTE~2.TXT REREAD.CFG café.txt"
shown=$(for k in 1 2 3 4 5 6; do line_name "$k"; done | tr '\n' ' ' | sed 's/ $//')
[[ $shown == "$expected" ]] || fail "after reading again: $shown, not $expected"

# Enter on QUARTE~2.TXT, the report.
go_line 4
keys Enter
wait_for "* QUARTE~2.TXT"
keys F3
wait_for "Filename/Ext:"
wait_for "QUARTE~2.TXT"

# Typed on the main screen: an alias in small letters, and a missing file.
for name in quarte~1.txt missing.txt; do
  keys C-End
  type_text "$name"
  keys Enter
  wait_for "$name"
done
wait_for "File not found - Please re-enter"
keys F3
wait_end

out=$(cat "$work/DOVRIN.PRT")
grep -qF "1quarterly-report" <<<"$out" || fail "the report's heading does not show its real name"
grep -qF "1quarterly-a.txt" <<<"$out" || fail "the typed alias's heading does not show its real name"
grep -qF "the report" <<<"$out" || fail "the marked alias did not print its file"
grep -qF "q" <<<"$out" || fail "the typed alias did not print its file"
# The mark kept from the first visit counts once a mark is made with Enter.
grep -qF "a letter with a blank" <<<"$out" || fail "the mark kept over the reading was not printed"
# (The shell's prompt went to standard error too.)
[[ $(grep -o 'DOVRIN: .*' "$work/errors.txt") == "DOVRIN: missing.txt could not be printed: not found" ]] ||
  fail "standard error: $(cat "$work/errors.txt")"
echo "browser read again: ok"
