#!/usr/bin/env bash
# Regenerates geo/tests/proj_reference.inc from Debian's PROJ (libproj-dev).
# Usage: geo/tests/make_proj_reference.sh   (from anywhere; needs g++ and libproj-dev)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -I"$here" -I"$here/../include" "$here/make_proj_reference.cpp" \
    $(pkg-config --cflags --libs proj) -o "$tmp/make_proj_reference"
"$tmp/make_proj_reference" >"$here/proj_reference.inc"
echo "wrote $here/proj_reference.inc ($(wc -l <"$here/proj_reference.inc") lines)"
