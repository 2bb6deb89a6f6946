# The same sources for 64-bit Windows: runs the Windows tests under Wine on machines
# that cannot execute 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PQ_MINGW_TRIPLE x86_64-w64-mingw32)
set(PQ_WINE_BITS 64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
