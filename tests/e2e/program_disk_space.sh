#!/usr/bin/env bash
# A long print to a disk file on a small file system of its own, for each
# kind whose tools are here (ext4, XFS, btrfs): once the run has ended the
# file holds the whole stream, and the file system has no more space taken
# than the file itself, whatever was set aside ahead of the writes while
# it printed. Needs root and loop devices; skips itself without them.
source "$(dirname "$0")/program_common.bash"

skip() {
  echo "program disk space: skipped ($1)"
  exit 0
}
[[ $(id -u) == 0 ]] || skip "not root"
command -v losetup >/dev/null || skip "no losetup"

mounted=""
finish() {
  if [[ -n $mounted ]]; then umount "$mounted" 2>/dev/null || umount -l "$mounted" 2>/dev/null || true; fi
  cleanup
}
trap finish EXIT

# Bytes the file system at $1 has in use.
used_bytes() {
  sync
  local blocks free size
  read -r blocks free size < <(stat -f -c '%b %f %S' "$1")
  echo $(((blocks - free) * size))
}

# About 12.8 MB of stream: its end falls well inside a step of what is set
# aside ahead.
awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "line %07d of a file much longer than any buffer on the way\n", i }' \
  >"$work/big.txt"
config DISK.CFG columns=1 blankFileName=N diskFileName=m/OUT.PRT
mkdir "$work/m"

tried=0
for kind in ext4:64M xfs:300M btrfs:128M; do
  fs=${kind%%:*}
  command -v "mkfs.$fs" >/dev/null || continue
  rm -f "$work/rc" "$work/stty.after" "$work/$fs.img"
  tmx kill-server >/dev/null 2>&1 || true
  truncate -s "${kind#*:}" "$work/$fs.img"
  "mkfs.$fs" -q "$work/$fs.img" >/dev/null 2>&1 || fail "mkfs.$fs failed"
  if ! mount -o loop "$work/$fs.img" "$work/m" 2>/dev/null; then
    echo "program disk space: $fs not mounted (no loop device or no $fs here)"
    continue
  fi
  mounted="$work/m"
  tried=$((tried + 1))
  before=$(used_bytes "$work/m")
  start DISK.CFG
  type_text "big.txt"
  keys Enter
  wait_for "big.txt            "
  keys F3
  wait_end
  after=$(used_bytes "$work/m")
  out="$work/m/OUT.PRT"
  if [[ ! -f $work/expected.prt ]]; then
    (cd "$work" && python3 "$STREAM" expect "$work/DISK.CFG" "$(cat "$work/date.before")" big.txt) >"$work/expected.prt"
  fi
  if ! cmp -s "$work/expected.prt" "$out"; then
    cp "$out" "$work/DOVRIN.PRT"
    expect_output DISK.CFG big.txt
  fi
  size=$(stat -c %s "$out")
  held=$((after - before - size))
  ((held < 1048576)) || fail "$fs: $held bytes taken past the file's end of $size bytes"
  umount "$work/m"
  mounted=""
  rm -f "$work/$fs.img"
done
((tried > 0)) || skip "no file system could be made and mounted"
echo "program disk space: ok ($tried file systems)"
