#!/usr/bin/env bash
# The checks of `make lint` over the lint build in $1 (configured with MERKO_LINT, Ninja): the
# formatting; every object of that build compiled for its diagnostics (warnings as errors,
# missing declarations, each header on its own); and clang-tidy with the repository's settings.
# The compiler and clang-tidy run side by side, $2 jobs each. What is printed is the findings
# and, last, one line that counts them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/lint}
jobs=${2:-4}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The build's file lists come from globs: a file added or removed since the last configure is
# seen only once Ninja has brought its own build file up to date.
ninja -C "$build" build.ninja >/dev/null

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
status=0
clang-format --dry-run -Werror "${files[@]}" 2>&1 | tee "$logs/format" || status=1

# The lint build's compile steps, for their diagnostics only (-fsyntax-only): no object, no
# dependency file and no link is made.
ninja -C "$build" -t commands all | grep -E ' -c ' |
  sed -E 's/ -MD//; s/ -MT [^ ]+//; s/ -MF [^ ]+//; s/ -o [^ ]+//' |
  (cd "$build" && xargs -P "$jobs" -d '\n' -n 1 sh -c) 2>&1 | tee "$logs/compiler" &
compiler=$!

# Every translation unit, headers through the units that include them. The tests come first: they
# take longest, and the shorter units fill in behind them. clang-tidy's count of the diagnostics
# it did not show ("N warnings generated."), one line for every unit, is no finding: each unit's
# output is taken whole and filtered before it joins the others, so that no two units' lines
# are cut into each other.
root=$(pwd)
units=$(printf '%s\n' "${files[@]}" | grep -c '\.cpp$')
tidy_unit='out=$(clang-tidy -p "$0" --quiet --warnings-as-errors="*" --header-filter="$1" "$2" 2>&1)
rc=$?
printf "%s\n" "$out" | grep -v -E "^[0-9]+ (warning|error)s?( and [0-9]+ (warning|error)s?)? generated\.$" | grep -v "^$"
exit $rc'
printf '%s\n' "${files[@]}" | grep '\.cpp$' | sort -t/ -k1,1r |
  xargs -P "$jobs" -n 1 bash -c "$tidy_unit" "$build" \
    "^${root}/(app|shell|console|matrix|store|solver|numeric|platform|tests|bench)/" \
    2>&1 | tee "$logs/tidy" || status=1
wait "$compiler" || status=1

count() { grep -c -E ':[0-9]+:[0-9]+: (fatal )?(error|warning): ' "$1" || true; }
format=$(count "$logs/format")
compiled=$(count "$logs/compiler")
tidy=$(count "$logs/tidy")
if [ "$status" -eq 0 ]; then
  echo "lint: clean: ${#files[@]} files formatted, every unit and header compiled, $units units through clang-tidy"
else
  echo "lint: FAILED: $format formatting, $compiled compiler and $tidy clang-tidy findings"
fi
exit "$status"
