#!/usr/bin/env bash
# The window program's command-line mistakes are answered on stderr with
# exit code 2 before it asks for a display, as --help and --version are
# answered with 0: run here with no display at all (no DISPLAY, no
# WAYLAND_DISPLAY, the X11 platform asked for), where creating the window
# would abort.
#   usage_without_display_test.sh PROGRAM
set -uo pipefail
program=$1
failures=0
# check CODE MESSAGE ARGS...: exit code and a line of stderr.
check() {
    local code=$1 message=$2
    shift 2
    local err got
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$program" "$@" 2>&1 >/dev/null)
    got=$?
    if [ "$got" -ne "$code" ] || ! grep -qF -- "$message" <<<"$err"; then
        echo "FAIL: morvane1 $* exits $got (not $code) and says: $err"
        failures=$((failures + 1))
    fi
}
check 2 "morvane1: unknown option '--bogus' (see --help)" --bogus
check 2 "morvane1: one file at a time (see --help)" a.mrv1 b.mrv1
check 2 "morvane1: unknown option '--bogus'" -platform xcb --bogus
check 0 "" --version
check 0 "" --help
if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "usage errors answered without a display"
