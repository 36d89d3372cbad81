#!/usr/bin/env bash
# Line, region and branch coverage that each fuzz target's inputs reach in the code it is aimed at:
# builds the replay drivers with clang's source-based coverage in BUILD_DIR/cov and runs every
# target over its seed corpus and what `make fuzz` found (BUILD_DIR/fuzz-corpus/<name>).
#   tests/fuzz/coverage.sh [BUILD_DIR]      (default build/fuzz)
set -euo pipefail

build=${1:-build/fuzz}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
cov="$build/cov"

declare -A aimed=(
  [parse_real]="numeric/parse_real.cpp numeric/format_real.cpp numeric/real6.cpp"
  [parse_integer]="console/parse_integer.cpp"
  [screen]="console/screen.cpp"
  [key_decoder]="console/key_decoder.cpp platform/ncurses_byte_source.cpp"
  [store]="store/load_task.cpp store/delete_task.cpp store/record_file.cpp store/task_record.cpp"
  [solver]="solver/eliminate.cpp solver/classify.cpp solver/back_substitute.cpp solver/report.cpp"
  [task_text]="store/task_text.cpp"
)
# Functions aimed at in files the target reaches only in part.
declare -A functions=(
  [parse_real]="console/edit_number.cpp:CleanNumberText"
  [key_decoder]="console/cp437.cpp:UnicodeToCp437"
)

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DMERKO_TESTS=ON -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
for name in "${!aimed[@]}"; do targets+=("fuzz_$name"); done
cmake --build "$cov" --target "${targets[@]}" >/dev/null

printf '%-44s %8s %8s %8s\n' "file" "lines" "regions" "branches"
for name in parse_real parse_integer screen key_decoder store solver task_text; do
  binary="$cov/tests/fuzz/fuzz_$name"
  inputs=("$here/corpus/$name")
  [ -d "$build/fuzz-corpus/$name" ] && inputs+=("$build/fuzz-corpus/$name")
  rm -rf "$cov/profiles/$name" && mkdir -p "$cov/profiles/$name"
  # All inputs in one run; when one of them breaks a property, one process per input, so that it
  # ends only its own run.
  if ! (LLVM_PROFILE_FILE="$cov/profiles/$name/all.profraw" "$binary" "${inputs[@]}" || exit 1) \
      >/dev/null 2>&1; then
    rm -f "$cov/profiles/$name"/*.profraw
    find "${inputs[@]}" -type f -print0 | while IFS= read -r -d '' input; do
      (LLVM_PROFILE_FILE="$cov/profiles/$name/%p.profraw" "$binary" "$input" || :) >/dev/null 2>&1
    done
  fi
  llvm-profdata-14 merge -o "$cov/profiles/$name.profdata" "$cov/profiles/$name"/*.profraw
  echo "== $name"
  report=(llvm-cov-14 report "$binary" -instr-profile="$cov/profiles/$name.profdata")
  for file in ${aimed[$name]}; do
    "${report[@]}" "$source_dir/$file" 2>/dev/null |
      awk -v f="$file" '$1 ~ /\.cpp$/ { printf "%-44s %8s %8s %8s\n", f, $10, $4, $13 }'
  done
  for entry in ${functions[$name]:-}; do
    file=${entry%%:*}
    function=${entry#*:}
    "${report[@]}" -show-functions "$source_dir/$file" 2>/dev/null |
      awk -v f="$file ($function)" -v fn="$function" \
        '$1 ~ fn { printf "%-44s %8s %8s %8s\n", f, $7, $4, $10 }'
  done
done
