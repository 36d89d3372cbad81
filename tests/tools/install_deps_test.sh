#!/usr/bin/env bash
# The dependency step with every package missing (or none), as root and as a user with and
# without sudo. The system's tools are stand-ins on a PATH that holds nothing else.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
script="$1/tools/install-deps.sh"
bash=$(command -v bash)
grep=$(command -v grep)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# Runs the script as user UID with packages MISSING (yes/no) and sudo (yes/no), the sets after
# them as its arguments, in an environment without fakeroot's marks and DESTDIR unless run_env
# (NAME=VALUE words) brings them; sets output, status and the apt-get calls in $work/apt.
run_env=()
run() {
  local uid=$1 missing=$2 sudo=$3
  shift 3
  rm -rf "$work/bin" && mkdir "$work/bin" && : >"$work/apt"
  ln -s "$grep" "$work/bin/grep"
  printf '#!%s\necho %s\n' "$bash" "$uid" >"$work/bin/id"
  if [ "$missing" = yes ]; then
    printf '#!%s\nexit 1\n' "$bash" >"$work/bin/dpkg-query"
  else
    printf '#!%s\necho "install ok installed"\n' "$bash" >"$work/bin/dpkg-query"
  fi
  printf '#!%s\necho "$*" >>%q\n' "$bash" "$work/apt" >"$work/bin/apt-get"
  if [ "$sudo" = yes ]; then printf '#!%s\nexit 0\n' "$bash" >"$work/bin/sudo"; fi
  chmod +x "$work"/bin/*
  status=0
  output=$(env -u FAKEROOTKEY -u LD_PRELOAD -u DESTDIR ${run_env[@]+"${run_env[@]}"} \
    PATH="$work/bin" "$bash" "$script" "$@" 2>&1) || status=$?
}

# The packages of the one apt-get install line, one a line.
installed() { grep '^install ' "$work/apt" | tr ' ' '\n' | grep -v -e '^-' -e '^install$'; }

# A user without sudo is told to run the plain apt-get line as root.
run 1000 yes no
[ "$status" = 1 ] || fail "user without sudo: status $status"
grep -q '^  apt-get install cmake ' <<<"$output" || fail "user without sudo: $output"
grep -q 'root' <<<"$output" || fail "user without sudo: root is not named: $output"
! grep -q sudo <<<"$output" || fail "user without sudo is shown sudo: $output"
[ ! -s "$work/apt" ] || fail "user without sudo: apt-get was run"

# A user with sudo gets the sudo line.
run 1000 yes yes
[ "$status" = 1 ] || fail "user with sudo: status $status"
grep -q '^  sudo apt-get install cmake ' <<<"$output" || fail "user with sudo: $output"

# Root installs what is missing.
run 0 yes no
[ "$status" = 0 ] || fail "root: status $status: $output"
grep -q '^install .*cmake' "$work/apt" || fail "root: apt-get install not run: $(cat "$work/apt")"

# Without a set, what building and running need and nothing of the tests'.
installed | grep -qx libgmp-dev || fail "no set: GMP is not installed: $(cat "$work/apt")"
! installed | grep -qx -e libgtest-dev -e cups-daemon -e clang ||
  fail "no set: a test package is installed: $(cat "$work/apt")"

# The sets add their own; a package two of them share is named once.
run 0 yes no test lint
[ "$status" = 0 ] || fail "test and lint: status $status: $output"
for p in cmake libgtest-dev cups-daemon clang-tidy libbenchmark-dev; do
  installed | grep -qx "$p" || fail "test and lint: $p is not installed: $(cat "$work/apt")"
done
[ "$(installed | grep -cx libgtest-dev)" = 1 ] || fail "test and lint: libgtest-dev twice"

# A set the script does not know is a usage error, before anything is installed.
run 0 yes no tests
[ "$status" = 2 ] || fail "unknown set: status $status"
grep -q '"tests"' <<<"$output" || fail "unknown set is not named: $output"
[ ! -s "$work/apt" ] || fail "unknown set: apt-get was run"

# The package build's set: its tools beside the building ones.
run 0 yes no deb
for p in cmake libgmp-dev debhelper dpkg-dev fakeroot lintian libgtest-dev; do
  installed | grep -qx "$p" || fail "deb: $p is not installed: $(cat "$work/apt")"
done

# The user id 0 of fakeroot (its daemon's key, or its preloaded library alone) and a staged
# install (DESTDIR set) change nothing on the system: the missing packages are named, as for a
# user, and the step fails. An empty DESTDIR stages nothing.
for case in "FAKEROOTKEY=1234 fakeroot" \
  "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libfakeroot/libfakeroot-sysv.so fakeroot" \
  "DESTDIR=/tmp/stage DESTDIR"; do
  run_env=("${case% *}")
  for sudo in no yes; do
    run 0 yes "$sudo" deb
    [ "$status" = 1 ] || fail "${run_env[0]}, sudo $sudo: status $status: $output"
    [ ! -s "$work/apt" ] || fail "${run_env[0]}, sudo $sudo: apt-get was run: $(cat "$work/apt")"
    grep -q "${case##* }" <<<"$output" || fail "${run_env[0]}: the reason is not named: $output"
    grep -q 'apt-get install cmake .*debhelper' <<<"$output" ||
      fail "${run_env[0]}, sudo $sudo: the packages are not named: $output"
  done
done
run_env=(DESTDIR=)
run 0 yes no
grep -q '^install .*cmake' "$work/apt" || fail "empty DESTDIR: apt-get install not run: $output"
run_env=()

# Under the real fakeroot, where it is installed (make deb installs it).
if command -v fakeroot >/dev/null 2>&1; then
  run_env=()
  rm -rf "$work/bin" && mkdir "$work/bin" && : >"$work/apt"
  ln -s "$grep" "$work/bin/grep"
  printf '#!%s\nexit 1\n' "$bash" >"$work/bin/dpkg-query"
  printf '#!%s\necho "$*" >>%q\n' "$bash" "$work/apt" >"$work/bin/apt-get"
  ln -s "$(command -v id)" "$work/bin/id"
  chmod +x "$work"/bin/*
  status=0
  output=$(env -u DESTDIR fakeroot -- env PATH="$work/bin" "$bash" "$script" 2>&1) || status=$?
  [ "$status" = 1 ] && [ ! -s "$work/apt" ] || fail "real fakeroot: status $status: $output"
  grep -q fakeroot <<<"$output" || fail "real fakeroot is not named: $output"
else
  echo "fakeroot is not installed: the real one is not tried"
fi

# Nothing missing: silent, nothing run.
run 1000 no no
[ "$status" = 0 ] && [ -z "$output" ] && [ ! -s "$work/apt" ] || fail "nothing missing: $output"
echo ok
