# The cases both installers must pass, scripts/install (tests/install_test.sh)
# and install.bat under Wine's cmd (tests/windows/install_bat_test.sh): one
# row each, in a simulator tree of the driver's making. Sourced by a driver
# that defines
#   installer SIMULATOR AIRCRAFT   runs its installer into those folders
#   say_path TEXT                  the expected text in its spelling of paths
# and the variables sim, aircraft (the folders), our_modules (the folder of
# the two modules installed, Tarvek_EngRPM.gau and Tarvek_oil.gau),
# our_panel (the panel.cfg installed) and column (4 for scripts/install, 5
# for install.bat).
# The expected texts write $SIM and $AIRCRAFT for the folders, "-" where a
# case is not the installer's. Sourced first: `check` and its count of
# failures serve the driver's own cases too.

failures=0

check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

install_cases=$(cat <<'END'
# case                                    | prepare          | exit | scripts/install says                                                         | install.bat says                                                             | then
installs into a fresh tree                | fresh            | 0    | installed 2 gauge modules into $SIM/Gauges                                   | 2 installed, 0 already up to date, in $SIM/Gauges                            | copied
the same files again are left alone       | -                | 0    | is already this panel                                                        | 0 installed, 2 already up to date                                            | no_backup
a different panel.cfg is kept             | own_panel        | 0    | kept the panel.cfg that was there as $AIRCRAFT/panel/panel.cfg.backup-       | kept the panel.cfg that was there as $AIRCRAFT/panel/panel.cfg.backup-       | panel_backup
a second one beside the first             | own_panel_again  | 0    | kept the panel.cfg that was there as                                         | kept the panel.cfg that was there as                                         | two_panel_backups
a module of the same name is kept         | own_module       | 0    | kept the Tarvek_oil.gau that was there as $SIM/Gauges/Tarvek_oil.gau.backup- | kept the Tarvek_oil.gau that was there as $SIM/Gauges/Tarvek_oil.gau.backup- | module_backup
a folder named like a module is refused   | module_folder    | 1    | $SIM/Gauges/Tarvek_oil.gau' is there and is not a file; nothing installed    | $SIM/Gauges/Tarvek_oil.gau' is there and is not a file; nothing installed    | nothing_copied
a panel.cfg that is a folder is refused   | panel_folder     | 1    | panel.cfg' is there and is not a file; nothing installed                     | panel.cfg' is there and is not a file; nothing installed                     | nothing_copied
a simulator folder that is not there      | no_simulator     | 1    | the gauges folder '$SIM/Gauges' does not exist                               | the simulator folder '$SIM' does not exist                                   | nothing_copied
a simulator folder without Gauges         | no_gauges_folder | 1    | the gauges folder '$SIM/Gauges' does not exist                               | is not a simulator's folder: it has no Gauges folder                         | nothing_copied
an aircraft folder without a panel folder | no_panel_folder  | 1    | the panel folder '$AIRCRAFT/panel' does not exist                            | is not an aircraft's folder: it has no panel folder                          | nothing_copied
an aircraft folder without aircraft.cfg   | no_aircraft_cfg  | 1    | -                                                                            | is not an aircraft's folder: it has no aircraft.cfg                          | nothing_copied
END
)

# The simulator tree: the Gauges folder, an aircraft with its aircraft.cfg
# and its panel folder.
prepare_fresh() {
    rm -rf -- "$sim"
    mkdir -p -- "$sim/Gauges" "$aircraft/panel"
    echo "[fltsim.0]" >"$aircraft/aircraft.cfg"
}
prepare_own_panel() { echo "my own panel" >"$aircraft/panel/panel.cfg"; }
prepare_own_panel_again() { echo "changed again" >"$aircraft/panel/panel.cfg"; }
prepare_own_module() { prepare_fresh; echo "the user's own" >"$sim/Gauges/Tarvek_oil.gau"; }
prepare_module_folder() { prepare_fresh; mkdir -- "$sim/Gauges/Tarvek_oil.gau"; }
prepare_panel_folder() { prepare_fresh; mkdir -- "$aircraft/panel/panel.cfg"; }
prepare_no_simulator() { rm -rf -- "$sim"; }
prepare_no_gauges_folder() { prepare_fresh; rmdir -- "$sim/Gauges"; }
prepare_no_panel_folder() { prepare_fresh; rmdir -- "$aircraft/panel"; }
prepare_no_aircraft_cfg() { prepare_fresh; rm -- "$aircraft/aircraft.cfg"; }

files_installed() {
    find "$sim" -type f ! -name aircraft.cfg ! -name "*.backup-*" | wc -l
}
then_copied() {
    cmp -s "$our_modules/Tarvek_oil.gau" "$sim/Gauges/Tarvek_oil.gau" &&
        cmp -s "$our_modules/Tarvek_EngRPM.gau" "$sim/Gauges/Tarvek_EngRPM.gau" &&
        cmp -s "$our_panel" "$aircraft/panel/panel.cfg" &&
        test "$(files_installed)" = 3
}
then_no_backup() { then_copied && test "$(find "$sim" -name '*.backup-*' | wc -l)" = 0; }
then_panel_backup() {
    then_copied && grep -qx "my own panel" "$aircraft/panel"/panel.cfg.backup-*
}
then_two_panel_backups() {
    then_copied && test "$(find "$aircraft/panel" -name 'panel.cfg.backup-*' | wc -l)" = 2 &&
        test "$(grep -lx 'my own panel' "$aircraft/panel"/panel.cfg.backup-* | wc -l)" = 1
}
then_module_backup() {
    then_copied && grep -qx "the user's own" "$sim/Gauges"/Tarvek_oil.gau.backup-*
}
then_nothing_copied() { test ! -e "$sim/Gauges/Tarvek_EngRPM.gau" && test ! -f "$aircraft/panel/panel.cfg"; }

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; s=${s%"${s##*[![:space:]]}"}; printf '%s' "$s"; }

# Runs every row for the driver's installer; counts failures in $failures.
run_install_table() {
    local row name prepare exit_code text after output status
    while IFS= read -r row; do
        [[ -z $row || $row == \#* ]] && continue
        IFS='|' read -r -a cells <<<"$row"
        name=$(trim "${cells[0]}")
        prepare=$(trim "${cells[1]}")
        exit_code=$(trim "${cells[2]}")
        text=$(trim "${cells[column - 1]}")
        after=$(trim "${cells[5]}")
        [[ $text == - ]] && continue
        [[ $prepare == - ]] || "prepare_$prepare"
        text=${text//\$SIM/$sim}
        text=${text//\$AIRCRAFT/$aircraft}
        text=$(say_path "$text")
        output=$(installer "$sim" "$aircraft" 2>&1)
        status=$?
        if [[ $status == "$exit_code" && $output == *"$text"* ]] && "then_$after"; then
            echo "ok: $name"
        else
            echo "FAILED: $name"
            echo "  exit $status (expected $exit_code), expected text: $text"
            echo "  output: $output"
            failures=$((failures + 1))
        fi
    done <<<"$install_cases"
}
