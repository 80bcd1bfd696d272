#!/usr/bin/env bash
# scripts/install on a copy of the tree with two fake deliverables: folders
# with blanks and glob characters, a missing or non-folder target refused, a
# different panel.cfg or module kept as a backup (never one written over), the
# same one left alone; what is in a target's place checked before anything is
# copied; links written through; a full disk leaving nothing half written.
#   install_test.sh SCRIPTS_INSTALL
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
source "$(dirname -- "${BASH_SOURCE[0]}")/install_table.sh"

# The fake tree: scripts/install, dist/gau/*.gau, panel/panel.cfg.
repo="$work/repo with blanks"
mkdir -p "$repo/scripts" "$repo/dist/gau" "$repo/panel/flightgear"
echo "<PropertyList/>" >"$repo/panel/flightgear/tarvek-panel.xml"
cp -- "$script" "$repo/scripts/install"
echo one >"$repo/dist/gau/Tarvek_EngRPM.gau"
echo two >"$repo/dist/gau/Tarvek_oil.gau"
echo "[Window Titles]" >"$repo/panel/panel.cfg"
install=("$repo/scripts/install")

run() { # expected exit code, expected text in the output, arguments...
    local expected_exit=$1 expected_text=$2
    shift 2
    local output exit_code
    output=$("${install[@]}" "$@" 2>&1)
    exit_code=$?
    [[ $exit_code == "$expected_exit" && $output == *"$expected_text"* ]] && return 0
    echo "  exit $exit_code, output: $output"
    return 1
}

sim="$work/Flight Sim [1]*"
gauges="$sim/Gauges"
panel="$sim/Aircraft/Twin/panel"
mkdir -p "$gauges" "$panel"
touch "$work/a file"

check "no arguments: usage" run 2 "usage: scripts/install --gauges DIR --panel DIR --flightgear FG_ROOT"
check "an unknown argument" run 2 "unknown argument '--gauge'" --gauge "$gauges"
check "a folder missing after --panel" run 2 "--panel needs a folder" --panel
check "a missing folder" run 1 "the gauges folder '$work/no such' does not exist" --gauges "$work/no such"
check "a file for a folder" run 1 "the panel folder '$work/a file' is not a folder" --panel "$work/a file"
check "nothing installed when one folder is bad" test ! -e "$gauges/Tarvek_oil.gau"

check "installs into folders with blanks and glob characters" \
    run 0 "installed 2 gauge modules into $gauges" --gauges "$gauges" --panel "$panel"
check "both deliverables copied" cmp -s "$repo/dist/gau/Tarvek_oil.gau" "$gauges/Tarvek_oil.gau"
check "panel.cfg copied" cmp -s "$repo/panel/panel.cfg" "$panel/panel.cfg"
check "no stray files" test "$(find "$work" -name '.install.*' | wc -l)" = 0

check "the same panel.cfg is left alone" run 0 "is already this panel" --panel "$panel"
check "and gets no backup" test "$(find "$panel" -name 'panel.cfg.backup-*' | wc -l)" = 0

echo "my own panel" >"$panel/panel.cfg"
check "a different panel.cfg is kept" run 0 "kept the panel.cfg that was there as $panel/panel.cfg.backup-" --panel "$panel"
check "ours replaces it" cmp -s "$repo/panel/panel.cfg" "$panel/panel.cfg"
check "the backup holds the user's panel" grep -qx "my own panel" "$panel"/panel.cfg.backup-*
echo "changed again" >"$panel/panel.cfg"
check "a second backup" run 0 "kept the panel.cfg" --panel "$panel"
check "beside the first, which is unchanged" test "$(grep -lx 'my own panel' "$panel"/panel.cfg.backup-* | wc -l)" = 1
check "two backups" test "$(find "$panel" -name 'panel.cfg.backup-*' | wc -l)" = 2

mkdir "$work/odd panel" "$work/odd panel/panel.cfg"
check "a panel.cfg that is a folder is refused" run 1 "is there and is not a file; nothing installed" --panel "$work/odd panel"

# What is in a module's or the panel's place is checked before anything is
# copied: all or nothing.
fresh() { rm -rf -- "$work/fresh"; mkdir -p "$work/fresh/Gauges" "$work/fresh/panel"; }
fresh
mkdir "$work/fresh/Gauges/Tarvek_oil.gau"
check "a folder named like a module is refused" \
    run 1 "'$work/fresh/Gauges/Tarvek_oil.gau' is there and is not a file; nothing installed" --gauges "$work/fresh/Gauges"
check "and nothing is copied" test "$(find "$work/fresh" -type f | wc -l)" = 0

fresh
ln -s "$work/no such panel.cfg" "$work/fresh/panel/panel.cfg"
check "a panel.cfg linking to nothing is refused" \
    run 1 "is a link to nothing; nothing installed" --gauges "$work/fresh/Gauges" --panel "$work/fresh/panel"
check "before the gauges are copied" test ! -e "$work/fresh/Gauges/Tarvek_oil.gau"

fresh
echo "the user's own" >"$work/fresh/Gauges/Tarvek_oil.gau"
check "a module of the same name is kept" \
    run 0 "kept the Tarvek_oil.gau that was there as $work/fresh/Gauges/Tarvek_oil.gau.backup-" --gauges "$work/fresh/Gauges"
check "its backup holds the user's module" grep -qx "the user's own" "$work/fresh/Gauges"/Tarvek_oil.gau.backup-*
check "ours replaces it" cmp -s "$repo/dist/gau/Tarvek_oil.gau" "$work/fresh/Gauges/Tarvek_oil.gau"

fresh
echo "the real one" >"$work/fresh/real.cfg"
ln -s "$work/fresh/real.cfg" "$work/fresh/panel/panel.cfg"
check "a linked panel.cfg is written through" run 0 "installed $work/fresh/panel/panel.cfg" --panel "$work/fresh/panel"
check "the link stays a link" test -L "$work/fresh/panel/panel.cfg"
check "the file it names is ours" cmp -s "$repo/panel/panel.cfg" "$work/fresh/real.cfg"
check "and what it held is kept" grep -qx "the real one" "$work/fresh/panel"/panel.cfg.backup-*

# An unreadable panel.cfg (reading refused even to the owner; root reads
# anything, so the case runs as nobody when the test runs as root).
fresh
echo "secret" >"$work/fresh/panel/panel.cfg"
chmod 000 "$work/fresh/panel/panel.cfg"
if ((EUID == 0)) && command -v setpriv >/dev/null; then
    chmod 755 "$work" && chmod -R a+rX "$repo" && chmod 777 "$work/fresh/panel"
    install=(setpriv --reuid=nobody --regid=nogroup --clear-groups "$repo/scripts/install")
fi
check "an unreadable panel.cfg is refused" run 1 "cannot read '$work/fresh/panel/panel.cfg'" --panel "$work/fresh/panel"
check "without empty backups" test "$(find "$work/fresh/panel" -name 'panel.cfg.backup-*' | wc -l)" = 0
install=("$repo/scripts/install")
chmod 644 "$work/fresh/panel/panel.cfg"

# A disk that fills while a module is copied (a file size limit stands for
# it): the copy fails, no partial file stays, the old module is untouched.
fresh
head -c 200000 /dev/zero >"$repo/dist/gau/Tarvek_big.gau"
echo "old" >"$work/fresh/Gauges/Tarvek_big.gau"
check "a full disk fails the install" bash -c 'trap "" XFSZ; ulimit -f 100; "$@" >/dev/null 2>&1; (($? == 1))' _ \
    "${install[@]}" --gauges "$work/fresh/Gauges"
check "and leaves no partial file" test "$(find "$work/fresh" -name '.install.*' | wc -l)" = 0
check "and the old module as it was" grep -qx "old" "$work/fresh/Gauges/Tarvek_big.gau"
rm "$repo/dist/gau/Tarvek_big.gau"

# FlightGear's protocol file, into its data folder's Protocol folder.
fresh
mkdir -p "$work/fresh/fgdata/Protocol"
check "the FlightGear protocol is installed" \
    run 0 "installed $work/fresh/fgdata/Protocol/tarvek-panel.xml" --flightgear "$work/fresh/fgdata"
check "as it is" cmp -s "$repo/panel/flightgear/tarvek-panel.xml" "$work/fresh/fgdata/Protocol/tarvek-panel.xml"
echo "<PropertyList>older</PropertyList>" >"$work/fresh/fgdata/Protocol/tarvek-panel.xml"
check "an older one is kept" run 0 "kept the tarvek-panel.xml that was there as" --flightgear "$work/fresh/fgdata"
check "a folder without Protocol/ is refused" run 1 "has no Protocol folder" --flightgear "$work/fresh/Gauges"

# The cases install.bat shares, in a simulator tree with blanks and glob
# characters in its name.
sim="$work/table/Flight Sim [2]*"
aircraft="$sim/Aircraft/Twin Engine"
our_modules="$repo/dist/gau"
our_panel="$repo/panel/panel.cfg"
column=4
installer() { "${install[@]}" --gauges "$1/Gauges" --panel "$2/panel"; }
say_path() { printf '%s' "$1"; }
run_install_table

rm "$repo"/dist/gau/*.gau
check "no deliverables built" run 1 "no deliverables in $repo/dist/gau: build them first (scripts/run)" --gauges "$gauges"

((failures == 0)) || { echo "$failures failed"; exit 1; }
