#!/usr/bin/env bash
# A name typed in another case than the file has on disk, as on the PC:
# "letter.txt" prints LETTER.TXT; the list and the heading show the name
# as typed. Two files that differ only in case leave the name not found.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG columns=1 duplex=N blankFileName=N
cp "$SOURCE_DIR/examples/LETTER.TXT" "$work/LETTER.TXT"
printf 'one\n' >"$work/Twin.txt"
printf 'two\n' >"$work/TWIN.TXT"
start XELCFG.CFG
type_text "letter.txt"
keys Enter
wait_for "letter.txt"
row 2 | grep -qF "letter.txt" || fail "the list does not show the name as typed"
keys C-End
type_text "twin.txt"
keys Enter
wait_for "twin.txt*NOT FND*"
keys F3
wait_end
expect_output XELCFG.CFG as=letter.txt LETTER.TXT
echo "program case-blind name: ok"
