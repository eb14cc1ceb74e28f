# Windows x86_64 programs built on Linux against a static Qt for mingw-w64
# (scripts/windows-build.sh unpacks one and gives its folder as
# QT_WINDOWS_DIR). Qt's own toolchain file takes the compilers from
# mingw64-gcc.cmake and the host tools (moc, uic, rcc) from the Linux Qt.
set(QT_WINDOWS_DIR "${QT_WINDOWS_DIR}" CACHE PATH "the Qt for Windows, unpacked")
if(NOT EXISTS "${QT_WINDOWS_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "QT_WINDOWS_DIR (${QT_WINDOWS_DIR}) holds no Qt 6 for Windows")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QT_WINDOWS_DIR)

set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw64-gcc.cmake")
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
include("${QT_WINDOWS_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")

# Qt and the C and C++ runtimes linked in: the programs need no mingw DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Wine runs the tests' programs where CMake or CTest start one.
find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_PROGRAM}")
endif()
