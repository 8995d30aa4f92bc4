#!/usr/bin/env bash
# Starts the program as a user does from a file manager or a shell, with one
# file of each type on the command line, on the offscreen platform with the
# start probe, and checks that each window is shown with its file's rows or
# lines. Then --help, --version and an unknown option, without any display.
#
#   start_files_test.sh PROGRAM PROBE_PLUGIN_DIR
set -euo pipefail
program="$(realpath "$1")"
probe="$(realpath "$2")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "start_files_test: $*" >&2; exit 1; }
# Record and result files are GBK with CR LF line ends.
gbk() { printf '%s' "$1" | sed 's/$/\r/' | iconv -f UTF-8 -t GBK; }

gbk '[main]
Title=平方表
Intro=二的乘方
RowCount=3
[1]
1=2
2=10
3=1024
[2]
1=3
2=2
3=9
[3]
1=
2=
3=' > "$dir/乘方记录.cfini"
gbk '[main]
Title=开方记录器
RowCount=2
[1]
1=27
2=3
3=3
[2]
1=
2=
3=' > "$dir/开方 记录.kfini"
gbk '被开方数：2
x^2=2' > "$dir/求根结果.rtresult"

out="$(cd "$dir" && env QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$probe" \
    QT_QPA_GENERIC_PLUGINS=radexostartprobe "$program" 乘方记录.cfini "$dir/开方 记录.kfini" \
    -- 求根结果.rtresult 2>"$dir/start-err")" ||
    { cat "$dir/start-err" >&2; fail "the program did not end cleanly"; }
expect() { grep -qxF -- "$1" <<<"$out" || { echo "$out"; fail "missing: $1"; }; }
expect "shown TForm1: Radexo V1.1 Made By Vornak"
expect "shown TForm3: 乘方记录器 - Radexo V1.1 Made By Vornak"
expect "title TForm3 平方表"
expect "rows TForm3 2"
expect "row TForm3 1: 2|10|1024"
expect "row TForm3 2: 3|2|9"
expect "shown TForm4: 开方记录器 - Radexo V1.1 Made By Vornak"
expect "rows TForm4 1"
expect "row TForm4 1: 27|3|3"
expect "shown TForm2: 开方无限逼近 - Radexo V1.1 Made By Vornak"
expect "lines TForm2 2"
expect "line TForm2 1: 被开方数：2"
expect "line TForm2 2: x^2=2"

# Without any display: answered before a window could be made.
bare() { env -i PATH="$PATH" "$@"; }
[ "$(bare LANG=C "$program" --version)" = "Radexo 1.1" ] || fail "--version"
[ "$(bare LANG=zh_CN.UTF-8 "$program" --version)" = "Radexo 1.1" ] || fail "--version in Chinese"
bare LANG=C "$program" --help | grep -q "^Usage: radexo" || fail "--help in English"
bare LANG=zh_CN.UTF-8 "$program" --help | grep -q "^用法：radexo" || fail "--help in Chinese"
bare LC_ALL=zh_CN.UTF-8 LANG=C "$program" --help | grep -q "^用法" || fail "LC_ALL does not decide"
set +e
refused_out="$(bare LANG=C "$program" --frobnicate 2>"$dir/err")"
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
[ -z "$refused_out" ] || fail "an unknown option printed to standard output"
grep -q -- "--frobnicate" "$dir/err" || fail "the refusal does not name the option"
echo "start_files_test: passed"
