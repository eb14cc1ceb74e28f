#!/usr/bin/env bash
# Checks the install rules and the Debian package of a built tree:
# `cmake --install` into a temporary prefix yields the programs in bin/ and
# a valid desktop entry, and `cpack` makes a .deb that holds them and
# depends on the Qt 6 and Firebird client runtime packages.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${BUILD_DIR:-build}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }
started=$SECONDS

cmake --install "$BUILD_DIR" --prefix "$work/prefix" >/dev/null
for program in TransferWizard tronek-transfer; do
  [[ -x $work/prefix/bin/$program ]] || fail "no bin/$program after install"
done
desktop=$work/prefix/share/applications/transfer-wizard.desktop
[[ -f $desktop ]] || fail "no desktop entry after install"
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
[[ -f $work/prefix/share/icons/hicolor/scalable/apps/transfer-wizard.svg ]] || fail "no icon after install"

(cd "$work" && cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no .deb"
contents=$(dpkg-deb --contents "${debs[0]}")
for program in TransferWizard tronek-transfer; do
  grep -q "\\./usr/bin/$program\$" <<<"$contents" || fail "the .deb has no usr/bin/$program"
done
grep -q '\./usr/share/applications/transfer-wizard.desktop$' <<<"$contents" ||
  fail "the .deb has no desktop entry"
depends=$(dpkg-deb --field "${debs[0]}" Depends)
for package in libqt6widgets6 libfbclient2 qt6-qpa-plugins; do
  grep -q "$package" <<<"$depends" || fail "the .deb does not depend on $package: $depends"
done

echo "Package check: $(basename "${debs[0]}"), depends on $depends; $((SECONDS - started)) s, passed"
