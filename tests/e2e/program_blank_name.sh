#!/usr/bin/env bash
# blankFileName: Y empties the file name every time the main screen comes
# back, N keeps the last name.
source "$(dirname "$0")/program_common.bash"

printf 'text\n' >"$work/keep.txt"
for setting in Y N; do
  config "BLANK$setting.CFG" blankFileName=$setting
  start "BLANK$setting.CFG"
  type_text "keep.txt"
  keys Enter
  wait_for "keep.txt "   # in the printed-files list
  # One more key, so the main screen of the next pass has been shown.
  keys F6
  wait_for "PFkey F6 is invalid."
  if [[ $setting == Y ]]; then
    row 5 | grep -qF "Filename/Ext:    keep.txt" && fail "blankFileName Y kept the name"
  else
    row 5 | grep -qF "Filename/Ext:    keep.txt" || fail "blankFileName N lost the name"
  fi
  keys F3
  wait_end
  tmx kill-server >/dev/null 2>&1 || true
  rm -f "$work/rc" "$work/stty.after" "$work/DOVRIN.PRT"
done
echo "program blank name: ok"
