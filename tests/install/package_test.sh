#!/usr/bin/env bash
# Builds the Debian package as `make package` does, into a temporary folder,
# and checks its fields, its dependencies and the files it installs; that
# Debian's own checks (lintian) find no error and no warning in it; and that,
# unpacked into a temporary data folder, its file types name our types and
# open with our desktop entry.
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
[ "$(dpkg-deb --field "$deb" Section)" = math ] || fail "section is not math"
[ "$(dpkg-deb --field "$deb" Priority)" = optional ] || fail "priority is not optional"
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
    ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/mime/packages/$id.xml \
    ./usr/share/icons/hicolor/48x48/mimetypes/application-x-radexo-power-records.png \
    ./usr/share/man/man1/radexo.1.gz ./usr/share/man/zh_CN/man1/radexo.1.gz \
    ./usr/share/doc/radexo/copyright ./usr/share/doc/radexo/changelog.gz; do
    grep -qx -- "$file" <<<"$contents" || fail "package lacks $file"
done
# Every file and folder belongs to root, folders and the program 0755, other
# files 0644.
dpkg-deb --contents "$deb" | awk '
    $2 != "root/root" { print "owner: " $0; bad = 1 }
    /^d/ && $1 != "drwxr-xr-x" { print "folder: " $0; bad = 1 }
    /^-/ && $NF == "./usr/bin/radexo" && $1 != "-rwxr-xr-x" { print "program: " $0; bad = 1 }
    /^-/ && $NF != "./usr/bin/radexo" && $1 != "-rw-r--r--" { print "file: " $0; bad = 1 }
    END { exit bad }' || fail "wrong owner or permissions"

# lintian: no error and no warning; informational tags are printed.
tags="$(lintian --info --pedantic "$deb" 2>&1 | grep -E "^[A-Z]: " || true)"
[ -z "$tags" ] || echo "$tags"
if grep -E "^[EW]: " <<<"$tags"; then
    fail "lintian finds errors or warnings"
fi

# The file types, in a data folder of their own as a user's desktop reads it.
root="$out/root"
dpkg-deb -x "$deb" "$root"
data="$root/usr/share"
update-mime-database "$data/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$data/applications" || fail "update-desktop-database failed"
: >"$out/x.cfini" && : >"$out/x.kfini" && : >"$out/x.RTRESULT" && : >"$out/x.ini"
desk() {
    env -i PATH="$PATH" HOME="$out" XDG_DATA_HOME="$data" XDG_DATA_DIRS="$out/none" \
        XDG_CONFIG_HOME="$out/config" XDG_CONFIG_DIRS="$out/none" "$@"
}
for pair in cfini:power-records kfini:root-records RTRESULT:root-steps; do
    type="application/x-radexo-${pair#*:}"
    [ "$(desk xdg-mime query filetype "$out/x.${pair%%:*}")" = "$type" ] ||
        fail "x.${pair%%:*} is not $type"
    [ "$(desk xdg-mime query default "$type")" = "$id.desktop" ] ||
        fail "$type does not open with $id.desktop"
done
case "$(desk xdg-mime query filetype "$out/x.ini")" in
    application/x-radexo-*) fail "*.ini is claimed" ;;
esac
echo "package_test: passed"
