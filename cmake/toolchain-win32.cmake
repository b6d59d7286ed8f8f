# Cross-build for 32-bit Windows (i686).
set(VELORIN_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
