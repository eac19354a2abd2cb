#!/usr/bin/env bash
# The screens README.md shows are the screens the program shows: the main
# options screen at start-up, the font screen and the directory browser of
# the sample directory, run as "make run" runs it. Only the release date may
# differ (the capture shows that of the build it was taken from).
source "$(dirname "$0")/program_common.bash"

mkdir "$work/sample"
cp "$SOURCE_DIR"/examples/* "$work/sample/"
tmx new-session -d -s main -x 80 -y 25 \
  "cd '$work/sample' && env LANG=C.UTF-8 LC_ALL= XELCFG=XELCFG.CFG '$DOVRIN'; echo PROGRAM-ENDED; exec sleep 600" \; \
  set -s escape-time 10
wait_for "Filename/Ext:"

# readme_block TEXT: the README's code block whose first two lines hold
# that text.
readme_block() {
  python3 - "$SOURCE_DIR/README.md" "$1" <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
for i, line in enumerate(lines):
    if line.strip() == "```" and any(sys.argv[2] in l for l in lines[i + 1:i + 3]):
        end = lines.index("```", i + 1)
        print("\n".join(lines[i + 1:end]))
        break
else:
    sys.exit("README.md has no capture beginning with " + sys.argv[2])
EOF
}
normalized() {
  sed -E -e 's/Release Date: [0-9]{4}-[0-9]{2}-[0-9]{2}/Release Date: YYYY-MM-DD/' -e 's/[[:space:]]+$//' \
    | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'
}
# compare WHAT TEXT: the screen now against the README's capture.
compare() {
  local what=$1
  readme_block "$2" | normalized >"$work/readme.txt" || fail "$what: no capture in README.md"
  # The screen may still be being drawn: it is given a few seconds.
  local i
  for ((i = 0; i < 50; i++)); do
    screen | normalized >"$work/screen.txt"
    diff -u "$work/readme.txt" "$work/screen.txt" >"$work/diff.txt" && return 0
    sleep 0.1
  done
  fail "README's $what capture differs from the screen:
$(cat "$work/diff.txt")"
}

compare "main screen" "DOVRIN Version"
keys F1
wait_for "Font Description"
compare "font screen" "Font Description"
keys F3
wait_for "Filename/Ext:"
keys F4
wait_for "CURRENT DIRECTORY"
keys F2
wait_for "Ext & Name"
keys Down Enter
wait_for "* LETTER.TXT"
compare "directory browser" "CURRENT DIRECTORY"
keys F3
wait_for "Filename/Ext:"
keys F3
wait_for "PROGRAM-ENDED"
echo "README captures: ok"
