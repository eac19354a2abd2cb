#!/usr/bin/env bash
# The files of a run that could not be printed are named on standard error
# when the run ends, one line each, whichever way it ends: F3, END in the
# control file, or a signal.
source "$(dirname "$0")/program_common.bash"

config NP.CFG columns=1 duplex=N printHeading=N stopBeforePrint=N
printf 'found\n' >"$work/FOUND.TXT"
expected=$'DOVRIN: missing.txt could not be printed: not found\nDOVRIN: gone.txt could not be printed: not found'

# type_name NAME: NAME into Filename/Ext: and Enter.
type_name() {
  keys C-End
  type_text "$1"
  keys Enter
  wait_for "$1"
}
# errors_are TEXT: the run's standard error, once it has ended.
errors_are() {
  wait_for "PROGRAM-ENDED"
  [[ $(cat "$work/errors.txt") == "$1" ]] || fail "standard error: $(cat "$work/errors.txt")"
  rm -f "$work/errors.txt" "$work/rc" "$work/stty.after"
  tmx kill-server >/dev/null 2>&1 || true
}

base_socket=$socket
for ending in F3 END signal; do
  # A server of its own each round: the last one may still be going away.
  socket="$base_socket-$ending"
  start_stderr=errors.txt start NP.CFG
  type_name missing.txt
  type_name found.txt
  if [[ $ending == END ]]; then
    printf 'gone.txt\nEND\nfound.txt\n' >"$work/DOVRIN.CTL"
    keys C-End
    type_text ctl
    keys Enter
  else
    type_name gone.txt
    if [[ $ending == F3 ]]; then keys F3; else kill -TERM "$(program_pid)"; fi
  fi
  errors_are "$expected"
done
echo "files not printed: ok"
