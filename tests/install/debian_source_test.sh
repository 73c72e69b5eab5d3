#!/usr/bin/env bash
# Checks debian/ against the source tree and the build, so that
# dpkg-buildpackage does not fail late on what a quick look finds: the
# changelog parses, its latest upstream version is the project's and each
# entry keeps a signature and date of its own; every path that the copyright
# file's Files: paragraphs name exists; every file the build installs goes
# into exactly one binary package (debian/*.install), as dh_missing demands;
# the Python package's files go to python3-morvane1 and nothing of Qt does;
# and no maintainer script calls the cache tools that dpkg triggers run.
# Exit 77 (skipped) without dpkg-parsechangelog.
#   debian_source_test.sh SOURCE BUILD VERSION
set -uo pipefail
source=$1 build=$2 version=$3
command -v dpkg-parsechangelog >/dev/null || { echo "missing dpkg-parsechangelog (dpkg-dev)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
debian=$source/debian

# The changelog.
latest=$(dpkg-parsechangelog -l "$debian/changelog" -S Version) || fail "debian/changelog does not parse"
upstream=${latest#*:}
upstream=${upstream%-*}
[ "$upstream" = "$version" ] || fail "debian/changelog's latest version $latest is not of $version (CMakeLists.txt)"
[[ $latest == *-* ]] || fail "debian/changelog's $latest has no Debian revision (the package is not native)"
entries=$(dpkg-parsechangelog -l "$debian/changelog" --all -S Version | wc -l)
signed=$(grep -Ec '^ -- [^<>]+ <[^<>@ ]+@[^<>@ ]+>  [A-Z][a-z]{2}, [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} [-+][0-9]{4}$' \
         "$debian/changelog")
[ "$signed" -eq "$entries" ] || fail "debian/changelog: $entries entries but $signed signature lines with a date"

# Every Files: pattern of the copyright file matches something in the tree.
while IFS= read -r pattern; do
    [ "$pattern" = "*" ] && continue
    # shellcheck disable=SC2086
    compgen -G "$source/$pattern" >/dev/null || fail "debian/copyright names $pattern, which is not in the source"
done < <(sed -n 's/^Files: *//p' "$debian/copyright" | tr ' ' '\n' | grep .)

# What the build installs under /usr, each file in one package.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
(cd "$work/root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
[ -s "$work/installed" ] || fail "nothing installed"
for list in "$debian"/*.install; do
    package=$(basename "$list" .install)
    while IFS= read -r entry; do
        [ -z "$entry" ] && continue
        matched=$(grep -E "^${entry//./\\.}(/|$)" "$work/installed")
        [ -n "$matched" ] || fail "$package.install names $entry, which the build does not install"
        sed "s|^|$package |" <<<"$matched" >>"$work/owners"
    done <"$list"
done
while IFS= read -r f; do
    n=$(awk -v f="$f" '$2 == f' "$work/owners" | wc -l)
    [ "$n" -eq 1 ] || fail "$f goes into $n binary packages (debian/*.install)"
done <"$work/installed"
grep -E '^python3-morvane1 ' "$work/owners" | grep -v ' usr/lib/python3/dist-packages/morvane1/' &&
    fail "python3-morvane1 holds files outside the Python package"
grep -E '^morvane1 usr/lib/python3' "$work/owners" && fail "morvane1 holds the Python package"
# The module needs no Qt: its extension links none.
for so in $(awk '$1 == "python3-morvane1" && $2 ~ /\.so$/ {print $2}' "$work/owners"); do
    readelf -dW "$work/root/$so" | grep -i 'NEEDED.*Qt' && fail "$so links Qt"
done

# The caches of menus, file types and icons are the triggers' work.
for script in "$debian"/*.postinst "$debian"/*.postrm "$debian"/*.prerm "$debian"/*.preinst; do
    [ -e "$script" ] || continue
    grep -Eq 'update-mime-database|update-desktop-database|gtk-update-icon-cache|py3compile|py3clean' "$script" &&
        fail "$(basename "$script") calls by hand what triggers or dh_python3 do"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "debian/ agrees with the source and the build ($(wc -l <"$work/installed") installed files)"
