# Sourced by the Wine wrapper and the tools. The caller sets PQ_WINE_TREE (a build tree)
# and PQ_WINE_BITS (32 or 64); each tree has its own prefix, booted once.
export WINEPREFIX="${WINEPREFIX:-$PQ_WINE_TREE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;appwiz.cpl=}"
if [ "${PQ_WINE_BITS:-32}" = 64 ]; then
  export WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64
  PQ_WINE=/usr/lib/wine/wine64
else
  export WINEARCH=win32
  PQ_WINE=wine
fi
PQ_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$PQ_WINESERVER" ] || PQ_WINESERVER=/usr/lib/wine/wineserver32

# True when this machine can execute 32-bit Linux programs, which 32-bit Wine needs.
pq_can_run_32bit() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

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
