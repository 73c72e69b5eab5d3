#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install) and checks
# the installed program from there: the files in their places, the versions,
# a short run that gives the build's bytes, the Python module, the desktop
# entry, the AppStream description, the file types, the manual pages (which
# name every command and option of morvane1-cli), the completion, and the
# installed window program under Xvfb opening a file named on its command
# line.
#   install_test.sh BUILD VERSION BUILD_CLI XVFB_TEST APP_ID PYTHON_BUILT(0|1)
set -uo pipefail
build=$1 version=$2 build_cli=$3 xvfb_test=$4 app_id=$5 python_built=$6
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "missing tool $1 (scripts/deps.sh installs it)"; exit 77; }; }
for t in desktop-file-validate appstreamcli xmllint man update-mime-database file; do need "$t"; done

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
share=$prefix/share

# Every file in its place.
for f in bin/morvane1 bin/morvane1-cli share/morvane1/help/VivIraZi.hlp share/morvane1/help/HlpArtPl.hlp \
         share/applications/morvane1.desktop share/mime/packages/morvane1.xml \
         "share/metainfo/$app_id.metainfo.xml" share/icons/hicolor/scalable/apps/morvane1.svg \
         share/bash-completion/completions/morvane1-cli; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for page in morvane1 morvane1-cli; do
    compgen -G "$prefix/share/man/man1/$page.1*" >/dev/null || fail "not installed: the manual page $page(1)"
done
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/morvane1.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon ${size}x${size}: $(file "$png")"
done

# The versions, and a short run from the prefix that gives the build's bytes.
cli=$prefix/bin/morvane1-cli
cd "$work" || exit 1
# --version: the name and version, then the copyright and the licence.
for program in morvane1 morvane1-cli; do
    text=$("$prefix/bin/$program" --version)
    [ "$(head -n 1 <<<"$text")" = "$program $version" ] || fail "$program --version: $text"
    grep -q "^License GPL-3.0-or-later: GNU GPL version 3 or later" <<<"$text" || fail "$program --version has no licence: $text"
done
"$cli" square "$work/sq.mrv1" --dt 0.001 &&
    "$cli" run "$work/sq.mrv1" "$work/out.mrv1" --steps 25 --threads 2 --history "$work/run.mrvh" --every 5 >/dev/null ||
    fail "installed morvane1-cli run"
"$build_cli" run "$work/sq.mrv1" "$work/ref.mrv1" --steps 25 --threads 1 >/dev/null
cmp -s "$work/out.mrv1" "$work/ref.mrv1" || fail "the installed tool's run differs from the build's"

# The Python package from the prefix's site folder, with Debian's python3.
package=$(find "$prefix" -path '*python*' -name __init__.py -path '*/morvane1/*' | head -n 1)
if [ -n "$package" ]; then
    site=$(dirname "$(dirname "$package")")
    (cd "$work" && PYTHONPATH=$site /usr/bin/python3 -B -c "
import sys, morvane1
assert morvane1.__file__.startswith(sys.argv[3]), morvane1.__file__
assert morvane1.__version__ == '$version', morvane1.__version__
s = morvane1.load(sys.argv[1])
s.step(25, threads=2)
s.save(sys.argv[2])
" "$work/sq.mrv1" "$work/py.mrv1" "$site") || fail "import morvane1 from $site"
    cmp -s "$work/py.mrv1" "$work/ref.mrv1" || fail "the installed module's run differs from the tool's"
elif [ "$python_built" = 1 ]; then
    fail "the Python module was built but not installed"
fi

# Desktop entry, AppStream description, file types.
# Not even a hint (two main categories put the entry in two menus).
desktop-file-validate "$share/applications/morvane1.desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate"
[ -s "$work/desktop.log" ] && { cat "$work/desktop.log"; fail "desktop-file-validate has remarks"; }
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/as.log" 2>&1 || { cat "$work/as.log"; fail "appstreamcli validate"; }
xmllint --noout "$share/mime/packages/morvane1.xml" || fail "xmllint of the file types"
XDG_DATA_DIRS=$share:/usr/share update-mime-database "$share/mime" 2>"$work/mime.log"
[ -s "$work/mime.log" ] && { cat "$work/mime.log"; fail "update-mime-database complained"; }
grep -q ':application/x-morvane1-state:\*\.mrv1' "$share/mime/globs2" || fail "no *.mrv1 glob in the MIME database"
grep -q ':application/x-morvane1-history:\*\.mrvh' "$share/mime/globs2" || fail "no *.mrvh glob in the MIME database"
grep -q '^application/x-morvane1-history application/vnd.sqlite3$' "$share/mime/subclasses" ||
    fail "a history is not an SQLite database in the MIME database"
# What a desktop (here GNOME's way, through GLib) makes of a real state file
# and a real history with the prefix's file types.
if command -v gio >/dev/null && command -v xdg-mime >/dev/null; then
    for f in sq.mrv1:application/x-morvane1-state run.mrvh:application/x-morvane1-history; do
        type=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$work/nohome XDG_DATA_DIRS=$share:/usr/share \
               xdg-mime query filetype "$work/${f%%:*}")
        [ "$type" = "${f#*:}" ] || fail "${f%%:*} is '$type', not ${f#*:}"
    done
fi

# The manual pages render, and morvane1-cli's names every command and option
# its --help shows; so does the completion.
for page in morvane1 morvane1-cli; do
    MANWIDTH=80 man -l "$share/man/man1/$page.1"* >"$work/$page.txt" 2>"$work/$page.err" || fail "man -l $page"
    [ -s "$work/$page.err" ] && { cat "$work/$page.err"; fail "man -l $page warned"; }
    grep -q '^NAME' "$work/$page.txt" || fail "$page(1) has no NAME"
done
completion=$share/bash-completion/completions/morvane1-cli
bash -n "$completion" || fail "completion syntax"
commands=("" $("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'))
for c in $("$cli" history --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'); do commands+=("history $c"); done
for c in "${commands[@]}"; do
    # shellcheck disable=SC2086
    help=$("$cli" $c --help)
    [ -n "$c" ] && { grep -qw -- "${c##* }" "$work/morvane1-cli.txt" || fail "man morvane1-cli lacks the command '$c'"; }
    [ -n "$c" ] && { grep -qw -- "${c##* }" "$completion" || fail "the completion lacks the command '$c'"; }
    for option in $(grep -o -- '--[a-z0-9][a-z0-9-]*' <<<"$help" | sort -u); do
        grep -q -- "$option\b" "$work/morvane1-cli.txt" || fail "man morvane1-cli lacks $option of '$c'"
        [ "$option" = --help ] || grep -q -- "$option\b" "$completion" || fail "the completion lacks $option of '$c'"
    done
done
for code in 0 1 2 3 130 143; do
    grep -Eq "^ +$code\b|^ +[0-9, ]*\b$code\b" "$work/morvane1-cli.txt" || fail "man morvane1-cli lacks exit status $code"
done
# Code 2 is also the output that is an input, as the README says.
sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$work/morvane1-cli.txt" | tr -s ' \n' ' ' | grep -q "OUT is the same file as IN" ||
    fail "man morvane1-cli: exit status 2 does not name an output that is an input"
for page in morvane1 morvane1-cli; do
    grep -q "GPL-3.0-or-later" "$work/$page.txt" || fail "$page(1) does not give the licence"
done

# The installed window program under Xvfb, started with a state file.
if command -v xvfb-run >/dev/null && [ -x "$xvfb_test" ]; then
    MORVANE1_PROGRAM=$prefix/bin/morvane1 QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1024x768x24 -wr" "$xvfb_test" fileArgumentShowsAsLoadedAtStart >"$work/xvfb.log" 2>&1 ||
        { cat "$work/xvfb.log"; fail "the installed program with a file argument"; }
else
    echo "note: no xvfb-run; the installed window program was not started"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed program checked in $prefix"
