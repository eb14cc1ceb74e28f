#!/usr/bin/env bash
# scripts/case-clash.sh on small repositories of its own: each case tracks a
# few paths and says whether the check must fail and which pair it names.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/case-clash.sh
failures=0

# expect: "pass", or the line the check must print for the clash
try() {
  local expect=$1
  shift
  local repo
  repo=$(mktemp -d)
  git -C "$repo" init -q
  for path in "$@"; do
    mkdir -p "$repo/$(dirname "$path")"
    : >"$repo/$path"
  done
  git -C "$repo" add -A
  local output status
  output=$(bash "$check" "$repo" 2>&1)
  status=$?
  rm -rf "$repo"
  if [[ $expect == pass ]]; then
    [[ $status == 0 ]] && return
  elif [[ $status != 0 ]] && grep -qxF "  $expect" <<<"$output"; then
    return
  fi
  echo "FAILED for $* (expected: $expect, exit $status):"
  echo "$output"
  failures=$((failures + 1))
}

try "app/Main.cpp and app/main.cpp" app/Main.cpp app/Main.h app/main.cpp
try "Docs and docs" Docs/a.md docs/b.md
try "lib/Util and lib/util" lib/util lib/Util/x.h
try pass app/MainWindow.cpp app/MainWindow.h app/main.cpp
try pass app/main.cpp app/main.h tests/app/main.cpp

exit $((failures > 0))
