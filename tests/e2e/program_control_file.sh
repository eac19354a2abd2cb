#!/usr/bin/env bash
# CTL typed as the file name: the files DOVRIN.CTL names are printed with
# the settings its records change, byte for byte, and END ends the run as
# F3 does. A faulty record prints nothing and says where it is; a missing
# control file says so.
source "$(dirname "$0")/program_common.bash"

restart() { rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"; tmx kill-server >/dev/null 2>&1 || true; }

# Three files, each with other settings; the settings stay in force from
# record to record. The control file and one text file are named in
# another case than the one they have on disk.
config CTL.CFG columns=2 orientation=P lpiCode=3 cpiCode=3 duplex=Y printHeading=Y \
  headingFont=01 detailFont=02 blankFileName=N
for i in $(seq 1 70); do printf 'first file, line %02d\r\n' "$i"; done >"$work/FIRST.TXT"
printf 'second file\n\twith a tab\n' >"$work/second.txt"
for i in $(seq 1 130); do printf 'third %03d %s\n' "$i" "$(printf '%070d' "$i")"; done >"$work/third.txt"
printf 'never printed\n' >"$work/after.txt"
cat >"$work/Dovrin.Ctl" <<'CTL'
* A month's printing: three files, each set up as it needs.
first.txt   NC=1 LPI=1 CPI=2 PH=Y DP=Y HF=03 DF=05

* The second keeps one column and 6 lines per inch.
second.txt	ph=n dp=n
third.txt   nc=2 lpi=3 CPI=3 DF=02 PH=Y
END of the run
after.txt NC=1
CTL
start CTL.CFG
type_text "CTL"
keys Enter
wait_end
expect_output CTL.CFG \
  columns=1 lpiCode=1 cpiCode=2 printHeading=Y duplex=Y headingFont=03 detailFont=05 as=first.txt FIRST.TXT \
  printHeading=N duplex=N second.txt \
  columns=2 lpiCode=3 cpiCode=3 detailFont=02 printHeading=Y third.txt

# The second record is faulty: nothing is printed, the message names the
# line and the word, and the main screen comes back as it was.
restart
rm -f "$work/Dovrin.Ctl"
printf 'second.txt NC=1\nthird.txt NC=3 PH=N\nEND\n' >"$work/DOVRIN.CTL"
start CTL.CFG
type_text "CTL"
keys Enter
wait_for "DOVRIN.CTL line 2: invalid NC=3"
row 2 | grep -qF "CTL file Format is:" || fail "the list changed"
screen | grep -qF "second.txt" && fail "a file was listed"
keys F3
wait_end
[[ $(od -An -c "$work/DOVRIN.PRT" | tr -s ' ') == " 033 E \r \n" ]] || fail "something was printed: $(od -c "$work/DOVRIN.PRT")"

# No control file at all.
restart
rm -f "$work/DOVRIN.CTL"
start CTL.CFG
type_text "CTL"
keys Enter
wait_for "DOVRIN.CTL not found"
keys F3
wait_end
echo "program control file: ok"
