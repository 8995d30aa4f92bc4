#!/usr/bin/env bash
# Builds the Debian package as `make package` does, into a temporary folder,
# and checks its fields, its dependencies and the files it installs; that
# Debian's own checks (lintian) find no error and no warning in it; and that,
# unpacked into a temporary data folder, its file types name our types and
# open with our desktop entry, for xdg-mime and as GLib reads it: GIO finds
# the entry, names it the default for each type and starts the installed
# program with the file (on the offscreen platform, with the start probe,
# which reports what the start opened and closes the main window).
#
#   package_test.sh CPACK BUILD_DIR PROBE_PLUGIN_DIR
set -euo pipefail
cpack="$1"
build="$2"
probe="$(realpath "$3")"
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

# The program links no Wayland or QML library, so the package needs none:
# the recommended native Wayland windows (qt6-wayland, which brings QML) can
# be left out (apt-get install --no-install-recommends).
if grep -iE "wayland|qml|quick|declarative" <<<"$names"; then
    fail "Depends names a Wayland or QML package: $depends"
fi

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
needed="$(objdump -p "$root/usr/bin/radexo" | awk '$1 == "NEEDED" { print $2 }')"
grep -qx "libQt6Widgets.so.6" <<<"$needed" || fail "objdump finds no libraries: $needed"
if grep -iE "wayland|qml|quick" <<<"$needed"; then
    fail "the program links a Wayland or QML library"
fi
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

# GLib takes TryExec and the program of Exec from PATH and drops an entry
# whose program it cannot find, so the installed program is the first radexo
# there. Debian's python3 is the one python3-gi serves.
mkdir "$out/bin"
ln -s "$root/usr/bin/radexo" "$out/bin/radexo"
# A sanitized build keeps its sanitizers' settings (the leak suppressions).
gdesk() {
    desk PATH="$out/bin:$PATH" LANG=C.UTF-8 ${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS"} \
        ${LSAN_OPTIONS:+"LSAN_OPTIONS=$LSAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} "$@"
}
gdesk /usr/bin/python3 - "$id.desktop" <<'PY' || fail "GLib does not take $id.desktop"
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio

entry = sys.argv[1]
try:
    app = Gio.DesktopAppInfo.new(entry)  # None, or an error, where GLib drops the entry
except TypeError:
    app = None
if app is None:
    sys.exit(f"Gio.DesktopAppInfo.new('{entry}') finds nothing")
if not app.should_show():
    sys.exit(f"{entry} is hidden from menus")
for kind in ("power-records", "root-records", "root-steps"):
    mime = f"application/x-radexo-{kind}"
    if mime not in app.get_supported_types():
        sys.exit(f"{entry} does not list {mime}")
    default = Gio.AppInfo.get_default_for_type(mime, False)
    if default is None or default.get_id() != entry:
        sys.exit(f"{mime} does not open with {entry} but with {default and default.get_id()}")
PY
for type in power-records root-records root-steps; do
    mime="$(gdesk gio mime "application/x-radexo-$type")" ||
        fail "gio mime application/x-radexo-$type failed"
    grep -qE "^Default application for .application/x-radexo-$type.: $id\.desktop$" \
        <<<"$mime" || { echo "$mime"; fail "gio mime does not name $id.desktop for $type"; }
done

# `gio open` on a file of each type: the program GIO starts holds the
# substitution's output open until it ends, so the probe's report is read
# whole.
gio_dir="$out/gio files"
mkdir "$gio_dir"
crlf() { printf '%s\r\n' "$@"; }
crlf "[main]" "RowCount=2" "[1]" "1=2" "2=10" "3=1024" "[2]" "1=" "2=" "3=" >"$gio_dir/乘方 记录.cfini"
crlf "[main]" "RowCount=2" "[1]" "1=27" "2=3" "3=3" "[2]" "1=" "2=" "3=" >"$gio_dir/开方 记录.kfini"
crlf "x^2=2" >"$gio_dir/求根 结果.RTRESULT"
for case in "乘方 记录.cfini|TForm3|row TForm3 1: 2|10|1024" \
    "开方 记录.kfini|TForm4|row TForm4 1: 27|3|3" "求根 结果.RTRESULT|TForm2|line TForm2 1: x^2=2"; do
    file="${case%%|*}"
    rest="${case#*|}"
    form="${rest%%|*}"
    content="${rest#*|}"
    report="$(gdesk QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$probe" \
        QT_QPA_GENERIC_PLUGINS=radexostartprobe gio open "$gio_dir/$file" 2>&1)" ||
        { echo "$report"; fail "gio open $file failed"; }
    for line in "shown TForm1: Radexo V1.1 Made By Vornak" "$content"; do
        grep -qxF -- "$line" <<<"$report" ||
            { echo "$report"; fail "gio open $file: the program did not show $form with the file"; }
    done
    grep -q "^shown $form: " <<<"$report" || fail "gio open $file: no $form"
done
# KDE's view, where its tools are installed (kde-cli-tools; heavy, so not
# among the test packages): kbuildsycoca5 reads the entry into its cache,
# with the applications menu of KDE's own configuration, and ktraderclient5
# offers it for each type.
if command -v kbuildsycoca5 >/dev/null && command -v ktraderclient5 >/dev/null; then
    kde() { gdesk XDG_CONFIG_DIRS=/etc/xdg XDG_CACHE_HOME="$out/cache" QT_QPA_PLATFORM=offscreen "$@"; }
    kde kbuildsycoca5 --noincremental >/dev/null 2>&1 || fail "kbuildsycoca5 failed"
    for type in power-records root-records root-steps; do
        offers="$(kde ktraderclient5 --short --mimetype "application/x-radexo-$type" 2>/dev/null)"
        grep -qxF "$data/applications/$id.desktop" <<<"$offers" ||
            { echo "$offers"; fail "KDE does not offer $id.desktop for $type"; }
    done
else
    echo "package_test: kbuildsycoca5 or ktraderclient5 missing, KDE's view not checked"
fi
echo "package_test: passed"
