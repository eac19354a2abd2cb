#!/usr/bin/env bash
# A configuration file that the user may not read: its open's status, 9/013,
# is reported once, on the message line and as one line on standard error,
# and the run goes on with the built-in configuration. Run as an ordinary
# user; as root through setpriv as the unprivileged user 65534, who may
# not reach the build (a checkout in /root, mode 0700): the program and its
# library are staged in the scratch directory, which that user can enter.
source "$(dirname "$0")/program_common.bash"

if [[ $(id -u) == 0 ]]; then
  # Reported to ctest as skipped (SKIP_RETURN_CODE), never as passed.
  command -v setpriv >/dev/null || { echo "program unreadable configuration: skipped (root without setpriv)"; exit 77; }
  start_runner="setpriv --reuid=65534 --regid=65534 --clear-groups"
  mkdir "$work/program"
  cp "$DOVRIN" "$BUILD_DIR/bin/libvivoraru.so" "$work/program/"
  chmod 755 "$work" "$work/program"
  DOVRIN="$work/program/dovrin"
  $start_runner test -x "$DOVRIN" -a -r "$work/program/libvivoraru.so" ||
    fail "user 65534 cannot reach $work (TMPDIR=${TMPDIR:-/tmp}): give TMPDIR a directory every user may enter"
fi
config XELCFG.CFG printerName="Never Read Printer"
chmod 000 "$work/XELCFG.CFG"
start_stderr=errors.txt start XELCFG.CFG
wait_for "Error on file XELCNF, file status 9/013"
screen | grep -qF "Never Read Printer" && fail "the unreadable configuration was read"
keys F3
wait_end
expected=$(printf '%-80s' "Error on file XELCNF, file status 9/013")
[[ $(cat "$work/errors.txt") == "$expected" ]] ||
  fail "standard error is not the one line of the open's status: $(od -c "$work/errors.txt" | head -20)"
echo "program unreadable configuration: ok"
