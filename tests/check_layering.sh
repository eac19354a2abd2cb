#!/usr/bin/env bash
# Every folder under src/ includes only folders beneath it (and itself), and
# the unit tests of a folder include and link only that folder and the ones
# beneath it. "Beneath" is the graph below, not a line: the run's shared
# records need nothing of the screen handler, and the print engine nothing
# of the screens. A companion program's folder may use any subsystem folder
# but app/, and nothing includes a companion's folder.
#   check_layering.sh SRC_DIR [TESTS_DIR]
set -u
src=${1:?usage: check_layering.sh SRC_DIR [TESTS_DIR]}
tests=${2:-}
declare -A beneath=(
  [platform]=""
  [screenio]="platform"
  [run]="platform"
  [settings]="platform run"
  [print]="platform run"
  [batch]="platform run settings print"
  [screens]="platform screenio run settings print batch"
  [app]="platform screenio run settings print batch screens"
)
# The library each subsystem folder is built into.
declare -A folderOf=(
  [dovrin_platform]=platform [dovrin_dos_services]=platform [vivoraru_static]=screenio [dovrin_settings]=settings
  [dovrin_print]=print [dovrin_batch]=batch [dovrin_screens]=screens [dovrin_app]=app
)
allowed() {   # allowed FOLDER TARGET: whether FOLDER may use TARGET
  local folder=$1 target=$2 t
  [[ $target == "$folder" ]] && return 0
  if [[ -v beneath[$folder] ]]; then
    for t in ${beneath[$folder]}; do [[ $t == "$target" ]] && return 0; done
    return 1
  fi
  # A companion program: any subsystem folder but program control.
  [[ -v beneath[$target] && $target != app ]]
}
status=0
check_includes() {   # check_includes ROOT LABEL
  local root=$1 label=$2 file rel folder line included target
  while IFS= read -r -d '' file; do
    rel=${file#"$root"/}
    folder=${rel%%/*}
    [[ $label == tests/unit && $folder == support ]] && folder=platform   # helpers of every folder
    while IFS= read -r line; do
      included=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
      [[ $included == */* && $included != ../* ]] || continue
      target=${included%%/*}
      allowed "$folder" "$target" && continue
      echo "$label/$rel includes $included (a folder that is not beneath $folder)"
      status=1
    done < <(grep -E '^#include "[^"]+/' "$file")
  done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)
}
check_includes "$src" src
if [[ -n $tests ]]; then
  check_includes "$tests/unit" tests/unit
  # set(UNIT_LIBS_<folder> lib...): every library of a folder beneath it.
  while read -r folder libs; do
    for lib in $libs; do
      [[ -v folderOf[$lib] ]] || continue
      allowed "$folder" "${folderOf[$lib]}" && continue
      echo "the unit tests of $folder link $lib (${folderOf[$lib]} is not beneath $folder)"
      status=1
    done
  done < <(sed -nE 's/^set\(UNIT_LIBS_([a-z_]+) ([^)]*)\).*/\1 \2/p' "$tests/CMakeLists.txt")
fi
((status == 0)) && echo "include layering: every folder, and its unit tests, uses only folders beneath it"
exit $status
