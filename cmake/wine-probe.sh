# Sourced by the tools and by wine-env.sh; defines functions only and exports nothing.

# True when this machine can execute 32-bit Linux programs, which 32-bit Wine needs.
# PQ_ASSUME_NO_32BIT=1 makes any machine answer no, so that the path of machines without
# 32-bit support can be exercised everywhere.
pq_can_run_32bit() {
  [ "${PQ_ASSUME_NO_32BIT:-0}" != 1 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}
