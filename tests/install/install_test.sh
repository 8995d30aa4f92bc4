#!/usr/bin/env bash
# Installs Radexo into a temporary DESTDIR as `cmake --install` does, checks
# that each file lands where desktop environments look and names the others
# correctly, then starts the installed program on the offscreen platform with
# the start probe, which reports what the start set up and closes the main
# window.
#
#   install_test.sh CMAKE BUILD_DIR PROBE_PLUGIN_DIR
set -euo pipefail
cmake="$1"
build="$2"
probe="$3"
id=org.radexo.Radexo
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
usr="$root/usr"

[ -x "$usr/bin/radexo" ] || fail "no program in usr/bin"
desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry under usr/share/applications"
[ -f "$metainfo" ] || fail "no metainfo under usr/share/metainfo"
[ -f "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    # PNG signature, then the IHDR width and height as 4-byte big-endian numbers.
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "${size}x${size} icon is no PNG"
    dims="$(od -An -j16 -N8 -tu1 "$png" | awk '{print $3*256+$4, $7*256+$8}')"
    [ "$dims" = "$size $size" ] || fail "${size}x${size} icon is $dims"
done

# The entry names the installed program and icon; the metainfo names the entry
# and the program.
grep -qx "Exec=radexo %F" "$desktop" || fail "desktop entry does not start radexo with its files"
grep -qx "MimeType=application/x-radexo-power-records;application/x-radexo-root-records;application/x-radexo-root-steps;" \
    "$desktop" || fail "desktop entry does not name the three file types"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry does not name the icon $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $id.desktop"
grep -q "<binary>radexo</binary>" "$metainfo" || fail "metainfo does not provide radexo"
desktop-file-validate "$desktop" || fail "installed desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "installed metainfo is not valid"

# The file types, each with its icon in every size.
mime="$usr/share/mime/packages/$id.xml"
[ -f "$mime" ] || fail "no file types under usr/share/mime/packages"
for type in power-records root-records root-steps; do
    grep -q "<mime-type type=\"application/x-radexo-$type\">" "$mime" || fail "no type $type"
    icon="application-x-radexo-$type"
    [ -f "$usr/share/icons/hicolor/scalable/mimetypes/$icon.svg" ] || fail "no scalable $icon"
    for size in 16 22 24 32 48 64 128 256; do
        [ -f "$usr/share/icons/hicolor/${size}x${size}/mimetypes/$icon.png" ] ||
            fail "no ${size}x${size} $icon"
    done
done

# The manual pages, compressed without a file name or time (the gzip header's
# flags and time are zero), and the one a Chinese locale shows.
for page in man1/radexo.1.gz zh_CN/man1/radexo.1.gz; do
    gz="$usr/share/man/$page"
    [ -f "$gz" ] || fail "no manual page $page"
    gzip -t "$gz" || fail "$page is no gzip file"
    [ "$(od -An -j3 -N5 -tx1 "$gz" | tr -d ' \n')" = 0000000000 ] ||
        fail "$page keeps a file name or time"
done
LC_ALL=C.UTF-8 MANPATH="$usr/share/man" MANWIDTH=80 man -P cat radexo 2>/dev/null |
    grep -q "calculator for powers and roots" || fail "man radexo does not show the English page"
# Under LANG=zh_CN.UTF-8 man looks in zh_CN first; where that locale is not
# generated, -L asks for the same search in a UTF-8 locale that is.
if locale -a 2>/dev/null | grep -qix "zh_CN.utf8"; then
    chinese=(env -u LC_ALL LANG=zh_CN.UTF-8 man)
else
    chinese=(env LC_ALL=C.UTF-8 man -L zh_CN.UTF-8)
fi
zh_page="$(MANPATH="$usr/share/man" MANWIDTH=80 "${chinese[@]}" -P cat radexo 2>/dev/null)"
grep -q "乘方开方计算器" <<<"$zh_page" || fail "man radexo under zh_CN does not show the Chinese page"
# Chinese is written without spaces: none between two Chinese characters or
# marks, and none after a full-width mark (a line end inside a sentence of
# the source prints as one).
han='\x{4e00}-\x{9fff}\x{3000}-\x{303f}\x{ff00}-\x{ffef}\x{201c}\x{201d}'
marks='\x{3000}-\x{303f}\x{ff00}-\x{ffef}'
if LC_ALL=C.UTF-8 grep -P "[$han] +[$han]|[$marks] +\S" <<<"$zh_page"; then
    fail "the Chinese manual page has spaces inside its sentences"
fi
# Without spaces, lines break only where the source allows it: each fits the
# 80 columns (a Chinese character takes two).
[ "$(LC_ALL=C.UTF-8 wc -L <<<"$zh_page")" -le 80 ] ||
    fail "the Chinese manual page has lines wider than 80 columns"
for doc in copyright changelog.gz; do
    [ -f "$usr/share/doc/radexo/$doc" ] || fail "no $doc under usr/share/doc/radexo"
done

# Nothing else is installed.
extra="$(cd "$root" && find . -type f |
    grep -vE "^\./usr/(bin/radexo|share/(applications|metainfo|icons/hicolor|mime/packages|man|doc/radexo)/)" ||
    true)"
[ -z "$extra" ] || fail "unexpected files: $extra"

out="$(env QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$probe" \
    QT_QPA_GENERIC_PLUGINS=radexostartprobe "$usr/bin/radexo" 2>/dev/null)" ||
    fail "the installed program did not end cleanly"
echo "$out"
grep -qx "shown TForm1: Radexo V1.1 Made By Vornak" <<<"$out" || fail "main window not shown"
# The window icon is the one size compiled into the program.
grep -qx "icon 64" <<<"$out" || fail "the window icon is not the one 64-pixel picture"
# Until the main window is shown, the start loads only what that window
# needs: no icon engine and no image-format plugin (the icons are pictures
# read with their format named, and the style's own pictures wait in the
# pixmap cache), no font of the other windows (the Song face's serif CJK) and
# no thread besides the main one.
if grep -E "^plugin (iconengines|imageformats)/" <<<"$out"; then
    fail "the start loads an icon engine or an image-format plugin"
fi
grep -q "^font-file " <<<"$out" || fail "no font file seen: the probe cannot tell"
if grep -E "^font-file .*(Serif|SimSun|simsun)" <<<"$out"; then
    fail "the start loads the serif font of the other windows"
fi
grep -qx "threads 1" <<<"$out" || fail "the start runs more than one thread"
grep -qx "ok-button 确定" <<<"$out" || fail "Qt's Chinese texts not found"
for family in 黑体 宋体; do
    grep -qE "^font $family=.*(CJK|Hei|Sim|WenQuanYi)" <<<"$out" ||
        fail "$family resolves to no CJK font"
done
grep -qx "desktop-file $id" <<<"$out" || fail "windows do not name the desktop entry"
# The installed program opens a file of each type named on its command line.
"$(dirname "$0")/start_files_test.sh" "$usr/bin/radexo" "$probe" ||
    fail "the installed program does not open the files named at start"
echo "install_test: passed"
