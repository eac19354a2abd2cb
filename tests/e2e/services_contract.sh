#!/usr/bin/env bash
# libvivoraru.so exports the five platform services under their plain names,
# and a C program that knows only their contract gets the promised results.
set -euo pipefail
: "${BUILD_DIR:?}"
lib="$BUILD_DIR/bin/libvivoraru.so"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbols=$(nm -D --defined-only "$lib")
for name in BITOP DOS_FIND_FIRST DOSFF DOS_FIND_NEXT DOS_GET_ENV_STRING; do
  if ! grep -Eq "^[0-9a-f]+ T ${name}\$" <<<"$symbols"; then
    echo "FAIL: $name is not exported unmangled from $lib" >&2
    exit 1
  fi
done

"$BUILD_DIR/bin/services_probe" "$work"
