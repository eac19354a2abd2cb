#!/usr/bin/env bash
# The program's binding of libvivoraru.so: works beside the real library;
# a clear message and a nonzero exit without it or with an entry point
# missing.
set -euo pipefail
: "${BUILD_DIR:?}"
probe="$BUILD_DIR/bin/binding_probe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$probe") || fail "binding beside the real library failed"
[[ $out == "bound libvivoraru.so" ]] || fail "unexpected output: $out"

# No library beside the program.
cp "$probe" "$work/binding_probe"
if "$work/binding_probe" >"$work/out" 2>"$work/err"; then fail "bound without a library"; fi
grep -q "cannot load the library $work/libvivoraru.so" "$work/err" || fail "message: $(cat "$work/err")"
[[ $(wc -l <"$work/err") -ge 1 ]] || fail "nothing on stderr"

# The program itself, on a terminal, says so once, with its own prefix.
cp "$BUILD_DIR/bin/dovrin" "$work/dovrin"
socket="dovrin-binding-$$-$RANDOM"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "cd '$work' && ./dovrin 2>dovrin.err; echo \$? >dovrin.rc"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
for ((i = 0; i < 100; i++)); do [[ -s $work/dovrin.rc ]] && break; sleep 0.1; done
[[ $(cat "$work/dovrin.rc") == 1 ]] || fail "dovrin without its library: exit code $(cat "$work/dovrin.rc")"
grep -q "^dovrin: cannot start: cannot load the library $work/libvivoraru.so" "$work/dovrin.err" ||
  fail "dovrin's message: $(cat "$work/dovrin.err")"

# A stand-in library that lacks DOS_FIND_NEXT.
cat >"$work/standin.c" <<'C'
#include <stdint.h>
int16_t WSIO(void* a, void* b, void* c, void* d, void* e) { (void)a; (void)b; (void)c; (void)d; (void)e; return 0; }
int16_t BITOP(void* a, void* b, void* c, void* d, void* e) { (void)a; (void)b; (void)c; (void)d; (void)e; return 0; }
int16_t DOSFF(void* a, void* b) { (void)a; (void)b; return 18; }
int16_t DOS_FIND_FIRST(void* a, void* b) { (void)a; (void)b; return 18; }
int16_t DOS_GET_ENV_STRING(void* a, void* b) { (void)a; (void)b; return 1; }
C
cc -shared -fPIC -o "$work/libvivoraru.so" "$work/standin.c"
if "$work/binding_probe" >"$work/out" 2>"$work/err"; then fail "bound with an entry point missing"; fi
grep -q "the library $work/libvivoraru.so has no entry point DOS_FIND_NEXT" "$work/err" \
  || fail "message: $(cat "$work/err")"

# A file of that name that is no library.
echo "not a library" >"$work/libvivoraru.so"
if "$work/binding_probe" >"$work/out" 2>"$work/err"; then fail "bound a text file"; fi
grep -q "cannot load the library" "$work/err" || fail "message: $(cat "$work/err")"
echo "library binding: ok"
