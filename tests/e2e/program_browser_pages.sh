#!/usr/bin/env bash
# The directory browser's order and pages: F2 sorts by name, then by
# extension, and says so in the label and legend; F8 and F7 (and PgDn and
# PgUp) page through a directory of 250 files by 95 lines.
source "$(dirname "$0")/program_common.bash"
source "$(dirname "$0")/browser_common.bash"

config PAGE.CFG
for i in $(seq 1 250); do : >"$work/f$(printf %03d "$i").$((i % 7))x"; done
: >"$work/NOEXT"
mkdir "$work/subdir"
: >"$work/.hidden"
: >"$work/name-too-long.txt"

start PAGE.CFG
# What the browser lists: the ordinary files of the directory, the name too
# long for the entry under its alias, byte order by name, and by extension
# then name.
listed=$(cd "$work" && find . -maxdepth 1 -type f ! -name '.*' ! -name rc ! -name stty.after -printf '%f\n' |
  sed 's/^name-too-long\.txt$/NAME-T~1.TXT/')
by_name=$(LC_ALL=C sort <<<"$listed")
by_extension=$(python3 -c '
import sys
names = sys.stdin.read().split()
def key(n):
    ext = n.split(".", 1)[1].split(" ")[0][:3] if "." in n else ""
    return (ext.ljust(3) + n.ljust(15)).encode()
print("\n".join(sorted(names, key=key)))' <<<"$listed")
count=$(wc -l <<<"$listed")
((count == 255)) || fail "expected 255 listed files, the directory holds $count"

page_names() {   # the names on page lines 1 to N, one a line, from one capture
  screen | awk -v n="$1" '{ shown[NR] = $0 }
    END { for (k = 1; k <= n; k++) {
      name = substr(shown[3 + (k - 1) % 19], 4 + 16 * int((k - 1) / 19), 13)
      sub(/ +$/, "", name); print name } }'
}
# expect_page FIRST: the page shows the sorted names from FIRST on.
expect_page() {
  local first=$1 order=$2 page shown wanted n
  wanted=$(sed -n "${first},$((first + 94))p" <<<"$order")
  n=$(grep -c . <<<"$wanted" || true)
  page=$(page_names 95)
  shown=$(sed -n "1,${n}p" <<<"$page")
  [[ $shown == "$wanted" ]] || fail "page from $first: $(diff <(echo "$wanted") <(echo "$shown") | head -5)"
  # Lines after the last file stay empty.
  [[ -z $(sed -n "$((n + 1)),95p" <<<"$page" | tr -d '\n') ]] || fail "lines after the last file are not empty"
}

open_browser
row 22 | grep -qF "Sort Entries by Name & Ext)" || fail "the label does not name the first sort"
row 24 | grep -qF "F2 Sort N/E" || fail "the legend does not name the first sort"
keys F2
wait_for "Entries by Ext & Name)"
row 24 | grep -qF "F2 Sort E/N" || fail "the legend did not change after the first sort"
expect_page 1 "$by_name"

keys F8
wait_for "$(sed -n 96p <<<"$by_name")"
expect_page 96 "$by_name"
keys NPage
wait_for "$(sed -n 191p <<<"$by_name")"
expect_page 191 "$by_name"
keys F8
wait_gone "$(sed -n 191p <<<"$by_name")"
expect_page 286 "$by_name"
keys F7
wait_for "$(sed -n 191p <<<"$by_name")"
expect_page 191 "$by_name"
keys PPage F7
wait_for "$(sed -n 1p <<<"$by_name")"
keys F7
expect_page 1 "$by_name"

keys F2
wait_for "Entries by Name & Ext)"
row 24 | grep -qF "F2 Sort N/E" || fail "the legend did not change back after the second sort"
[[ $(line_name 1) == NOEXT ]] || fail "the file without an extension is not first by extension"
expect_page 1 "$by_extension"
keys F3
wait_for "Filename/Ext:"
keys F3
wait_end
echo "program browser pages: ok"
