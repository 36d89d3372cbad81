#!/usr/bin/env bash
# The checks of `make lint` that are not a build: the formatting and clang-tidy with the
# repository's settings, over the compile commands of the lint build in $1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/lint}
jobs=${2:-4}

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
clang-format --dry-run -Werror "${files[@]}"

# Every translation unit of the build; headers through the units that include them.
mapfile -t units < <(printf '%s\n' "${files[@]}" | grep '\.cpp$')
root=$(pwd)
printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 8 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    --header-filter="^${root}/(app|console|matrix|store|solver|numeric|platform|tests|bench)/"
