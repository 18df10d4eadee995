# 64-bit Windows: the build that the tests, tools/run.sh and the benchmarks use on machines that run
# no 32-bit program. The release build stays 32-bit (mingw-i686.cmake).
set(TLWK_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
