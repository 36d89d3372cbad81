#!/usr/bin/env bash
# The Debian package's files against the rest of the tree: one version everywhere, and every
# Build-Depends installed by the dependency step's deb set, so that make deb finds what
# dpkg-buildpackage checks for.
#   package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# The version: CMake's project, the first entry of the Debian changelog (without its Debian
# revision), the first heading of NEWS and the manual page's header.
project=$(sed -n 's/^project(merko .*VERSION \([0-9.]*\)).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$project" ] || fail "no version in CMakeLists.txt's project()"
debian=$(sed -n '1s/^merko (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ "${debian%-*}" = "$project" ] || fail "debian/changelog is at $debian, the project at $project"
news=$(sed -n '1s/^MERKO \([0-9.]*\) .*/\1/p' "$source_dir/NEWS")
[ "$news" = "$project" ] || fail "NEWS starts with \"$(head -n 1 "$source_dir/NEWS")\""
grep -q "^\.TH MERKO 1 .*\"MERKO $project\"" "$source_dir/merko.1" ||
  fail "merko.1's header is not of $project: $(grep '^\.TH' "$source_dir/merko.1")"

# The Build-Depends, without their versions, architectures and build profiles; debhelper-compat
# is the virtual package of debhelper.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source_dir/debian/control" |
  sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' | tr ',' '\n' |
  sed -e 's/[[(<].*//' -e 's/^ *//' -e 's/ *$//' -e 's/^debhelper-compat$/debhelper/' |
  grep -v '^$')
[ -n "$build_depends" ] || fail "no Build-Depends read from debian/control"

# What the deb set installs, as root with every package missing.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt" >"$work/bin/apt-get"
chmod +x "$work"/bin/*
env -u FAKEROOTKEY -u LD_PRELOAD -u DESTDIR PATH="$work/bin:$PATH" \
  bash "$source_dir/tools/install-deps.sh" deb >/dev/null
installed=$(grep '^install ' "$work/apt" | tr ' ' '\n' | grep -v -e '^-' -e '^install$')
for p in $build_depends; do
  grep -qx -- "$p" <<<"$installed" || fail "Build-Depends $p is not in the deb set: $installed"
done
echo ok
