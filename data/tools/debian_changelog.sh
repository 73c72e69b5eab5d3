#!/bin/sh
# Writes the Debian changelog of the package (a native package's
# usr/share/doc/PACKAGE/changelog) from CHANGELOG.md: every
# "## VERSION (YYYY-MM-DD)" heading becomes an entry, every "- " item a
# "  * " line reflowed to 78 columns, backquotes dropped, and the entry is
# signed by MAINTAINER at midnight UTC of its date. Lines outside a version
# (the file's title and preface) are left out.
#   debian_changelog.sh CHANGELOG.md PACKAGE "Name <address>" > changelog
set -eu
[ $# -eq 3 ] || { echo "usage: $0 CHANGELOG.md PACKAGE MAINTAINER" >&2; exit 2; }
export LC_ALL=C TZ=UTC
# Each heading's date in the form Debian wants, passed to awk by version.
dates=$(sed -n 's/^## *\([^ ]*\) *(\([0-9-]*\)).*$/\1 \2/p' "$1" | while read -r version day; do
    printf '%s=%s\n' "$version" "$(date -R -u -d "$day")"
done)
[ -n "$dates" ] || { echo "$1: no '## VERSION (YYYY-MM-DD)' heading" >&2; exit 1; }
awk -v package="$2" -v maintainer="$3" -v dates="$dates" '
function flush_item(   words, n, i, line) {
    if (item == "") return
    gsub(/`/, "", item)
    n = split(item, words, /[ \t]+/)
    line = "  *"
    for (i = 1; i <= n; i++) {
        if (words[i] == "") continue
        if (length(line) + 1 + length(words[i]) > 78 && line != "  *" && line != "   ") {
            print line
            line = "   "
        }
        line = line " " words[i]
    }
    print line
    item = ""
}
function close_entry() {
    flush_item()
    if (version != "") { print ""; print " -- " maintainer "  " when[version]; }
}
BEGIN {
    n = split(dates, pairs, "\n")
    for (i = 1; i <= n; i++) { eq = index(pairs[i], "="); when[substr(pairs[i], 1, eq - 1)] = substr(pairs[i], eq + 1) }
}
/^## / {
    close_entry()
    if (version != "") print ""
    version = $2
    print package " (" version ") unstable; urgency=medium"
    print ""
    next
}
version == "" { next }
/^- / { flush_item(); item = substr($0, 3); next }
/^[ \t]+[^ \t]/ { if (item != "") { sub(/^[ \t]+/, ""); item = item " " $0 } next }
/^[ \t]*$/ { flush_item(); next }
{ print FILENAME ": line " NR " is neither an item nor its continuation: " $0 > "/dev/stderr"; bad = 1; exit 1 }
END { if (bad) exit 1; close_entry() }
' "$1"
