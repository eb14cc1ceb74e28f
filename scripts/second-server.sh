#!/usr/bin/env bash
# Starts the Firebird 4 server of ../shared/servers on 127.0.0.1:PORT
# (default 3054) beside the Firebird 3 one, with the same SYSDBA password;
# a server already listening there is left as it is. Needs scripts/setup.sh
# to have run (the Firebird 3 server's password file, the libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-3054}
starter=../shared/servers/start-firebird4.sh
[[ -f $starter ]] || { echo "no $starter: the second server cannot be started" >&2; exit 1; }
bash "$starter" "$port"
