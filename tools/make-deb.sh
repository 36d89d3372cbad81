#!/usr/bin/env bash
# Builds the Debian package from a copy of the work tree, so that no build tree lands in it, and
# checks the result with lintian: no error and no warning.
#   make-deb.sh OUT_DIR [JOBS]
# The packages, the .changes and the .buildinfo go to OUT_DIR.
set -euo pipefail
out=$1
jobs=${2:-}
source_dir=$(pwd)

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/merko-${version%-*}"
mkdir "$copy"

# The tree as it stands, changes not yet committed included, without its build trees, its
# version control and any task file a run left in it.
tar -C "$source_dir" --exclude=./build --exclude-vcs --ignore-case --exclude=MERKO.DAT \
  --exclude=MERKO.TMP -cf - . | tar -C "$copy" -xf -

if [ -n "$jobs" ]; then
  export DEB_BUILD_OPTIONS="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
fi
(cd "$copy" && dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
rm -f "$out"/merko_* "$out"/merko-dbgsym_*
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
echo "make deb: the packages are in $out/:"
ls "$out"
lintian --fail-on error,warning "$out/merko_${version}_${arch}.changes"
echo "lintian: no error, no warning"
