# Shared by the program_browser_*.sh tests: reading the directory browser's
# page lines off the screen and moving the cursor to them. Sourced after
# program_common.bash.

# line_name K: the name shown on page line K (1 to 95), trailing spaces cut.
line_name() {
  local k=$1 r c
  r=$((3 + (k - 1) % 19))
  c=$((4 + 16 * ((k - 1) / 19)))
  row "$r" | cut -c "$c-$((c + 12))" | sed 's/ *$//'
}

# find_line NAME: the page line that shows NAME.
find_line() {
  local k
  for ((k = 1; k <= 95; k++)); do
    [[ $(line_name "$k") == "$1" ]] && { echo "$k"; return 0; }
  done
  fail "no page line shows $1"
}

# mark_lines K...: Enter on each page line, in ascending order; the cursor
# starts on line 1 (the browser's first entry) and moves on with Tab.
mark_lines() {
  local at=1 k
  for k in "$@"; do
    while ((at < k)); do keys Tab; at=$((at + 1)); done
    keys Enter
  done
}

# open_browser: F4 on the main screen, until the list is up.
open_browser() {
  keys F4
  wait_for "CURRENT DIRECTORY"
}
