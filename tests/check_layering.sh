#!/usr/bin/env bash
# Every folder under src/ includes only folders beneath it (and itself).
# The order, lowest first; a companion program's folder may use any of the
# lower ones but never app/, and nothing includes a companion's folder.
set -u
src=${1:?usage: check_layering.sh SRC_DIR}
order=(platform screenio run settings print batch screens app)
rank() {
  local i
  for i in "${!order[@]}"; do [[ ${order[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  mine=$(rank "$folder")
  while IFS= read -r line; do
    included=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
    [[ $included == */* ]] || continue
    target=${included%%/*}
    [[ $target == "$folder" ]] && continue
    theirs=$(rank "$target")
    if ((mine >= 0)); then
      # A subsystem folder: only folders beneath it.
      ((theirs >= 0 && theirs < mine)) && continue
    else
      # A companion program: the subsystem folders below program control.
      ((theirs >= 0 && theirs < $(rank app))) && continue
    fi
    echo "$rel includes $included (a folder that is not beneath $folder)"
    status=1
  done < <(grep -E '^#include "[^"]+/' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)
((status == 0)) && echo "include layering: every folder includes only folders beneath it"
exit $status
