#!/usr/bin/env bash
# $WSOPT in the real program: "MDA" (set with env, as no shell can export
# the name) draws the forms without colours, and so does WSOPT=MDA when
# $WSOPT is not set. Without the option the forms are in colour, so the
# check below can tell the two apart.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG
# The colour parameters among the SGR sequences the pane shows.
colour_codes() {
  tmx capture-pane -p -e -t main | grep -ao $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' |
    grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]' | sort -u | tr '\n' ' ' || true
}
run_with() {
  start_env=$1 start XELCFG.CFG
  wait_for "Release Date"
  codes=$(colour_codes)
  keys F3
  wait_end
  tmx kill-server >/dev/null 2>&1 || true
  # A server that is still going away would refuse the next run's session.
  socket="dovrin-e2e-$$-$RANDOM"
}

run_with ""
[[ -n $codes ]] || fail "the forms show no colours without the option"
run_with "'\$WSOPT=MDA'"
[[ -z $codes ]] || fail "\$WSOPT=MDA still draws colours: $codes"
run_with "WSOPT=md0"
[[ -z $codes ]] || fail "WSOPT=md0 still draws colours: $codes"
# $WSOPT wins over WSOPT.
run_with "'\$WSOPT=CGA' WSOPT=MDA"
[[ -n $codes ]] || fail "\$WSOPT=CGA did not win over WSOPT"
echo "handler options, monochrome: ok"
