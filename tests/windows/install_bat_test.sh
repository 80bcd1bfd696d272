#!/usr/bin/env bash
# install.bat under Wine's cmd: the cases it shares with scripts/install
# (tests/install_table.sh), in a simulator tree under "Program Files (x86)",
# then its own: it asks for both folders when given none, --help, an unknown
# or extra argument refused, a release unpacked without its modules.
#   install_bat_test.sh INSTALL.BAT     (with WINEPREFIX set, its server running)
set -uo pipefail
bat=$1
[[ -n ${WINEPREFIX:-} ]] || { echo "install_bat_test.sh: set WINEPREFIX to a prefix of its own" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
source "$(dirname -- "${BASH_SOURCE[0]}")/../install_table.sh"

# The release as a pilot unpacks it: install.bat with its CRLF line ends,
# Gauges\, panel\panel.cfg.
release="$work/release (unpacked)"
mkdir -p "$release/Gauges" "$release/panel"
sed 's/\r*$/\r/' "$bat" >"$release/install.bat"
echo one >"$release/Gauges/Tarvek_EngRPM.gau"
echo two >"$release/Gauges/Tarvek_oil.gau"
echo "[Window Titles]" >"$release/panel/panel.cfg"

windows_path() { winepath -w "$1" 2>/dev/null; }

# Run from its folder, as a pilot runs it there; cmd's output ends its lines
# with CR LF.
run_bat() { (cd "$release" && wine cmd /c install.bat "$@" 2>&1) | tr -d '\r'; return "${PIPESTATUS[0]}"; }

sim="$work/Program Files (x86)/Flight Sim"
aircraft="$sim/Aircraft/Twin Engine"
mkdir -p "$sim"
our_modules="$release/Gauges"
our_panel="$release/panel/panel.cfg"
column=5
win_sim=$(windows_path "$sim")
win_aircraft=$(windows_path "$aircraft")
installer() { run_bat "$(windows_path "$1")" "$(windows_path "$2")"; }
say_path() {
    local text=${1//"$aircraft"/$win_aircraft}
    text=${text//"$sim"/$win_sim}
    printf '%s' "${text//\//\\}"
}
run_install_table

expect() { # expected exit code, expected text, then the arguments (or "<" INPUT)
    local expected_exit=$1 expected_text=$2 output status
    shift 2
    if [[ ${1:-} == "<" ]]; then
        output=$(printf '%s' "$2" | run_bat)
    else
        output=$(run_bat "$@")
    fi
    status=$?
    [[ $status == "$expected_exit" && $output == *"$expected_text"* ]] && return 0
    echo "  exit $status, output: $output"
    return 1
}

# Wine's set /p takes all that a pipe holds as its first answer: what is
# typed cannot be given here, so the case is the questions and an empty
# answer refused.
prepare_fresh
check "asks for both folders when given none" \
    expect 2 "Simulator folder (the one with the Gauges folder): Aircraft folder" "<" ""
check "and refuses an empty answer" expect 2 "the simulator folder needs a name" "<" ""
check "installing nothing" then_nothing_copied
check "--help prints the usage" expect 0 'usage: install.bat "SIMULATOR FOLDER" "AIRCRAFT FOLDER"' --help
check "an unknown argument is refused" expect 2 "unknown argument '--gauges'" --gauges "$win_sim"
check "a third argument is refused" expect 2 "too many arguments" "$win_sim" "$win_aircraft" extra
check "an empty folder name is refused" expect 2 "the aircraft folder needs a name" "$win_sim" ""
rm -- "$release"/Gauges/*.gau
prepare_fresh
check "a release without its modules installs nothing" expect 1 "no gauge modules in" "$win_sim" "$win_aircraft"
check "and copies nothing" then_nothing_copied

((failures == 0)) || { echo "$failures failed"; exit 1; }
