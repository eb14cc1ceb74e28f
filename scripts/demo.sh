#!/usr/bin/env bash
# Tries the whole wizard on sample databases: installs what it needs, builds,
# makes a sample old database (DB.FDB, the test fixtures' shop) and an empty
# new one (TRONEK_DB_2.0.7.FDB) in a folder of the demo's own, writes
# connection settings for them in a config folder of the demo's own (the
# operator's real settings are never touched), and starts the wizard.
# Run as root on Debian 12; run it again to start over with fresh databases.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD
BUILD_DIR=${BUILD_DIR:-build}
DEMO_DIR=${DEMO_DIR:-/var/tmp/tronek-demo}
CONFIG_HOME=$DEMO_DIR/config
PASSWORD_FILE=/etc/firebird/3.0/SYSDBA.password

bash scripts/setup.sh
BUILD_DIR=$BUILD_DIR bash scripts/build.sh

sysdba_password() {
  sed -n 's/^ISC_PASSWORD=//p' "$PASSWORD_FILE" | head -n 1 | sed 's/^"\(.*\)"$/\1/'
}
PASSWORD=$(sysdba_password)
[[ -n $PASSWORD ]] || { echo "No ISC_PASSWORD in $PASSWORD_FILE" >&2; exit 1; }

# The server creates and opens the files as its own user.
mkdir -p "$DEMO_DIR"
if [[ $(id -u) -eq 0 ]] && id firebird >/dev/null 2>&1; then
  chown firebird:firebird "$DEMO_DIR"
  chmod 0775 "$DEMO_DIR"
else
  chmod 0777 "$DEMO_DIR"
fi

# Creates a database with the application's character set and runs the
# fixture scripts in it. The password goes through the environment, never
# the command line, where ps would show it.
make_database() {
  local file=$1
  shift
  rm -f "$DEMO_DIR/$file"
  {
    echo "CREATE DATABASE 'localhost:$DEMO_DIR/$file' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;"
    for script in "$@"; do
      cat "$REPO/tests/fixtures/$script"
      echo
    done
    echo "COMMIT;"
  } | ISC_USER=SYSDBA ISC_PASSWORD=$PASSWORD isql-fb -q -b -ch UTF8
}
make_database DB.FDB schema_2_0_6.sql data_2_0_6.sql
make_database TRONEK_DB_2.0.7.FDB schema_2_0_7.sql

mkdir -p "$CONFIG_HOME/TRONEK"
cat >"$CONFIG_HOME/TRONEK/TRONEKv2.conf" <<EOF
[Connect]
Host=localhost
Port=3050
Path=$DEMO_DIR/DB.FDB
Login=SYSDBA
EOF

# The window is drawn in Tahoma where the font exists. Debian has it among
# Wine's fonts, outside the font folders; this demo alone is shown them,
# through a data folder of its own. Without it the closest sans font serves.
DATA_HOME=$DEMO_DIR/data
if [[ ! -f /usr/share/wine/fonts/tahoma.ttf ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends fonts-wine >/dev/null ||
    echo "fonts-wine not installed: the window uses the closest sans font to Tahoma" >&2
fi
mkdir -p "$DATA_HOME/fonts"
for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  if [[ -f $font ]]; then ln -sf "$font" "$DATA_HOME/fonts/"; fi
done

WIZARD=$REPO/$BUILD_DIR/app/TransferWizard
START="XDG_CONFIG_HOME=$CONFIG_HOME XDG_DATA_HOME=$DATA_HOME $WIZARD"

echo
echo "Sample databases: $DEMO_DIR/DB.FDB (the shop, 2.0.6) and $DEMO_DIR/TRONEK_DB_2.0.7.FDB (empty, 2.0.7)"
echo "Demo settings:    $CONFIG_HOME/TRONEK/TRONEKv2.conf"
# The password reaches a terminal only, never a log that stdout goes to.
if [[ -t 1 ]]; then
  echo "Password to type: $PASSWORD"
else
  echo "Password to type: the ISC_PASSWORD in $PASSWORD_FILE"
fi

# Qt ends the program with an abort when it finds no display; say why first.
display_reachable() {
  [[ -n ${WAYLAND_DISPLAY:-} ]] && return 0
  [[ -n ${DISPLAY:-} ]] || return 1
  local local_display=${DISPLAY#:}
  [[ $local_display == "$DISPLAY" ]] && return 0 # a remote display: let Qt try
  [[ -S /tmp/.X11-unix/X${local_display%%.*} ]]
}
if ! display_reachable; then
  cat >&2 <<EOF

No display to show the wizard on (DISPLAY is '${DISPLAY:-}').
Start it from a graphical session with:
  $START
or on a virtual X server (Debian's xvfb, installed by the set-up):
  Xvfb :99 & DISPLAY=:99 $START
EOF
  exit 1
fi

echo "Starting: $START"
XDG_CONFIG_HOME=$CONFIG_HOME XDG_DATA_HOME=$DATA_HOME exec "$WIZARD"
