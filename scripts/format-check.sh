#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says,
# naming each such file; "format-check.sh --fix" lays them out in place.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  "$FORMAT" -i "${sources[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$FORMAT" --dry-run --Werror "${sources[@]}" 2>"$report"; then
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u \
    | sed 's/^/not formatted: /' >&2
  echo "Lay them out with: bash scripts/format-check.sh --fix" >&2
  exit 1
fi
echo "Every C++ source is formatted."
