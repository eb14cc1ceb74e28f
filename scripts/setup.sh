#!/usr/bin/env bash
# Installs what the wizard needs on Debian 12 and makes sure a Firebird 3
# server listens on loopback. Run as root; safe to run again.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config dpkg-dev file desktop-file-utils clang-format
  g++-mingw-w64-x86-64-posix
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev firebird3.0-server firebird3.0-utils
  libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick fonts-dejavu-core
  libtommath1 libtomcrypt1 libre2-9 libedit2 libicu72
)

bash "$(dirname "$0")/install-packages.sh" "${PACKAGES[@]}"

server_listens() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

if ! server_listens; then
  # Debian's package starts the server through systemd or its init script;
  # without an init system nothing has started it, so start the guardian.
  /etc/init.d/firebird3.0 start || true
  for _ in $(seq 1 30); do
    server_listens && break
    sleep 1
  done
fi
server_listens || { echo "Firebird server does not listen on 127.0.0.1:3050" >&2; exit 1; }
