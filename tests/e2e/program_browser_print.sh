#!/usr/bin/env bash
# The directory browser's selection: three files marked with Enter and
# printed with F3 land in the disk output byte for byte, in the order the
# list shows them; with Stop Before Print the main screen comes up before
# each file, without the F1 to F4 legends, and gives them back afterwards.
source "$(dirname "$0")/program_common.bash"
source "$(dirname "$0")/browser_common.bash"

config SEL.CFG columns=1 orientation=P lpiCode=2 cpiCode=1 duplex=Y printHeading=Y stopBeforePrint=N
printf 'first file\n' >"$work/one.txt"
for i in $(seq 1 70); do printf 'line %02d of two\n' "$i"; done >"$work/two.txt"
printf 'third\tfile\n' >"$work/three.txt"
printf 'not printed\n' >"$work/four.txt"

start SEL.CFG
open_browser
# Mark one, two and three on whatever lines the listing put them, so they
# print in list order.
declare -A at=()
for name in one.txt two.txt three.txt; do at[$name]=$(find_line "$name"); done
ordered=$(for name in "${!at[@]}"; do echo "${at[$name]} $name"; done | sort -n)
mark_lines $(cut -d' ' -f1 <<<"$ordered")
for name in one.txt two.txt three.txt; do
  wait_for "* $name"
done
keys F3
wait_for "Filename/Ext:"
for name in one.txt two.txt three.txt; do wait_for "$name"; done
keys F3
wait_end
expect_output SEL.CFG $(cut -d' ' -f2 <<<"$ordered")

# Stop Before Print: the main screen is run for each file.
rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"
tmx kill-server >/dev/null 2>&1 || true
config STOP.CFG columns=1 duplex=N printHeading=N stopBeforePrint=Y
start STOP.CFG
open_browser
first=$(find_line one.txt)
second=$(find_line four.txt)
if ((first > second)); then
  mark_lines "$second" "$first"
  names=(four.txt one.txt)
else
  mark_lines "$first" "$second"
  names=(one.txt four.txt)
fi
wait_for "* ${names[1]}"
keys F3
for name in "${names[@]}"; do
  wait_for "Filename/Ext:"
  wait_for "Filename/Ext:    $name"
  row 23 | grep -qF "(F1)" && fail "the F1 legend is shown while the selection prints"
  row 23 | grep -qF "(F4)" && fail "the F4 legend is shown while the selection prints"
  keys F3
  wait_for "PFkey F3 is invalid."
  keys Enter
  wait_gone "PFkey F3 is invalid."
done
wait_for "(F4) Dir"
row 23 | grep -qF "(F1) Fonts" || fail "the F1 legend did not come back"
row 23 | grep -qF "(F2)" && fail "the F2 legend came back although the output is open"
keys F3
wait_end
expect_output STOP.CFG "${names[@]}"
echo "program browser print: ok"
