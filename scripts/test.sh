#!/usr/bin/env bash
# The whole test suite from a fresh Debian 12 machine: packages, a syntax
# check of every source for Windows, build, a Firebird 3 server on loopback
# and a Firebird 4 one beside it, every test against the first and those
# that depend on the server against the second too, then the install rules
# and the Debian package.
#
# scripts/test.sh --quick [ctest arguments]: the loop while working on a
# machine already set up: build, then run the tests the arguments pick
# (all by default; "-L noserver" those that need no database server,
# "-R Batches" some by name), without the set-up, the Windows syntax check,
# the second server and the package check.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [[ ${1:-} == --quick ]]; then
  shift
  BUILD_DIR=$BUILD_DIR bash scripts/build.sh
  QT_QPA_PLATFORM=offscreen exec ctest --test-dir "$BUILD_DIR" --output-on-failure \
    -j"$(nproc)" "$@"
fi
bash scripts/setup.sh
bash scripts/windows-syntax.sh
# The tests that depend on the server's behaviour run on a Firebird 4
# server too, started beside the Firebird 3 one.
SECOND_SERVER_PORT=${SECOND_SERVER_PORT:-3054}
bash scripts/second-server.sh "$SECOND_SERVER_PORT"
CMAKE_ARGS="${CMAKE_ARGS:-} -DTEST_SERVER_2=localhost/$SECOND_SERVER_PORT" bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
BUILD_DIR=$BUILD_DIR bash scripts/package-check.sh
