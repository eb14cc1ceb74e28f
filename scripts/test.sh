#!/usr/bin/env bash
# The whole test suite from a fresh Debian 12 machine: packages, a syntax
# check of every source for Windows, build, a Firebird server on loopback,
# every test against it, then the install rules and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/windows-syntax.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
BUILD_DIR=$BUILD_DIR bash scripts/package-check.sh
