# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread needs), run under Wine (wine64):
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTESSEL_BUILD_DIALOG=OFF
# Debian ships no Qt for Windows, so the dialog is built on Windows itself (see README.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSEL_MINGW_TRIPLE}-windres)

# Programs that run on their own under Wine or on a bare Windows: no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers come from the MinGW tree only, never from the host's /usr/include;
# Debian's header-only libraries (CLI11, nlohmann-json) are offered through a folder of links
# that holds nothing else of the host.
set(TESSEL_HEADER_ONLY_ROOT ${CMAKE_BINARY_DIR}/host-header-only)
foreach(link include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
  if(EXISTS /usr/${link} AND NOT EXISTS ${TESSEL_HEADER_ONLY_ROOT}/usr/${link})
    get_filename_component(parent ${TESSEL_HEADER_ONLY_ROOT}/usr/${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK /usr/${link} ${TESSEL_HEADER_ONLY_ROOT}/usr/${link} SYMBOLIC)
  endif()
endforeach()
# TESSEL_MINGW_TIFF: the static libtiff scripts/mingw-tiff.sh builds from Debian's sources
# (scripts/check-windows.sh passes it); without it the build writes .tif grids but reads none.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSEL_MINGW_TRIPLE} ${TESSEL_HEADER_ONLY_ROOT} ${TESSEL_MINGW_TIFF})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery run through Wine; a prefix of its own inside the build folder.
find_program(TESSEL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    ${TESSEL_WINE})
endif()

# zlib from Debian's MinGW build (libz-mingw-w64-dev), linked in: no zlib1.dll beside the programs.
set(ZLIB_USE_STATIC_LIBS ON)
