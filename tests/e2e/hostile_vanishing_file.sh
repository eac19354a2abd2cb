#!/usr/bin/env bash
# A file deleted after the directory was listed and marked in the browser:
# F3 lists it "*NOT FND*" and says so, and the next marked file still
# prints, byte for byte.
source "$(dirname "$0")/program_common.bash"
source "$(dirname "$0")/browser_common.bash"

config GONE.CFG columns=1 printHeading=Y duplex=N stopBeforePrint=N blankFileName=Y
printf 'printed before\n' >"$work/aaa.txt"
printf 'deleted meanwhile\n' >"$work/bbb.txt"
for i in $(seq 1 80); do printf 'kept line %02d\n' "$i"; done >"$work/ccc.txt"
start GONE.CFG
open_browser
declare -A at=()
for name in aaa.txt bbb.txt ccc.txt; do at[$name]=$(find_line "$name"); done
ordered=$(for name in "${!at[@]}"; do echo "${at[$name]} $name"; done | sort -n)
mark_lines $(cut -d' ' -f1 <<<"$ordered")
for name in aaa.txt bbb.txt ccc.txt; do wait_for "* $name"; done
rm "$work/bbb.txt"
keys F3
wait_for "bbb.txt*NOT FND*"
wait_for "File not found - Please re-enter"
for name in aaa.txt ccc.txt; do wait_for "$name "; done
keys F3
wait_end
expect_output GONE.CFG $(cut -d' ' -f2 <<<"$ordered" | grep -v bbb.txt)
echo "hostile vanishing file: ok"
