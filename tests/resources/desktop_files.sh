#!/usr/bin/env bash
# Installs the desktop component (entry, metainfo, icons) into a temporary prefix and validates the
# installed files with the desktop's own checkers.
set -euo pipefail
build=$1  # the build folder, and the project's version as the second argument
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --component desktop --prefix "$prefix" >/dev/null
id=com.kestrova.CarvaultPCPlayer
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
for n in 48 64 128 256; do
    test -s "$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png"
done
# The release named in the metainfo is the version the player shows.
version=$2
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml"
# The desktop pairs the window by its class, which is the player's application name.
grep -qx 'StartupWMClass=Kestrova Carvault PC Player' "$prefix/share/applications/$id.desktop"
# The GPS export's button is hidden: neither file may offer it.
if grep -qi 'kml' "$prefix/share/applications/$id.desktop" "$prefix/share/metainfo/$id.metainfo.xml"; then
    echo "desktop files offer the hidden KML export" >&2
    exit 1
fi
