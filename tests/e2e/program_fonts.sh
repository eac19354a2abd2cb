#!/usr/bin/env bash
# F1 opens the font selection screen with the configured fonts in
# backslash notation; F3 there comes back to the main screen; an entry
# changed with Enter is what the next print selects.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG headingFont=01 detailFont=01 columns=1 duplex=N printHeading=N
printf 'x\n' >"$work/f.txt"
start XELCFG.CFG
keys F1
wait_for "Font Description"
row 3 | grep -qF '\(8U\(s0p10.00h12.0v1s0b3T' || fail "font 1 not shown in backslash notation"
keys F3
wait_for "Filename/Ext:"
keys F1
wait_for "Font Description"
# Entry 1's selection: Tab from its description, erase, type a new one.
keys Tab C-End
type_text '\(0N\(s1Q'
keys Enter
wait_for "Filename/Ext:"
type_text "f.txt"
keys Enter
wait_for "f.txt "
keys F3
wait_end
grep -qF $'\e(0N\e(s1Q' "$work/DOVRIN.PRT" || fail "the edited font was not sent: $(od -c "$work/DOVRIN.PRT" | head)"
echo "program fonts: ok"
