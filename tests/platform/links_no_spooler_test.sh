#!/usr/bin/env bash
# The program starts without the print spooler's library: neither the binary itself nor any
# library it needs names it, so the loader brings none of it in at start-up.
#   links_no_spooler_test.sh BINARY
set -euo pipefail
binary=$1

needed=$(readelf -d "$binary" | awk '/\(NEEDED\)/ { print $NF }')
# The terminal library stands among the entries: the list is the binary's own, not empty output.
if ! grep -q 'libncursesw' <<<"$needed"; then
  echo "no NEEDED entries read from $binary:" >&2
  readelf -d "$binary" >&2
  exit 1
fi
if grep -i 'cups' <<<"$needed"; then
  echo "$binary names the print spooler's library among its NEEDED entries" >&2
  exit 1
fi

# Everything the loader brings in, also through the libraries the binary needs.
loaded=$(ldd "$binary")
if grep -i 'cups' <<<"$loaded"; then
  echo "the loader brings the print spooler's library in at start-up:" >&2
  echo "$loaded" >&2
  exit 1
fi
echo "$loaded"
