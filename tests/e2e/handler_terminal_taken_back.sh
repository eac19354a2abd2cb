#!/usr/bin/env bash
# The terminal taken back from another process in the real program: a
# window resized while the command shell runs (Esc Esc) or while the
# program is stopped (SIGTSTP, then fg in a job-control shell) reaches
# neither the program nor its signal, as the shell holds the foreground;
# the form must still be drawn for the new size, smaller or larger. A
# shell killed while it holds the foreground leaves it to a group that is
# gone: the program takes it back instead of stopping on SIGTTOU.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG blankFileName=N
notice="DOVRIN needs at least 80 columns and 25 lines"

# The pane runs an interactive bash with job control, from which dovrin is
# started, as a user starts it.
tmx new-session -d -s main -x 80 -y 25 "cd '$work' && env -u XELCFG PS1='job-shell\$ ' bash --norc --noprofile -i" \; \
  set -s escape-time 10
for ((i = 0; i < 100; i++)); do screen | grep -qF 'job-shell$' && break; sleep 0.1; done
type_text "env LANG=C.UTF-8 LC_ALL= COMSPEC=/bin/sh XELCFG=XELCFG.CFG '$DOVRIN'"
keys Enter
wait_for "Filename/Ext:"
pid=$(pgrep -n -x dovrin -P "$(tmx display -p -t main '#{pane_pid}')")
[[ -n $pid ]] || fail "dovrin's process not found"
alternate_on() { tmx display -p -t main '#{alternate_on}'; }
resize() { tmx resize-window -t main -x "$1" -y "$2"; }

# form_whole: the form drawn for a window of 80 x 25 or more: no notice,
# the frame's first and last lines in place, the file-name field on line 5.
form_whole() {
  local s
  s=$(screen)
  ! grep -qF "$notice" <<<"$s" && grep -qF "Filename/Ext:" <<<"$s" &&
    [[ $(sed -n 5p <<<"$s") == *"Filename/Ext:"* ]]
}
wait_form_whole() {
  local i
  for ((i = 0; i < 100; i++)); do form_whole && return 0; sleep 0.1; done
  fail "$1: the form is not drawn whole for the window"
}

# start_shell: Esc Esc, until the shell's prompt is on the normal screen.
start_shell() {
  keys Escape
  sleep 0.2
  keys Escape
  for ((i = 0; i < 100; i++)); do [[ $(alternate_on) == 0 ]] && break; sleep 0.1; done
  [[ $(alternate_on) == 0 ]] || fail "Esc Esc started no shell"
  sleep 0.3
}
leave_shell() {
  type_text "exit"
  keys Enter
  for ((i = 0; i < 100; i++)); do [[ $(alternate_on) == 1 ]] && break; sleep 0.1; done
}

# 1. Smaller while the shell runs: the notice on return.
start_shell
resize 70 20
leave_shell
wait_for "$notice"
# 2. Large again while the shell runs: no notice, the whole form.
start_shell
resize 80 25
leave_shell
wait_form_whole "large again after the shell"
# 3. Larger than needed while the shell runs.
start_shell
resize 100 30
leave_shell
wait_form_whole "larger after the shell"

# 4. Stopped, smaller, fg: the notice.
kill -TSTP "$pid"
wait_for 'job-shell$'
resize 70 20
type_text "fg"
keys Enter
wait_for "$notice"
# 5. Stopped, large again, fg: the whole form.
kill -TSTP "$pid"
wait_for 'job-shell$'
resize 80 25
type_text "fg"
keys Enter
wait_form_whole "large again after fg"

# 6. The shell killed while it holds the foreground: the form comes back
#    and takes keys.
start_shell
shell=$(pgrep -n -P "$pid" || true)
[[ -n $shell ]] || fail "the command shell's process not found"
kill -KILL "$shell"
for ((i = 0; i < 100; i++)); do [[ $(alternate_on) == 1 ]] && break; sleep 0.1; done
wait_form_whole "after the shell was killed"
[[ $(ps -o stat= -p "$pid" | cut -c1) != T ]] || fail "dovrin stopped after the shell was killed"
type_text "KILLED"
wait_for "Filename/Ext:    KILLED"

keys F3
for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
type_text 'echo "rc=$?" >rc'
keys Enter
for ((i = 0; i < 100; i++)); do [[ -s $work/rc ]] && break; sleep 0.1; done
[[ $(cat "$work/rc" 2>/dev/null) == rc=0 ]] || fail "dovrin did not end with 0: $(cat "$work/rc" 2>/dev/null)"
echo "terminal taken back: ok"
