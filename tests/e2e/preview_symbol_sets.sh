#!/usr/bin/env bash
# UTF-8 text printed by dovrin in each of the printer's symbol sets, then
# rendered by dovrin-preview: the PDF's text holds the letters the file
# holds, whichever set the detail font selects. One file a set, printed
# from DOVRIN.CTL, each with its own detail font.
source "$(dirname "$0")/program_common.bash"

PREVIEW="$BUILD_DIR/bin/dovrin-preview"
[[ -x $PREVIEW ]] || fail "$PREVIEW is not built"

# Set, then a line of letters it has (UTF-8 in this file).
sets=(
  "8U|Grüße, café, niño, £5"
  "10U|Grüße, café, ½ £"
  "11U|Smørbrød på Ærø"
  "12U|Señor Ðóra © ±"
  "0N|Ça coûte ¼ © ÿ"
  "9N|€ œuvre Šž Ÿ"
  "19U|€ “quoted” – Œ"
  "0U|plain {ASCII} |~|"
  "1U|Legal ® § ¶ ™"
  "0D|Blåbær Øl Æ"
)
fonts=()
records=""
for i in "${!sets[@]}"; do
  n=$((i + 1))
  set=${sets[$i]%%|*}
  line=${sets[$i]#*|}
  fonts+=("font$n.selection=\\($set\\(s0p10.00h12.0v0s0b3T")
  printf '%s\n' "$line" >"$work/set$n.txt"
  records+=$(printf 'set%d.txt DF=%02d\n' "$n" "$n")$'\n'
done
printf '%sEND\n' "$records" >"$work/DOVRIN.CTL"
config SETS.CFG columns=1 duplex=N printHeading=N headingFont=01 detailFont=01 "${fonts[@]}"
start SETS.CFG
type_text "CTL"
keys Enter
wait_end
"$PREVIEW" "$work/DOVRIN.PRT" 2>"$work/preview.err" || fail "dovrin-preview failed: $(cat "$work/preview.err")"
[[ ! -s $work/preview.err ]] || fail "dovrin-preview skipped something: $(cat "$work/preview.err")"
for i in "${!sets[@]}"; do
  n=$((i + 1))
  line=${sets[$i]#*|}
  got=$(pdftotext -f "$n" -l "$n" "$work/DOVRIN.pdf" - | tr -d '\f' | sed '/^$/d' | head -1)
  [[ $got == "$line" ]] || fail "set ${sets[$i]%%|*}: page $n shows \"$got\", the file holds \"$line\""
done
echo "preview symbol sets: ok"
