#!/usr/bin/env bash
# Fails when two tracked paths (files or folders) differ only in letter case.
# The shops' Windows file systems ignore case, so a checkout there keeps one
# of the two and loses the other without a word; nothing built on Linux
# notices. Usage: case-clash.sh [repository folder, by default this one]
set -euo pipefail
repo=${1:-"$(dirname "$0")/.."}

# Every tracked file and every folder above one, each spelling once.
clashes=$(git -C "$repo" ls-files | awk '
  {
    path = $0
    while (path != "") {
      if (!(path in spelled)) {
        spelled[path] = 1
        lower = tolower(path)
        if (lower in first)
          print first[lower] " and " path
        else
          first[lower] = path
      }
      if (index(path, "/") == 0)
        break
      sub(/\/[^\/]*$/, "", path)
    }
  }')

if [[ -n $clashes ]]; then
  echo "Paths that differ only in letter case (one would overwrite the other on Windows):"
  sed 's/^/  /' <<<"$clashes"
  exit 1
fi
echo "No two paths differ only in letter case."
