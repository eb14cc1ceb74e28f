#!/usr/bin/env bash
# Builds both programs and the test programs for Windows x86_64 on Debian 12
# with mingw-w64, against the static Qt for Windows beside the checkout
# (../shared/windows), and makes the NSIS installer. Run as root the first
# time (it installs what it needs). Output: $WINDOWS_BUILD_DIR (build-windows/).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WINDOWS_BUILD_DIR:-build-windows}
QT_TARBALL=${QT_WINDOWS_TARBALL:-../shared/windows/qt-6.4.2-mingw64-static.tar.xz}

bash scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix nsis firebird-dev \
  qt6-base-dev qt6-base-dev-tools libgtest-dev

mkdir -p "$BUILD"
# Qt, unpacked once per tarball.
stamp="$BUILD/qt/.from"
if [[ ! -f $stamp || $(cat "$stamp") != "$(stat -c '%s %Y' "$QT_TARBALL")" ]]; then
  rm -rf "$BUILD/qt"
  mkdir -p "$BUILD/qt"
  tar -xJf "$QT_TARBALL" -C "$BUILD/qt"
  stat -c '%s %Y' "$QT_TARBALL" >"$stamp"
fi
qt_dir=$(dirname "$(dirname "$(dirname "$(dirname "$(ls "$BUILD"/qt/*/lib/cmake/Qt6/qt.toolchain.cmake)")")")")

# The client library's two headers, as a Windows kit has them: Debian's
# include folder also holds the Linux C headers.
mkdir -p "$BUILD/firebird/include"
cp /usr/include/ibase.h /usr/include/iberror.h "$BUILD/firebird/include/"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw64.cmake" \
  -DQT_WINDOWS_DIR="$(cd "$qt_dir" && pwd)" \
  -DFBCLIENT_INCLUDE_DIR="$PWD/$BUILD/firebird/include" \
  -DGTEST_SOURCE_DIR=/usr/src/googletest \
  -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
(cd "$BUILD" && cpack -G NSIS >/dev/null)
ls "$BUILD"/*.exe
