#!/usr/bin/env bash
# The bash completion of morvane1-cli offers, where a command takes a file,
# the files of that kind: histories, state files, and the export's output
# after the format it is given (*.csv by default, *.xyz after --format xyz,
# *.html after --format html, wherever on the line --format stands).
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.csv b.xyz C.XYZ h.mrvh s.mrv1 notes.txt p.html
mkdir folder
# shellcheck disable=SC1090
source "$completion"
failures=0
# check CWORD EXPECTED WORDS...: the offers at word CWORD, sorted, space-separated.
check() {
    local cword=$1 expected=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$cword
    COMPREPLY=()
    _morvane1_cli 2>/dev/null
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | grep . | sort | tr '\n' ' ')
    if [ "${got% }" != "$expected" ]; then
        echo "FAIL: [$*] at word $cword offers '${got% }', not '$expected'"
        failures=$((failures + 1))
    fi
}
check 4 "a.csv folder" morvane1-cli history export h.mrvh ""
check 6 "C.XYZ b.xyz folder" morvane1-cli history export --format xyz h.mrvh ""
check 4 "C.XYZ b.xyz folder" morvane1-cli history export h.mrvh "" --format xyz
check 6 "a.csv folder" morvane1-cli history export --format csv h.mrvh ""
check 6 "folder p.html" morvane1-cli history export --format html h.mrvh ""
check 4 "csv html xyz" morvane1-cli history export --format ""
check 4 "none step time" morvane1-cli history export --label ""
check 3 "folder h.mrvh" morvane1-cli history export ""
check 2 "folder s.mrv1" morvane1-cli info ""
check 1 "history info run square" morvane1-cli ""
if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "completion offers checked"
