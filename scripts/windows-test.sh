#!/usr/bin/env bash
# The Windows leg of the tests, on Debian 12 as root: builds the Windows
# programs, their tests and the installer (scripts/windows-build.sh), and
# runs them under Wine on Xvfb against the Firebird server on loopback
# (scripts/setup.sh starts it): the test programs, tronek-transfer's check,
# run and verify on the fixture pair through the registry, the missing
# client library, and the installer installed and uninstalled silently.
# Wine reaches the Linux client through the test-only fbclient.dll of
# ../shared/windows/tools/fbshim, and isql through its isqlbridge; both live
# in the test prefix alone.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TOOLS=$ROOT/../shared/windows/tools
BUILD=$ROOT/${WINDOWS_BUILD_DIR:-build-windows}
started=$SECONDS
step() { echo "== $1 ($((SECONDS - started)) s)"; }

bash scripts/install-packages.sh wine wine64 wine64-tools fonts-wine xvfb xauth firebird3.0-utils python3

step "build"
bash scripts/windows-build.sh

step "wine prefix"
W=$BUILD/wine
bash "$TOOLS/fbshim/build-shim.sh" "$TOOLS/fbshim/names-with-tests.txt" "$W/shim" >/dev/null
bash "$TOOLS/isqlbridge/build-bridge.sh" "$W/bridge" >/dev/null
export WINEPREFIX=$W/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLPATH=$W/shim:$W/bridge
rm -rf "$WINEPREFIX"
logs=$W/logs
rm -rf "$logs"
mkdir -p "$logs"

if [[ -z ${FB_TEST_PASSWORD:-} ]]; then
  FB_TEST_PASSWORD=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
fi
export FB_TEST_PASSWORD

# The fixture pair, made by the Linux isql, in a folder the server may write.
pair=$(mktemp -d /tmp/tronek-wine-XXXXXX)
chmod 777 "$pair"
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$pair"
}
trap cleanup EXIT
isql() { ISC_USER=SYSDBA ISC_PASSWORD=$FB_TEST_PASSWORD isql-fb -q -b -ch UTF8 "$@"; }
for db in DB.FDB TRONEK_DB_2.0.7.FDB; do
  echo "CREATE DATABASE 'localhost:$pair/$db' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;" | isql
done
cat tests/fixtures/schema_2_0_6.sql tests/fixtures/data_2_0_6.sql | isql "localhost:$pair/DB.FDB"
isql "localhost:$pair/TRONEK_DB_2.0.7.FDB" <tests/fixtures/schema_2_0_7.sql

# The wizard's settings in the registry name the old database.
bash "$TOOLS/wine-prefix.sh" "$W/shim" "$W/bridge" "$pair/DB.FDB"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$W/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [[ -s $W/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$W/display")

# From here on a failed check is counted, not the end of the script.
set +e
failures=0
expect() { # NAME EXPECTED-EXIT ACTUAL-EXIT [CONDITION-RESULT]
  if [[ $2 == "$3" && ${4:-0} == 0 ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1 (exit $3, expected $2)"
    failures=$((failures + 1))
  fi
}

step "tronek-transfer on the fixture pair"
cli=$BUILD/cli/tronek-transfer.exe
run_cli() { # OUT-FILE ARGS...: exit code in $code
  local out=$1; shift
  code=0
  wine "$cli" "$@" >"$out" 2>"$out.err" </dev/null || code=$?
}
ISC_PASSWORD=$FB_TEST_PASSWORD run_cli "$logs/check.out" check
expect "check on the settings' databases" 0 "$code"
# The log's time in Windows' regional format, here one of the operator's own.
wine reg add 'HKCU\Control Panel\International' /v sTimeFormat /t REG_SZ /d 'HH.mm.ss' /f >/dev/null
ISC_PASSWORD=$FB_TEST_PASSWORD run_cli "$logs/run.out" run --log 'C:\run.log'
wine reg delete 'HKCU\Control Panel\International' /v sTimeFormat /f >/dev/null
grep -q "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!" "$logs/run.out"
expect "run commits" 0 "$code" $?
grep -qE '^\[[0-9]{2}\.[0-9]{2}\.[0-9]{2}\]  Перенос таблицы пользователей:' "$logs/run.out"
expect "the log's time follows the regional format" 0 0 $?
cmp -s <(tr -d '\r' <"$logs/run.out") <(tr -d '\r' <"$WINEPREFIX/drive_c/run.log")
expect "run's log file is its output" 0 0 $?
ISC_PASSWORD=$FB_TEST_PASSWORD run_cli "$logs/verify.out" verify
expect "verify agrees" 0 "$code"
# Standard input from NUL is no terminal: no password asked there.
code=0
wine cmd /c "$(winepath -w "$cli") check < NUL" >"$logs/nul.out" 2>&1 || code=$?
grep -q "Нет пароля" "$logs/nul.out"
expect "no password with standard input from NUL" 2 "$code" $?
ISC_PASSWORD=$FB_TEST_PASSWORD run_cli "$logs/same.out" check --old "localhost:$pair/DB.FDB" \
  --new "localhost:$pair/DB.FDB"
expect "the same database on both sides is refused" 2 "$code"
ISC_PASSWORD=$FB_TEST_PASSWORD run_cli "$logs/same.out" run --old "localhost:$pair/DB.FDB" \
  --new "127.0.0.1:$pair/DB.FDB"
expect "the same database under another host name is refused" 2 "$code"

step "the client library"
beside=$(mktemp -d /tmp/tronek-client-XXXXXX)
cp "$cli" "$beside/"
echo "no library" >"$beside/gds32.dll"
code=0
WINEDLLOVERRIDES="fbclient=d" wine "$beside/tronek-transfer.exe" check --old h:a --new h:b \
  >"$logs/noclient.out" 2>&1 </dev/null || code=$?
grep -q "Не найдена клиентская библиотека Firebird: искали gds32.dll, затем fbclient.dll" "$logs/noclient.out" &&
  grep -q "gds32.dll не загружается" "$logs/noclient.out" &&
  grep -q "рядом с программой: $(winepath -w "$beside" | sed 's/\\/\\\\/g')" "$logs/noclient.out"
expect "no client library: exit 6, naming what was looked for and where" 6 "$code" $?
# (The window's tests write their own settings into the registry.)
code=0
(cd /tmp && WINEDLLOVERRIDES="fbclient=d" wine "$BUILD/tests/test_app.exe" \
  --gtest_filter='*WithoutTheClientLibrary*' >"$logs/noclient-window.log" 2>&1 </dev/null) || code=$?
grep -q '^\[       OK \] ConnectedWizardTest.WithoutTheClientLibrary' "$logs/noclient-window.log"
expect "no client library: the window's connection boxes say what was looked for" 0 "$code" $?
# The unusable gds32.dll beside the program is passed over for fbclient.dll.
code=0
ISC_PASSWORD=$FB_TEST_PASSWORD wine "$beside/tronek-transfer.exe" verify --old "localhost:$pair/DB.FDB" \
  --new "localhost:$pair/TRONEK_DB_2.0.7.FDB" >"$logs/fallback.out" 2>&1 </dev/null || code=$?
expect "fbclient.dll taken where gds32.dll cannot be loaded" 0 "$code"
rm -rf "$beside"

step "the test programs"
# What cannot run under Wine, with the reason in docs/windows.md.
declare -A exclude=(
  [app]="WindowLayout.ControlsStandWhereTheirTableSaysInTabOrder:WizardTest.SettingsAreReadVerbatim:QtOperator.FileExistsOnlyForFilesFollowingLinks"
  [cli]="CommandLineSettings.*:Cases/CommandLine.*/NoSettings*:Cases/CommandLine.*/SettingsFileAsTheWindowCreatesIt:Cases/CommandLine.*/SettingsWithoutPath:Cases/JsonError.*/NoSettings:Cases/CommandLine.*/LogFileThatCannotBeOpened:CommandLineRun.LogFileOnAFullDiskIsReportedAndTheRunStillCommits"
)
pids=()
areas=(cli transfer app db settings logformat log)
for area in "${areas[@]}"; do
  filter=${exclude[$area]:-}
  (cd /tmp && wine "$BUILD/tests/test_$area.exe" ${filter:+"--gtest_filter=-$filter"} \
    >"$logs/test_$area.log" 2>&1 </dev/null) &
  pids+=($!)
done
for i in "${!areas[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  area=${areas[$i]}
  grep -E '^\[  (PASSED|FAILED)  \]|^\[  SKIPPED \]' "$logs/test_$area.log" | sed "s/^/test_$area: /" || true
  expect "test_$area.exe" 0 "$code"
  ((code == 0)) || grep -E '^\[  FAILED  \]' "$logs/test_$area.log" | sort -u | head -20 || true
done

step "the installer"
installer=$(ls "$BUILD"/transfer-wizard-*-win64.exe)
code=0
wine "$installer" /S '/D=C:\TronekWizard' || code=$?
target=$WINEPREFIX/drive_c/TronekWizard
test -f "$target/bin/TransferWizard.exe" && test -f "$target/bin/tronek-transfer.exe" &&
  test -f "$target/QT-LGPL-NOTE.txt" &&
  test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Transfer Wizard/Transfer Wizard.lnk" &&
  wine 'C:\TronekWizard\bin\tronek-transfer.exe' --version | grep -q "^tronek-transfer "
expect "installs silently: both programs, the licence note, the Start-menu entry" 0 "$code" $?
code=0
wine 'C:\TronekWizard\Uninstall.exe' /S || code=$?
# The uninstaller works from a copy of itself, which it starts and leaves.
for _ in $(seq 1 100); do [[ -e $target ]] || break; sleep 0.2; done
test ! -e "$target" && test ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Transfer Wizard"
expect "uninstalls silently, leaving nothing" 0 "$code" $?

step "done"
echo "Windows leg: $failures failed, in $((SECONDS - started)) s"
((failures == 0))
