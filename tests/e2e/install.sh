#!/usr/bin/env bash
# The installation: "cmake --install" into a scratch prefix gives programs
# that find libvivoraru.so through their RUNPATH (none lies beside them),
# print a sample file end to end with the installed sample configuration,
# and show their manual pages.
source "$(dirname "$0")/program_common.bash"

# DOVRIN_INSTALLED names an installation made elsewhere (the Debian
# package's /usr in CI) to check instead of a scratch one.
if [[ -n ${DOVRIN_INSTALLED:-} ]]; then
  prefix=$DOVRIN_INSTALLED
else
  prefix="$work/prefix"
  cmake --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }
fi
DOVRIN="$prefix/bin/dovrin"
[[ -x $DOVRIN && -x $prefix/bin/dovrin-config ]] || fail "programs not installed"
[[ ! -e $prefix/bin/libvivoraru.so && -f $prefix/lib/dovrin/libvivoraru.so ]] || fail "library not in lib/dovrin"
readelf -d "$DOVRIN" | grep -q 'RUNPATH.*\$ORIGIN/\.\./lib/dovrin' || fail "RUNPATH: $(readelf -d "$DOVRIN" | grep -i path)"
"$DOVRIN" --version | grep -q '^dovrin ' || fail "installed --version"

# Every sample of examples/ is installed, so the directory copied from there
# is the one "make run" shows, its control file included.
for sample in "$SOURCE_DIR"/examples/*; do
  cmp -s "$sample" "$prefix/share/dovrin/${sample##*/}" || fail "sample ${sample##*/} not installed"
done

# The installed sample configuration and text, printed from a directory of
# their own; the library is found although nothing but the two files is there.
cp "$prefix/share/dovrin/XELCFG.CFG" "$prefix/share/dovrin/LETTER.TXT" "$work/"
"$prefix/bin/dovrin-config" check "$work/XELCFG.CFG" >/dev/null || fail "installed dovrin-config check"
start XELCFG.CFG
type_text "LETTER.TXT"
keys Enter
wait_for "LETTER.TXT"
keys F3
wait_end
expect_output XELCFG.CFG LETTER.TXT

# The installed dovrin-print writes the same stream from the command line.
if [[ -x $BUILD_DIR/bin/dovrin-print ]]; then
  (cd "$work" && "$prefix/bin/dovrin-print" -q -c XELCFG.CFG -o print.prt LETTER.TXT) || fail "installed dovrin-print"
  cmp -s "$work/print.prt" "$work/DOVRIN.PRT" || fail "installed dovrin-print wrote another stream"
  MANWIDTH=80 man -l "$prefix/share/man/man1/dovrin-print.1.gz" 2>/dev/null | grep -q '^EXIT STATUS' \
    || fail "no manual page dovrin-print(1)"
fi

# The build with the handler linked in, when the tree has one.
if [[ -x $BUILD_DIR/bin/dovrin-dos ]]; then
  "$prefix/bin/dovrin-dos" --version | grep -q '^dovrin-dos ' || fail "installed dovrin-dos --version"
  [[ -f $prefix/share/man/man1/dovrin-dos.1 ]] || fail "no manual page dovrin-dos(1)"
fi

# The installed preview, when the tree builds one, renders that stream.
if [[ -x $BUILD_DIR/bin/dovrin-preview ]]; then
  "$prefix/bin/dovrin-preview" -o "$work/job.pdf" "$work/DOVRIN.PRT" 2>"$work/preview.err" \
    || fail "installed dovrin-preview: $(cat "$work/preview.err")"
  [[ $(head -c 5 "$work/job.pdf") == "%PDF-" ]] || fail "dovrin-preview wrote no PDF"
  [[ -f $prefix/share/man/man1/dovrin-preview.1.gz ]] || fail "no manual page dovrin-preview(1)"
  # The README's picture of a page is not in the manual page, nor the
  # sentence that introduces it.
  MANWIDTH=80 man -l "$prefix/share/man/man1/dovrin-preview.1.gz" 2>/dev/null | grep -q "The page below" \
    && fail "dovrin-preview(1) introduces a picture it does not show"
fi

# The manual pages: rendered from the installed files.
for page in dovrin dovrin-config; do
  [[ -f $prefix/share/man/man1/$page.1.gz ]] || fail "no manual page $page(1)"
done
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/dovrin.1.gz" 2>"$work/man.err")
for heading in NAME SYNOPSIS KEYS CONFIGURATION "PRINTER PORTS" ENVIRONMENT FILES "EXIT STATUS" TROUBLESHOOTING; do
  grep -q "^$heading" <<<"$text" || fail "dovrin(1) has no section $heading"
done
for phrase in XELPORT_ NO_COLOR ESCDELAY COMSPEC "Ctrl+Enter" "9/013"; do
  grep -qF -- "$phrase" <<<"$text" || fail "dovrin(1) does not mention $phrase"
done
MANWIDTH=80 man -l "$prefix/share/man/man1/dovrin-config.1.gz" 2>>"$work/man.err" | grep -q 'dovrin-config build' \
  || fail "dovrin-config(1)"
# The roff the pages are made of is sound: tbl and troff complain of nothing
# but a word too long for a narrow table cell.
if grep -v "can't break line" "$work/man.err" | grep -q .; then fail "manual pages: $(cat "$work/man.err")"; fi
echo "install: ok"
