#!/usr/bin/env bash
# Regenerates geo/tests/singular_<family>.inc, the sweeps near the conversions' singular places,
# from Debian's PROJ (libproj-dev) and the exact evaluations of singular_exact.h.
# Usage: geo/tests/make_singular_reference.sh [FAMILY...]   (all families without arguments)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -I"$here" -I"$here/../include" "$here/make_singular_reference.cpp" \
    $(pkg-config --cflags --libs proj) -lquadmath -o "$tmp/make_singular_reference"
families=("$@")
if [ ${#families[@]} -eq 0 ]; then
  families=(azimuthal conic cylindrical nz_map_grid oblique_mercator polar_stereographic
            pseudocylindrical transverse_mercator)
fi
for f in "${families[@]}"; do
  "$tmp/make_singular_reference" "$f" >"$here/singular_$f.inc"
  echo "wrote $here/singular_$f.inc ($(grep -c '^{' "$here/singular_$f.inc" || true) rows)"
done
