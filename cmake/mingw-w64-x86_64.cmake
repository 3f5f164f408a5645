# Cross-builds the Windows saver with Debian's mingw-w64 toolchain (64-bit).
# The toolchain's own headers and import libraries are used as installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MAREVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MAREVO_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MAREVO_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${MAREVO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MAREVO_MINGW_TRIPLET})
# Programs come from the build host; libraries and headers from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
