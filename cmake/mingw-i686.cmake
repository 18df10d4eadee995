# The release build: 32-bit Windows, as the archiver libraries users put beside the program are.
set(TLWK_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
