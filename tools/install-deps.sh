#!/usr/bin/env bash
# Installs the Debian packages a make target needs, when any is missing.
#   install-deps.sh [test] [lint] [bench] [fuzz] [deb]
# Without a set: what building and running the program need, and no more. Each set adds what
# its target needs on top of that. As root it runs apt-get; otherwise it prints the one line to
# run (with sudo when there is one) and fails. Under fakeroot, as every package build runs, and
# with DESTDIR set, as a staged install runs, the user id 0 is no root to change the system: there
# too it only names what is missing.
set -euo pipefail

# Building and running: the compiler and build tools, the terminal library, the print spooler's
# header, and GMP's C++ interface.
packages=(
  cmake ninja-build g++ make pkg-config
  libncurses-dev libcups2-dev libgmp-dev
)

for set in "$@"; do
  case "$set" in
    # The tests: GoogleTest, libvterm for the end-to-end terminal, a print spooler of their own
    # (the daemon and its admin tools) for the printer's tests, and a JSON parser to read the
    # shell's JSON lines back.
    test) packages+=(libgtest-dev libgmock-dev googletest libvterm-dev cups-daemon cups-client
      nlohmann-json3-dev) ;;
    # The lint build compiles the tests and the benchmarks; clang-format and clang-tidy check.
    lint) packages+=(libgtest-dev libgmock-dev googletest libvterm-dev libbenchmark-dev
      nlohmann-json3-dev clang-format clang-tidy) ;;
    # The benchmarks, nano to compare with, and perf to profile with.
    bench) packages+=(libbenchmark-dev libvterm-dev nano linux-perf) ;;
    # The libFuzzer targets are built with clang.
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    # The Debian package: its tools, lintian to check it, and the Build-Depends of
    # debian/control beyond the building set (the unit tests' packages that dh_auto_test needs).
    deb) packages+=(debhelper dpkg-dev fakeroot lintian libgtest-dev libgmock-dev
      nlohmann-json3-dev) ;;
    *)
      echo "install-deps.sh: unknown set \"$set\" (test, lint, bench, fuzz or deb)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # A package two sets share is named once.
    case " ${missing[*]-} " in *" $p "*) ;; *) missing+=("$p") ;; esac
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# fakeroot says it is there through its daemon's key, or at least through its preloaded library.
where=""
if [ -n "${FAKEROOTKEY-}" ] || [[ "${LD_PRELOAD-}" == *libfakeroot* ]]; then
  where=" (nothing is installed under fakeroot)"
elif [ -n "${DESTDIR-}" ]; then
  where=" (nothing is installed while DESTDIR is set)"
fi

if [ "$(id -u)" -eq 0 ] && [ -z "$where" ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "Missing Debian packages$where. Run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
else
  echo "Missing Debian packages$where. As root, run:"
  echo "  apt-get install ${missing[*]}"
  exit 1
fi
