#!/usr/bin/env bash
# The installation: "make install" into a scratch prefix gives programs
# that find libvivoraru.so through their RUNPATH (none lies beside them),
# print a sample file end to end with the installed sample configuration,
# and show their manual pages; "make uninstall" takes all of it away again.
source "$(dirname "$0")/program_common.bash"

# DOVRIN_INSTALLED names an installation made elsewhere (the Debian
# package's /usr in CI) to check instead of a scratch one.
if [[ -n ${DOVRIN_INSTALLED:-} ]]; then
  prefix=$DOVRIN_INSTALLED
else
  prefix="$work/opt/dovrin"
  # What "make install" runs, with a record of its own (the build's record
  # belongs to the developer's installation).
  export DOVRIN_INSTALL_RECORD="$work/installed.txt"
  bash "$SOURCE_DIR/cmake/installation.sh" install "$BUILD_DIR" "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "install"; }
fi
DOVRIN="$prefix/bin/dovrin"
[[ -x $DOVRIN && -x $prefix/bin/dovrin-config ]] || fail "programs not installed"
# The library in a folder of its own, lib/dovrin or lib/<architecture>/dovrin,
# which the RUNPATH names and no other library shares.
runpath=$(readelf -d "$DOVRIN" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
[[ $runpath =~ ^\$ORIGIN/\.\./(lib(/[a-z0-9_]+-[a-z0-9_]+-[a-z0-9_]+)?/dovrin)$ ]] || fail "RUNPATH: $runpath"
library_dir=$prefix/${BASH_REMATCH[1]}
[[ ! -e $prefix/bin/libvivoraru.so && -f $library_dir/libvivoraru.so ]] || fail "library not in $library_dir"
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
fi

# The installed preview, when the tree builds one, renders that stream.
if [[ -x $BUILD_DIR/bin/dovrin-preview ]]; then
  "$prefix/bin/dovrin-preview" -o "$work/job.pdf" "$work/DOVRIN.PRT" 2>"$work/preview.err" \
    || fail "installed dovrin-preview: $(cat "$work/preview.err")"
  [[ $(head -c 5 "$work/job.pdf") == "%PDF-" ]] || fail "dovrin-preview wrote no PDF"
  # The README's picture of a page is not in the manual page, nor the
  # sentence that introduces it.
  MANWIDTH=80 man -l "$prefix/share/man/man1/dovrin-preview.1.gz" 2>/dev/null | grep -q "The page below" \
    && fail "dovrin-preview(1) introduces a picture it does not show"
fi

# The command-line convention, the same for every installed command: the
# command, its arguments (STREAM is the stream printed above, OUT a scratch
# name), the exit status, and a word the message or answer must hold.
# Usage errors end with 2 and name the bad word; both forms of an option's
# value are taken; dovrin ignores what is no --help or --version (and then,
# with no terminal, cannot start).
conventions=(
  "dovrin|--help|0|Usage: dovrin "
  "dovrin|--version|0|dovrin 1."
  "dovrin|--bogus|1|needs a terminal"
  "dovrin|-- --help|1|needs a terminal"
  "dovrin-dos|--help|0|Usage: dovrin-dos "
  "dovrin-dos|--version|0|dovrin-dos 1."
  "dovrin-config|--help|0|Usage: dovrin-config "
  "dovrin-config|--version|0|dovrin-config 1."
  "dovrin-config|--bogus|2|unknown option --bogus"
  "dovrin-config|bogus FILE|2|unknown command \"bogus\""
  "dovrin-config|check|2|check needs a FILE"
  "dovrin-config|build -o|2|option -o needs a value"
  "dovrin-config|check --help=x|2|option --help takes no value"
  "dovrin-config|show -o OUT FILE|2|-o belongs to build"
  "dovrin-config|build --output=OUT TEXT|0|"
  "dovrin-config|build --output OUT TEXT|0|"
  "dovrin-config|build -oOUT TEXT|0|"
  "dovrin-preview|--help|0|Usage: dovrin-preview "
  "dovrin-preview|--version|0|dovrin-preview 1."
  "dovrin-preview|--bogus STREAM|2|unknown option --bogus"
  "dovrin-preview|--dpi=5 -o OUT.png STREAM|2|--dpi takes a number from 10 to 1200, not \"5\""
  "dovrin-preview|STREAM STREAM|2|one stream at a time"
  "dovrin-preview|--dpi=20 -o OUT%d.png STREAM|0|"
  "dovrin-preview|--dpi 20 --paper=a4 --output OUT%d.png STREAM|0|"
  "dovrin-preview|-oOUT.pdf -- STREAM|0|"
  "dovrin-print|--help|0|Usage: dovrin-print "
  "dovrin-print|--version|0|dovrin-print 1."
  "dovrin-print|--bogus FILE|2|unknown option --bogus"
)
"$prefix/bin/dovrin-config" show "$work/XELCFG.CFG" >"$work/conventions.txt"
for row in "${conventions[@]}"; do
  IFS='|' read -r command arguments expected word <<<"$row"
  [[ -x $prefix/bin/$command ]] || continue
  rm -f "$work"/conv-out*
  words=()
  for argument in $arguments; do
    argument=${argument//STREAM/$work/DOVRIN.PRT}
    argument=${argument//OUT/$work/conv-out}
    argument=${argument//TEXT/$work/conventions.txt}
    words+=("${argument//FILE/$work/XELCFG.CFG}")
  done
  set +e
  # Away from any terminal (setsid), so dovrin cannot start its screens.
  setsid -w "$prefix/bin/$command" "${words[@]}" </dev/null >"$work/conv.out" 2>"$work/conv.err"
  code=$?
  set -e
  [[ $code == "$expected" ]] || fail "$command $arguments ended with $code, not $expected: $(head -3 "$work/conv.err")"
  if [[ $expected == 0 ]]; then
    [[ -s $work/conv.err && $command != dovrin-preview ]] && fail "$command $arguments wrote to standard error: $(cat "$work/conv.err")"
    [[ -z $word ]] || grep -qF -- "$word" "$work/conv.out" ||
      fail "$command $arguments: no \"$word\" in $(head -3 "$work/conv.out")"
    # What it was asked to write is there.
    if [[ $arguments == *OUT* ]]; then
      compgen -G "$work/conv-out*" >/dev/null || fail "$command $arguments wrote no output"
    fi
  else
    [[ -s $work/conv.out ]] && fail "$command $arguments wrote to standard output"
    grep -qF -- "$word" "$work/conv.err" || fail "$command $arguments: no \"$word\" in $(cat "$work/conv.err")"
  fi
  if [[ $expected == 2 ]]; then
    grep -q "^Usage: $command " "$work/conv.err" || fail "$command $arguments: no usage line with the error"
    grep -q "^$command: " "$work/conv.err" || fail "$command $arguments: the message does not name the command"
  fi
done
# An answer that cannot be written is a failure, said on standard error.
if [[ -w /dev/full ]]; then
  for command in dovrin dovrin-dos dovrin-config dovrin-preview dovrin-print; do
    [[ -x $prefix/bin/$command ]] || continue
    for option in --help --version; do
      set +e
      "$prefix/bin/$command" "$option" >/dev/full 2>"$work/conv.err"
      code=$?
      set -e
      [[ $code != 0 ]] || fail "$command $option >/dev/full ended with 0"
      grep -q "^$command: cannot write to standard output: No space left on device" "$work/conv.err" ||
        fail "$command $option >/dev/full: $(cat "$work/conv.err")"
    done
  done
fi

# Every manual page of man/ whose program is installed: installed itself,
# with the sections every page has, within 80 columns, silent under both
# man's and mandoc's checks, and speaking of the installed command only.
man_dir=$prefix/share/man/man1
command -v mandoc >/dev/null || fail "mandoc is needed to check the manual pages (apt-get install mandoc)"
pages=0
for source in "$SOURCE_DIR"/man/dovrin*.1.md; do
  page=${source##*/}
  page=${page%.1.md}
  [[ -x $prefix/bin/$page ]] || continue
  pages=$((pages + 1))
  file=$man_dir/$page.1.gz
  [[ -f $file ]] || fail "no manual page $page(1)"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>"$work/man.err") || fail "man $page(1)"
  [[ -s $work/man.err ]] && fail "man --warnings on $page(1): $(cat "$work/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" <<<"$text" || fail "$page(1) has no section $heading"
  done
  wide=$(python3 -c 'import sys
for n, line in enumerate(sys.stdin, 1):
    if len(line.rstrip("\n")) > 80: print("line %d: %d columns" % (n, len(line.rstrip("\n"))))' <<<"$text")
  [[ -z $wide ]] || fail "$page(1) is wider than 80 columns: $(head -3 <<<"$wide")"
  lint=$(zcat "$file" | mandoc -Tlint 2>&1 || true)
  [[ -z $lint ]] || fail "mandoc -Tlint on $page(1): $lint"
  grep -nE 'make (run|test|install|package|bench|fuzz|soak)|build/|examples/' <<<"$text" >"$work/tree.txt" &&
    fail "$page(1) speaks of the source tree: $(head -3 "$work/tree.txt")"
done
((pages >= 3)) || fail "only $pages manual pages checked"
# dovrin-dos has dovrin's page, as a link to it.
if [[ -x $prefix/bin/dovrin-dos ]]; then
  [[ $(readlink "$man_dir/dovrin-dos.1.gz") == dovrin.1.gz ]] || fail "dovrin-dos(1) is no link to dovrin(1)"
fi
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$man_dir/dovrin.1.gz")
for heading in KEYS CONFIGURATION "PRINTER PORTS" ENVIRONMENT FILES TROUBLESHOOTING; do
  grep -qx "$heading" <<<"$text" || fail "dovrin(1) has no section $heading"
done
for phrase in XELPORT_ NO_COLOR ESCDELAY COMSPEC "Ctrl+Enter" "9/013"; do
  grep -qF -- "$phrase" <<<"$text" || fail "dovrin(1) does not mention $phrase"
done
MANWIDTH=80 man -l "$man_dir/dovrin-config.1.gz" 2>/dev/null | grep -q 'dovrin-config build' || fail "dovrin-config(1)"
# Installed under another prefix, man finds the pages through MANPATH as
# the README says.
if [[ -z ${DOVRIN_INSTALLED:-} ]]; then
  found=$(MANPATH="$prefix/share/man:" man -w dovrin-config 2>/dev/null) || true
  [[ $found == "$man_dir/dovrin-config.1.gz" ]] || fail "MANPATH=$prefix/share/man: man -w dovrin-config gives \"$found\""
  found=$(PATH="$prefix/bin:$PATH" man -w dovrin-config 2>/dev/null) || true
  [[ $found == "$man_dir/dovrin-config.1.gz" ]] || fail "with $prefix/bin on the PATH, man -w dovrin-config gives \"$found\""
fi
# Uninstalled, nothing of the installation is left, also after an install
# elsewhere (as "make package" makes in its staging folder) wrote CMake's
# manifest anew.
if [[ -z ${DOVRIN_INSTALLED:-} ]]; then
  cmake --install "$BUILD_DIR" --prefix "$work/staging" >/dev/null || fail "install into a staging folder"
  bash "$SOURCE_DIR/cmake/installation.sh" uninstall "$BUILD_DIR" >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log" >&2; fail "uninstall"; }
  [[ ! -e $work/opt ]] || fail "uninstall left: $(find "$work/opt" | head -5)"
  [[ -x $work/staging/bin/dovrin-config ]] || fail "uninstall took files of another installation"
  [[ ! -e $DOVRIN_INSTALL_RECORD ]] || fail "uninstall left its record"
fi
echo "install: ok"
