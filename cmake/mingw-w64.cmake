# Cross-compiling for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# makes reversi.exe and perft.exe, linked statically so that they run on Windows without the
# MinGW runtime DLLs beside them. With wine installed the tests run under it through ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(REVERSI_MINGW_TRIPLET x86_64-w64-mingw32)

# The posix-threads variant: with the win32 one, GCC 12's libstdc++ has no std::thread or
# std::mutex, which GoogleTest's and the tests' threads need.
find_program(CMAKE_CXX_COMPILER NAMES ${REVERSI_MINGW_TRIPLET}-g++-posix
             ${REVERSI_MINGW_TRIPLET}-g++ REQUIRED)
# GoogleTest's own project also enables C.
find_program(CMAKE_C_COMPILER NAMES ${REVERSI_MINGW_TRIPLET}-gcc-posix
             ${REVERSI_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${REVERSI_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${REVERSI_MINGW_TRIPLET})
# Build tools come from the host; libraries, headers and packages only from the target, so
# the host's GoogleTest is never taken for a Windows one.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go inside the executables.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test discovery and ctest start the Windows executables through wine when it is there.
find_program(REVERSI_WINE NAMES wine64 wine)
if(REVERSI_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${REVERSI_WINE})
endif()
