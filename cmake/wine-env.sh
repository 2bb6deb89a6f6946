# Sourced by the Wine wrapper and the tools. The caller sets PQ_WINE_TREE (a build tree)
# and PQ_WINE_BITS (32 or 64). The prefix, architecture and loader always come from the
# tree given here, never from the environment, so one tree's settings cannot reach another
# tree's run. Each tree has its own prefix, booted once.
export WINEPREFIX="$PQ_WINE_TREE/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;appwiz.cpl=}"
if [ "${PQ_WINE_BITS:-32}" = 64 ]; then
  export WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64
  PQ_WINE=/usr/lib/wine/wine64
else
  export WINEARCH=win32
  unset WINELOADER
  PQ_WINE=wine
fi
PQ_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$PQ_WINESERVER" ] || PQ_WINESERVER=/usr/lib/wine/wineserver32

. "$(dirname "${BASH_SOURCE[0]}")/wine-probe.sh"

pq_wine_boot() {
  if [ ! -f "$WINEPREFIX/.pq-booted" ]; then
    mkdir -p "$WINEPREFIX"
    "$PQ_WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
    # Without a window manager, destroying a managed window costs about 2 s.
    "$PQ_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
    "$PQ_WINESERVER" -w
    touch "$WINEPREFIX/.pq-booted"
  fi
}

# A persistent server and Wine's service processes, started away from ctest's pipes.
pq_wine_start() {
  pq_wine_boot
  "$PQ_WINESERVER" -p </dev/null >/dev/null 2>&1 &
  sleep 0.5
  "$PQ_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

pq_wine_stop() {
  "$PQ_WINESERVER" -k >/dev/null 2>&1 || true
}

# Fails unless the Wine settings in this shell are those of the tree PQ_WINE_TREE with
# PQ_WINE_BITS, whatever was set before.
pq_wine_check_env() {
  local arch=win32 loader=
  if [ "${PQ_WINE_BITS:-32}" = 64 ]; then arch=win64 loader=/usr/lib/wine/wine64; fi
  if [ "$WINEPREFIX" != "$PQ_WINE_TREE/wineprefix" ] || [ "$WINEARCH" != "$arch" ] ||
     [ "${WINELOADER:-}" != "$loader" ]; then
    echo "wine-env: settings of another tree: WINEPREFIX=$WINEPREFIX WINEARCH=$WINEARCH" \
         "WINELOADER=${WINELOADER:-} for tree $PQ_WINE_TREE ($PQ_WINE_BITS-bit)" >&2
    return 1
  fi
}
