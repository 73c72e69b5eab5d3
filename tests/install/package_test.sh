#!/usr/bin/env bash
# Makes the Debian package from the build (cpack, into a temporary folder)
# and checks what a distribution checks: the control fields (maintainer,
# the X11 platform plugin's package in Depends, bash-completion in
# Recommends), usr/share/doc/morvane1 with the DEP-5 copyright and the
# changelog of this version, the maintainer scripts that compile and clean
# the Python module, the hardening of every ELF file and no .comment
# section, and lintian --pedantic without errors or warnings (info tags are
# printed). Exit 77 (skipped) without cpack's tools.
#   package_test.sh BUILD VERSION
set -uo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for t in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog readelf; do
    command -v "$t" >/dev/null || { echo "missing tool $t (scripts/deps.sh installs it)"; exit 77; }
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/out/morvane1_*.deb) || exit 1
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
field() { sed -n "s/^$1: //p" "$work/control/control"; }

[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
field Depends | grep -Eq '(^|, )(libqt6gui6|qt6-qpa-plugins)( |,|$)' || fail "Depends lacks the platform plugin's package: $(field Depends)"
field Recommends | grep -Eq '(^|, )bash-completion(,|$)' || fail "Recommends lacks bash-completion: $(field Recommends)"

doc=$work/root/usr/share/doc/morvane1
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$doc/copyright" ||
    fail "no DEP-5 copyright"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright does not give GPL-3+"
[ -f "$doc/changelog.gz" ] || fail "no changelog.gz"
zcat "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the changelog's last version is not $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(field Maintainer)" ] ||
    fail "the changelog is not signed by the maintainer"
find "$work/root" -name __pycache__ | grep -q . && fail "the package holds compiled Python files"
if find "$work/root" -name '*.py' | grep -q .; then
    grep -q 'py3compile -p morvane1' "$work/control/postinst" || fail "postinst does not compile the module"
    grep -q 'py3clean -p morvane1' "$work/control/prerm" || fail "prerm does not clean the module"
fi

# Every ELF file: position-independent, full RELRO, stack protector,
# fortified calls where it makes any, no .comment.
elves=0
while IFS= read -r f; do
    file -b "$f" | grep -q ELF || continue
    elves=$((elves + 1))
    name=${f#"$work/root"}
    readelf -h "$f" | grep -q 'Type: *DYN' || fail "$name: not position-independent"
    readelf -lW "$f" | grep -q GNU_RELRO || fail "$name: no RELRO"
    readelf -dW "$f" | grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' || fail "$name: not bound now"
    readelf -SW "$f" | grep -q '\.comment' && fail "$name: has a .comment section"
    symbols=$(readelf -sW --dyn-syms "$f")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name: no stack protector"
    grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "$name: no fortified calls"
done < <(find "$work/root/usr/bin" "$work/root/usr/lib" -type f 2>/dev/null)
[ "$elves" -ge 2 ] || fail "only $elves ELF files in the package"

if command -v lintian >/dev/null; then
    suppress=()
    [ "$(cat "$build/debian/local-only")" = ON ] && suppress=(--suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog)
    lintian --pedantic --display-info --fail-on error,warning "${suppress[@]}" "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian"
    cat "$work/lintian.log"
else
    echo "note: lintian is not installed; the package was not linted"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "package $(basename "$deb") checked"
