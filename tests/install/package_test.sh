#!/usr/bin/env bash
# Builds the Debian package as `make package` does, into a temporary folder,
# and checks its fields, its dependencies and the files it installs.
#
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack="$1"
build="$2"
id=org.radexo.Radexo
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb built"
deb="${debs[0]}"

dpkg-deb --info "$deb"
[ "$(dpkg-deb --field "$deb" Package)" = radexo ] || fail "package is not named radexo"
[ "$(dpkg-deb --field "$deb" Version)" = 1.1 ] || fail "version is not 1.1"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "wrong architecture"
depends="$(dpkg-deb --field "$deb" Depends)"
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
# The shared libraries found by dpkg-shlibdeps, and what the program looks up
# at run time.
for pkg in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    qt6-translations-l10n fonts-noto-cjk; do
    grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg: $depends"
done

contents="$(dpkg-deb --contents "$deb" | awk '{print $NF}')"
for file in ./usr/bin/radexo ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
    ./usr/share/icons/hicolor/48x48/apps/$id.png; do
    grep -qx -- "$file" <<<"$contents" || fail "package lacks $file"
done
echo "package_test: passed"
