#!/usr/bin/env bash
# "make install" and "make uninstall".
#   installation.sh install BUILD PREFIX
#   installation.sh uninstall BUILD
# install runs "cmake --install" and keeps in BUILD/installed.txt every file
# it installed ("file PATH") and every folder it had to make ("folder
# PATH"); uninstall removes those files, then those folders where they are
# empty, then the record. CMake's own install_manifest.txt is no record to
# rely on: "make package" installs into a staging folder and writes it anew.
# DESTDIR, when set, stands before every path, as for cmake --install;
# DOVRIN_INSTALL_RECORD names another record (the installation test's).
set -euo pipefail
action=${1:?install or uninstall}
build=${2:?build folder}
record=${DOVRIN_INSTALL_RECORD:-$build/installed.txt}

case $action in
install)
  prefix=${3:?prefix}
  root=${DESTDIR:-}$prefix
  # The folders there before: what is not among them, the install made.
  declare -A existed=()
  # The prefix and the folders above it that do not exist yet.
  above=()
  folder=$root
  while [[ -n $folder && ! -e $folder ]]; do
    above+=("$folder")
    folder=${folder%/*}
  done
  if [[ -d $root ]]; then
    while IFS= read -r -d '' folder; do existed[$folder]=1; done < <(find "$root" -type d -print0 2>/dev/null)
  fi
  rm -f "$build/install_manifest.txt"
  cmake --install "$build" --prefix "$prefix"
  declare -A folders=()
  : >"$record.new"
  # A second install over the first keeps the folders the first one made.
  if [[ -f $record ]]; then grep '^folder ' "$record" >>"$record.new" || true; fi
  for folder in "${above[@]}"; do
    [[ -d $folder ]] && printf 'folder %s\n' "$folder" >>"$record.new"
  done
  # The manifest's last line has no line end.
  while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    printf 'file %s\n' "$file" >>"$record.new"
    folder=${file%/*}
    while [[ ($folder == "$root"/* || $folder == "$root") && -z ${existed[$folder]:-} &&
      -z ${folders[$folder]:-} ]]; do
      folders[$folder]=1
      printf 'folder %s\n' "$folder" >>"$record.new"
      folder=${folder%/*}
    done
  done <"$build/install_manifest.txt"
  sort -u "$record.new" >"$record"
  rm -f "$record.new"
  ;;
uninstall)
  [[ -f $record ]] || { echo "make uninstall: $record does not exist: nothing was installed from $build" >&2; exit 1; }
  while IFS= read -r file; do
    if [[ -e $file || -L $file ]]; then rm -f -- "$file" && echo "-- Removed: $file"; fi
  done < <(sed -n 's/^file //p' "$record")
  # The deepest folders first, each only when nothing else is left in it.
  while IFS= read -r folder; do
    if [[ -d $folder ]] && rmdir -- "$folder" 2>/dev/null; then echo "-- Removed: $folder/"; fi
  done < <(sed -n 's/^folder //p' "$record" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
  rm -f -- "$record"
  ;;
*)
  echo "installation.sh: install or uninstall, not \"$action\"" >&2
  exit 2
  ;;
esac
