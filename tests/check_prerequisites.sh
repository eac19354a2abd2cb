#!/usr/bin/env bash
# The README's one Debian command installs every package CI installs, and
# no other: a package added to .ci/run for a test is a prerequisite of
# "make test" on a new machine too.
set -euo pipefail
root=${1:?usage: check_prerequisites.sh SOURCE_DIR}
ci=$(sed -n '/^declare -A packages=(/,/^)/p' "$root/.ci/run" | grep -o '\[[^]]*\]' | tr -d '[]' | sort -u)
readme=$(sed -n '/^    sudo apt-get install /,/^$/p' "$root/README.md" | tr -d '\\' | tr ' ' '\n' |
  grep -v -e '^$' -e '^sudo$' -e '^apt-get$' -e '^install$' | sort -u)
[[ -n $ci && -n $readme ]] || { echo "FAIL: no package list found in .ci/run or README.md" >&2; exit 1; }
if [[ $ci != "$readme" ]]; then
  echo "FAIL: the README's apt-get command and .ci/run install different packages:" >&2
  diff <(echo "$ci") <(echo "$readme") | sed -n 's/^< /  only in .ci\/run: /p; s/^> /  only in README.md: /p' >&2
  exit 1
fi
echo "prerequisites: ok"
