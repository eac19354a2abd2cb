#!/usr/bin/env bash
# The output is not opened where it would wipe a file it must not: a text
# file named as the disk file ("9/017, not a stream"), the control file
# under another name ("9/016"), and, as root, a link that another user
# planted in a sticky directory everybody may write into ("9/013, not your
# link"); each file is left as it was. A stream of an earlier run is
# written over.
source "$(dirname "$0")/program_common.bash"

printf 'hello\n' >"$work/a.txt"

# run_to DISK-FILE SCREEN-TEXT: a run that prints a.txt to the disk file
# and waits for the text (a refusal, or the name in the printed list).
run_to() {
  config XELCFG.CFG "diskFileName=$1" blankFileName=N
  start XELCFG.CFG
  type_text a.txt
  keys Enter
  wait_for "$2"
  keys F3
  wait_end
  tmx kill-server >/dev/null 2>&1 || true
}
refused() { run_to "$@"; }
printed() { run_to "$1" "a.txt              "; }

printf 'Dear Sir,\nthank you.\n' >"$work/LETTER.TXT"
cp "$work/LETTER.TXT" "$work/letter.kept"
refused LETTER.TXT "Error on file XELOUT, file status 9/017, not a stream"
cmp -s "$work/LETTER.TXT" "$work/letter.kept" || fail "the text file named as the disk file was changed"

# The control file, by its name and by a second one: refused for what it
# is, before what it holds is looked at.
printf 'a.txt\n' >"$work/DOVRIN.CTL"
ln "$work/DOVRIN.CTL" "$work/CTL.PRT"
refused DOVRIN.CTL "Error on file XELOUT, file status 9/016"
refused CTL.PRT "Error on file XELOUT, file status 9/016"
[[ $(cat "$work/DOVRIN.CTL") == a.txt ]] || fail "the control file was emptied"

if ((EUID == 0)); then
  mkdir -m 1777 "$work/s"
  printf '\033E my earlier stream\r\n' >"$work/victim.prt"
  cp "$work/victim.prt" "$work/victim.kept"
  ln -s "$work/victim.prt" "$work/s/OUT.PRT"
  chown -h 65534:65534 "$work/s/OUT.PRT"
  refused s/OUT.PRT "Error on file XELOUT, file status 9/013, not your link"
  cmp -s "$work/victim.prt" "$work/victim.kept" || fail "the file behind another user's link was written"
  # The user's own link there is followed.
  chown -h 0:0 "$work/s/OUT.PRT"
  printed s/OUT.PRT
  grep -qF hello "$work/victim.prt" || fail "the user's own link was not followed"
else
  echo "program output guard: the planted link skipped (needs root to give a link to another user)"
fi

# An earlier run's stream is written over.
printf '\033E old\r\n' >"$work/OLD.PRT"
printed OLD.PRT
grep -qF hello "$work/OLD.PRT" || fail "the earlier stream was not written over"
grep -qF old "$work/OLD.PRT" && fail "the earlier stream's old content is still there"
echo "program output guard: ok"
