#!/usr/bin/env bash
# Compiles every source of the program's folders for Windows with the
# mingw-w64 cross compiler, syntax only, and fails on any error. No Qt for
# Windows is to be had here, so Debian's Qt 6 headers stand in for it and
# nothing is linked. The Qt and standard headers the sources use are parsed
# once into a precompiled header that every source is given first.
# Needs the packages of scripts/setup.sh. Usage: windows-syntax.sh [source...]
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
QT=${QT_HEADERS:-/usr/include/$(gcc -print-multiarch)/qt6}
IBASE=${IBASE_HEADER:-/usr/include/ibase.h}
JOBS=${JOBS:-$(nproc)}

# A Windows checkout keeps one of two paths that differ only in case.
bash scripts/case-clash.sh

shopt -s nullglob
files=()
for folder in db logformat log transfer settings app cli; do
  files+=("$folder"/*.cpp "$folder"/*.h)
done
# Sources named on the command line, else every one.
sources=("$@")
if ((${#sources[@]} == 0)); then
  for file in "${files[@]}"; do
    [[ $file == *.cpp ]] && sources+=("$file")
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The client library's two headers alone, as the Windows kit has them: the
# folder they live in here holds the Linux C headers too.
mkdir -p "$work/include"
cp "$IBASE" "$(dirname "$IBASE")/iberror.h" "$work/include/"

# The flags, one a line, for the compiler's @file.
printf '%s\n' -std=c++20 -DUNICODE -D_UNICODE -DNOMINMAX \
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion \
  -I. -I"$work/include" \
  -isystem "$QT" -isystem "$QT/QtCore" -isystem "$QT/QtGui" -isystem "$QT/QtWidgets" \
  >"$work/flags"

started=$SECONDS

# Qt class headers and C++ standard headers only: platform headers stay
# where each source includes them.
grep -hE '^#include <(Q[A-Za-z]+|[a-z_]+)>$' "${files[@]}" | sort -u >"$work/common.h"
"$CXX" @"$work/flags" -x c++-header "$work/common.h" -o "$work/common.h.gch"

compile() {
  local source=$1 log
  log="$work/${source//\//_}.log"
  if "$CXX" @"$work/flags" -fsyntax-only -include "$work/common.h" -Winvalid-pch \
    "$source" >"$log" 2>&1; then
    cat "$log"
    return 0
  fi
  cat "$log"
  echo "FAILED for Windows: $source"
  return 1
}
export -f compile
export CXX work

status=0
printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -I{} bash -c 'compile "$1"' _ {} || status=1

verdict=passed
[[ $status == 0 ]] || verdict=FAILED
echo "Windows syntax check: ${#sources[@]} sources, $((SECONDS - started)) s, $verdict"
exit $status
