# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which
# std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the Windows folders named in CMAKE_PREFIX_PATH and the
# mingw-w64 root only; programs (moc, rcc, uic) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The folder that holds the Windows builds of Qt, SQLite and GoogleTest, searched like the
# mingw-w64 root.
if(PIMLET_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PIMLET_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${PIMLET_WINDOWS_PREFIX})
endif()

# Test programs run under wine (cmake/wine-run.sh finds the DLLs they load), in a wine prefix
# of the build's own.
find_program(PIMLET_WINE wine)
if(PIMLET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${PIMLET_WINDOWS_PREFIX} ${CMAKE_BINARY_DIR}/wine)
endif()
