#!/usr/bin/env bash
# Runs every libFuzzer target of a MERKO_FUZZ build for a bounded time each.
#   tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Each target starts from its seed corpus in tests/fuzz/corpus/<name> (read only) and keeps what it
# finds new in BUILD_DIR/fuzz-corpus/<name>; a crashing input is written to
# BUILD_DIR/fuzz-findings/<name>-crash-*. Ends with status 1 when any target failed.
set -uo pipefail

build=${1:?build directory}
seconds=${2:-60}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$here"/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

mkdir -p "$build/fuzz-findings"
failed=()
for name in "${targets[@]}"; do
  binary="$build/tests/fuzz/fuzz_$name"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is missing" >&2
    failed+=("$name")
    continue
  fi
  scratch="$build/fuzz-corpus/$name"
  mkdir -p "$scratch"
  # The text reader holds one line at most: inputs of several megabytes must stay within a
  # quarter of a gigabyte, or the run fails.
  extra=()
  if [ "$name" = task_text ]; then
    extra=(-rss_limit_mb=256 -max_len=4194304)
  fi
  echo "== fuzz_$name for ${seconds} s"
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
      -timeout=10 -artifact_prefix="$build/fuzz-findings/$name-" "$scratch" "$here/corpus/$name" \
      2>"$build/fuzz-findings/$name.log"; then
    failed+=("$name")
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)|cov: ' \
    "$build/fuzz-findings/$name.log" | tail -4
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}; the inputs and logs are in $build/fuzz-findings" >&2
  exit 1
fi
echo "fuzz: no failures"
