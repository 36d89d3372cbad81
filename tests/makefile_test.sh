#!/usr/bin/env bash
# The top-level Makefile, tried in a copy of the tree that has no build directory yet.
#   makefile_test.sh CASE SOURCE_DIR
# Where make would really build, cmake and the dependency step are stand-ins that write what
# they were asked into a log, and the "binary" they build only says where it was started.
set -euo pipefail
case_name=$1
source_dir=$2

# The make that runs this test (make test) must not hand its flags or job server down.
unset MAKEFLAGS MFLAGS MAKELEVEL
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp "$source_dir/Makefile" "$tree/"
touch "$tree/CMakeLists.txt"
mkdir -p "$tree/tools" "$tree/bin"
export LOG="$tree/log"
: >"$LOG"

# The dependency step takes a moment, as apt-get would, so that a build started beside it under
# make -j would log first.
cat >"$tree/tools/install-deps.sh" <<'EOF'
#!/bin/sh
sleep 0.3
echo "deps $*" >>"$LOG"
EOF
cat >"$tree/bin/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$LOG"
while [ $# -gt 0 ]; do
  case "$1" in
    -B) mkdir -p "$2" ;;
    --build)
      mkdir -p "$2"
      printf '#!/bin/sh\necho "merko started in $PWD"\necho task >MERKO.DAT\n' >"$2/merko"
      chmod +x "$2/merko"
      ;;
  esac
  shift
done
EOF
chmod +x "$tree/tools/install-deps.sh" "$tree/bin/cmake"
cd "$tree"

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# The line number of the first line of $2 that holds the fixed text $1, or nothing.
first_line_with() { grep -n -m1 -F -- "$1" <<<"$2" | cut -d: -f1 || true; }

# The real dependency step in place of the stand-in, with stubs in stubs/ for it to meet: no
# package is installed, the user is root, and apt-get only writes what it was asked into apt.
real_dependency_step_as_root_with_nothing_installed() {
  cp "$source_dir/tools/install-deps.sh" tools/install-deps.sh
  mkdir -p stubs
  printf '#!/bin/sh\nexit 1\n' >stubs/dpkg-query
  printf '#!/bin/sh\necho 0\n' >stubs/id
  printf '#!/bin/sh\necho "$*" >>"%s"\n' "$tree/apt" >stubs/apt-get
  chmod +x stubs/*
}

case "$case_name" in
  DryRunShowsDependencyStep)
    # On a fresh tree, every target that builds would first run the dependency step.
    for target in all run install test lint layers fuzz bench picture; do
      commands=$(make --no-print-directory -n "$target")
      deps=$(first_line_with "./tools/install-deps.sh" "$commands")
      cmake=$(first_line_with "cmake " "$commands")
      [ -n "$deps" ] || fail "make -n $target shows no dependency step:"$'\n'"$commands"
      [ -n "$cmake" ] && [ "$deps" -lt "$cmake" ] ||
        fail "make -n $target does not run the dependency step before cmake:"$'\n'"$commands"
    done
    # The package's build has no cmake line of its own: its script comes after the step.
    commands=$(make --no-print-directory -n deb)
    deps=$(first_line_with "./tools/install-deps.sh deb" "$commands")
    script=$(first_line_with "./tools/make-deb.sh build/deb" "$commands")
    [ -n "$deps" ] && [ -n "$script" ] && [ "$deps" -lt "$script" ] ||
      fail "make -n deb does not run the dependency step of its set first:"$'\n'"$commands"
    [ ! -e build ] || fail "make -n made a build directory"
    ;;

  DependencyStepComesFirst)
    # Really made, in parallel too: the dependency step is over before cmake starts.
    for target in all run install; do
      rm -rf build
      : >"$LOG"
      PATH="$tree/bin:$PATH" make --no-print-directory -j 4 "$target" >/dev/null
      [ "$(head -n 1 "$LOG")" = "deps " ] || fail "make $target: not first:"$'\n'"$(cat "$LOG")"
      [ "$(grep -c '^deps' "$LOG")" -eq 1 ] || fail "make $target: deps more than once"
      grep -q '^cmake --build' "$LOG" || fail "make $target built nothing"
    done
    ;;

  RunStartsInScratchDirectory)
    # The program starts in build/run/, the line just before it and the line just after it say
    # so (its screen hides what came before), and the task file lands there, not in the work
    # tree; a second run finds the directory and the file.
    for attempt in 1 2; do
      output=$(PATH="$tree/bin:$PATH" make --no-print-directory run)
      started=$(first_line_with "merko started in $tree/build/run" "$output")
      [ -n "$started" ] || fail "run $attempt: not started in build/run:"$'\n'"$output"
      before=$(sed -n "$((started - 1))p" <<<"$output")
      after=$(sed -n "$((started + 1))p" <<<"$output")
      [[ "$before" == *"build/run/"* ]] ||
        fail "run $attempt: the line before the start does not name build/run:"$'\n'"$output"
      [[ "$after" == *"build/run/"* ]] ||
        fail "run $attempt: the line after the end does not name build/run:"$'\n'"$output"
    done
    [ -f build/run/MERKO.DAT ] || fail "no task file in build/run"
    [ ! -e MERKO.DAT ] || fail "a task file in the work tree"
    ;;

  RunInstallsNoTestPackage | EachTargetInstallsItsOwnSet)
    # The real dependency step behind make -n on a fresh tree, run as root with every package
    # missing: what each target would install.
    real_dependency_step_as_root_with_nothing_installed
    installs() {
      : >"$tree/apt"
      make --no-print-directory -n "$1" | grep '^\./tools/install-deps\.sh' |
        while read -r step; do PATH="$tree/stubs:$PATH" bash -c "$step" >/dev/null; done
      grep '^install ' "$tree/apt" | tr ' ' '\n' | grep -v -e '^-' -e '^install$' | sort -u
    }
    # A package of each set that building and running do not need.
    test_only="libgtest-dev libgmock-dev googletest libvterm-dev cups-daemon cups-client"
    others="libbenchmark-dev clang clang-format clang-tidy libclang-rt-14-dev nano linux-perf"
    if [ "$case_name" = RunInstallsNoTestPackage ]; then
      for target in run all install; do
        packages=$(installs "$target")
        grep -qx cmake <<<"$packages" || fail "make -n $target installs no build tools: $packages"
        grep -qx libgmp-dev <<<"$packages" || fail "make -n $target installs no GMP: $packages"
        for p in $test_only $others; do
          ! grep -qx -- "$p" <<<"$packages" || fail "make -n $target installs $p"
        done
      done
    else
      expect() {  # target, then the packages it must install
        local target=$1
        shift
        packages=$(installs "$target")
        for p in cmake "$@"; do
          grep -qx -- "$p" <<<"$packages" || fail "make -n $target does not install $p: $packages"
        done
      }
      expect test libgtest-dev libvterm-dev cups-daemon
      expect lint libgtest-dev libbenchmark-dev clang-format clang-tidy
      expect bench libbenchmark-dev nano
      expect fuzz clang libclang-rt-14-dev
      expect deb debhelper dpkg-dev fakeroot lintian libgtest-dev
      for p in $test_only $others; do
        ! grep -qx -- "$p" <<<"$(installs layers)" || fail "make -n layers installs $p"
      done
    fi
    [ ! -e build ] || fail "make -n made a build directory"
    ;;

  StagedOrFakerootInstallInstallsNothing)
    # make install as root with every package missing, but under fakeroot or with DESTDIR set:
    # the real dependency step names what is missing, apt-get never runs, nothing is built.
    real_dependency_step_as_root_with_nothing_installed
    attempt() {  # what the attempt is called, then the command that runs make install
      local name=$1
      shift
      rm -rf build
      : >"$tree/apt"
      : >"$LOG"
      status=0
      output=$(env -u FAKEROOTKEY -u LD_PRELOAD -u DESTDIR PATH="$tree/stubs:$tree/bin:$PATH" \
        "$@" 2>&1) || status=$?
      [ "$status" != 0 ] || fail "$name: make install succeeded:"$'\n'"$output"
      [ ! -s "$tree/apt" ] || fail "$name: apt-get was run: $(cat "$tree/apt")"
      grep -q 'apt-get install cmake ' <<<"$output" ||
        fail "$name: the missing packages are not named:"$'\n'"$output"
      ! grep -q '^cmake' "$LOG" || fail "$name: cmake ran:"$'\n'"$(cat "$LOG")"
    }
    attempt "DESTDIR on the command line" make --no-print-directory install DESTDIR="$tree/stage"
    attempt "DESTDIR in the environment" env DESTDIR="$tree/stage" make --no-print-directory install
    attempt "fakeroot's key" env FAKEROOTKEY=1 make --no-print-directory install
    if command -v fakeroot >/dev/null 2>&1; then
      attempt "the real fakeroot" fakeroot -- make --no-print-directory install
    fi
    [ ! -e "$tree/stage" ] || fail "something was installed into DESTDIR"
    ;;

  DebBuildsInACopy)
    # make deb builds in a copy of the tree outside it, gathers the packages in build/deb/ and
    # has lintian fail the target on a warning; the work tree keeps no build tree and its task
    # file is not copied.
    cp "$source_dir/tools/make-deb.sh" tools/
    mkdir -p debian
    echo task >MERKO.DAT
    printf '#!/bin/sh\necho 2.0-1\n' >bin/dpkg-parsechangelog
    printf '#!/bin/sh\necho amd64\n' >bin/dpkg-architecture
    cat >bin/dpkg-buildpackage <<'EOF_STUB'
#!/bin/sh
echo "dpkg-buildpackage $* in $PWD" >>"$LOG"
[ -e MERKO.DAT ] && echo "task file copied" >>"$LOG"
mkdir -p obj-x86_64-linux-gnu debian/merko
for f in merko_2.0-1_amd64.deb merko-dbgsym_2.0-1_amd64.deb merko_2.0-1_amd64.changes \
  merko_2.0-1_amd64.buildinfo; do echo package >"../$f"; done
EOF_STUB
    printf '#!/bin/sh\necho "lintian $*" >>"$LOG"\nexit "${LINTIAN_STATUS:-0}"\n' >bin/lintian
    chmod +x bin/*
    PATH="$tree/bin:$PATH" make --no-print-directory deb >/dev/null
    [ "$(head -n 1 "$LOG")" = "deps deb" ] ||
      fail "the deb set is not installed first:"$'\n'"$(cat "$LOG")"
    build_line=$(grep '^dpkg-buildpackage' "$LOG") ||
      fail "no dpkg-buildpackage:"$'\n'"$(cat "$LOG")"
    [[ "$build_line" == "dpkg-buildpackage -us -uc -b in "* ]] || fail "built as: $build_line"
    copy=${build_line#* in }
    [[ "$copy" != "$tree"* ]] || fail "built inside the work tree: $copy"
    [ ! -e "$copy" ] || fail "the copy $copy is left behind"
    ! grep -q "task file copied" "$LOG" || fail "the task file went into the copy"
    for f in merko_2.0-1_amd64.deb merko-dbgsym_2.0-1_amd64.deb merko_2.0-1_amd64.changes \
      merko_2.0-1_amd64.buildinfo; do
      [ -f "build/deb/$f" ] || fail "build/deb/$f is missing: $(ls build/deb)"
    done
    grep -qx "lintian --fail-on error,warning build/deb/merko_2.0-1_amd64.changes" "$LOG" ||
      fail "lintian not run on the result:"$'\n'"$(cat "$LOG")"
    [ ! -e obj-x86_64-linux-gnu ] && [ ! -e debian/merko ] || fail "a build tree in the work tree"
    [ "$(cat MERKO.DAT)" = task ] || fail "the task file changed"
    ! LINTIAN_STATUS=1 PATH="$tree/bin:$PATH" make --no-print-directory deb >/dev/null 2>&1 ||
      fail "make deb succeeds when lintian finds a warning"
    ;;

  CleanKeepsTaskFiles)
    # make clean takes what the builds made and leaves every task file, whatever its case.
    mkdir -p build/release/sub build/debug/tests build/run build/bench
    for file in build/release/merko build/release/sub/x build/debug/tests/test_e2e build/bench/y; do
      echo built >"$file"
    done
    echo task >build/run/MERKO.DAT
    echo temp >build/run/MERKO.TMP
    echo lost-task >build/debug/tests/merko.dat
    make --no-print-directory -s clean
    [ "$(cat build/run/MERKO.DAT)" = task ] || fail "build/run/MERKO.DAT is gone"
    [ "$(cat build/run/MERKO.TMP)" = temp ] || fail "build/run/MERKO.TMP is gone"
    [ "$(cat build/debug/tests/merko.dat)" = lost-task ] || fail "build/debug/tests/merko.dat is gone"
    left=$(cd build && find . | sort | tr '\n' ' ')
    expected=". ./debug ./debug/tests ./debug/tests/merko.dat ./run ./run/MERKO.DAT ./run/MERKO.TMP "
    [ "$left" = "$expected" ] || fail "make clean left: $left"
    rm -rf build
    make --no-print-directory -s clean || fail "make clean fails without a build directory"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok $case_name"
