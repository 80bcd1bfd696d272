#!/usr/bin/env bash
# Every script of scripts/ answers --help with its usage and exit 0, and
# refuses an unknown argument with exit 2 before it does any work.
#   scripts_help_test.sh SCRIPTS_DIR
set -uo pipefail
failures=0
for script in "$1"/*; do
    name=scripts/$(basename -- "$script")
    output=$("$script" --help 2>&1)
    status=$?
    if [[ $status == 0 && $output == *"$name"* ]]; then echo "ok: $name --help"; else
        echo "FAILED: $name --help: exit $status, output: $(head -3 <<<"$output")"
        failures=$((failures + 1))
    fi
    output=$("$script" --no-such-option 2>&1)
    status=$?
    if [[ $status == 2 && $output == *"no-such-option"* ]]; then echo "ok: $name refuses an unknown argument"; else
        echo "FAILED: $name --no-such-option: exit $status, output: $(head -3 <<<"$output")"
        failures=$((failures + 1))
    fi
done
((failures == 0)) || { echo "$failures failed"; exit 1; }
