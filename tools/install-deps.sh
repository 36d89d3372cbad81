#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get; otherwise it prints the one line to run (with sudo when there is one).
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libncurses-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libvterm-dev
  libcups2-dev cups-daemon cups-client
  libgmp-dev
  clang libclang-rt-14-dev
  clang-format clang-tidy
)
# --bench: also what only the benchmarks use (nano, the editor the terminal figures compare with).
if [ "${1:-}" = "--bench" ]; then
  packages+=(nano)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "Missing Debian packages. Run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
else
  echo "Missing Debian packages. As root, run:"
  echo "  apt-get install ${missing[*]}"
  exit 1
fi
