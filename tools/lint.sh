#!/usr/bin/env bash
# The checks of `make lint` over the lint build in $1 (configured with MERKO_LINT, Ninja): the
# formatting; every object of that build compiled for its diagnostics (warnings as errors,
# missing declarations, each header on its own); and clang-tidy with the repository's settings.
# The compiler and clang-tidy run side by side, $2 jobs each.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/lint}
jobs=${2:-4}

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
clang-format --dry-run -Werror "${files[@]}"

# The lint build's compile steps, for their diagnostics only (-fsyntax-only): no object, no
# dependency file and no link is made.
ninja -C "$build" -t commands all | grep -E ' -c ' |
  sed -E 's/ -MD//; s/ -MT [^ ]+//; s/ -MF [^ ]+//; s/ -o [^ ]+//' |
  (cd "$build" && xargs -P "$jobs" -d '\n' -n 1 sh -c) &
compiler=$!

# Every translation unit, headers through the units that include them. The tests come first: they
# take longest, and the shorter units fill in behind them.
root=$(pwd)
status=0
printf '%s\n' "${files[@]}" | grep '\.cpp$' | sort -t/ -k1,1r |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    --header-filter="^${root}/(app|console|matrix|store|solver|numeric|platform|tests|bench)/" ||
  status=1
wait "$compiler" || status=1
exit "$status"
