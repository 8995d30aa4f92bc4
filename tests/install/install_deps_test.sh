#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query and apt-get: every
# installed state counts as installed, a missing package is installed with a
# wait for apt's lock; and each make goal asks for the lists it needs, `make
# run` only what building and running need.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT

# dpkg-query prints the state named by $STATE for every package; apt-get notes
# its arguments.
cat > "$stubs/dpkg-query" <<'STUB'
#!/bin/sh
printf '%s' "$STATE"
STUB
cat > "$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >> "$APT_LOG"
STUB
cat > "$stubs/id" <<'STUB'
#!/bin/sh
echo 0
STUB
chmod +x "$stubs"/*
export APT_LOG="$stubs/apt.log"

run() {
    local state="$1"
    shift
    rm -f "$APT_LOG"
    STATE="$state" PATH="$stubs:$PATH" "$here/scripts/install-deps" "$@" >/dev/null
}

for state in "install ok installed" "install ok triggers-pending" "install ok triggers-awaited"; do
    run "$state"
    if [ -e "$APT_LOG" ]; then
        echo "FAIL: '$state' was taken as missing"; exit 1
    fi
done

for state in "" "deinstall ok config-files" "install ok half-configured" "install ok unpacked"; do
    run "$state"
    if ! grep -q "install -y" "$APT_LOG"; then
        echo "FAIL: '$state' was taken as installed"; exit 1
    fi
    if grep -qv "DPkg::Lock::Timeout=" "$APT_LOG"; then
        echo "FAIL: apt-get runs without waiting for its lock"; cat "$APT_LOG"; exit 1
    fi
done

# On a machine with nothing installed, the packages each goal of the Makefile
# has installed: those named after "install" in apt-get's arguments.
installed_by() {
    local goal="$1" calls
    calls="$(make -s -n -C "$here" "$goal" | grep "^scripts/install-deps" || true)"
    [ -n "$calls" ] || { echo "FAIL: make $goal installs nothing"; exit 1; }
    local all=""
    while read -r call; do
        # Each call's lists, as the Makefile names them.
        read -ra lists <<<"${call#scripts/install-deps}"
        run "" "${lists[@]}"
        all+=" $(sed -n 's/.* install -y -qq --no-install-recommends //p' "$APT_LOG")"
    done <<<"$calls"
    tr ' ' '\n' <<<"$all" | sed '/^$/d' | sort -u
}
has() { grep -qxF "$2" <<<"$1" || { echo "FAIL: make $3 does not install $2"; exit 1; }; }
lacks() { ! grep -qxF "$2" <<<"$1" || { echo "FAIL: make $3 installs $2"; exit 1; }; }

# Building and running: the compiler, Qt and what the program reads at run time,
# and nothing of the tests, the fuzzers or the package.
pkgs="$(installed_by run)"
for pkg in build-essential cmake qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-noto-cjk; do
    has "$pkgs" "$pkg" run
done
for pkg in libgtest-dev libbenchmark-dev lintian poppler-utils python3-gi clang \
    libclang-rt-14-dev appstream; do
    lacks "$pkgs" "$pkg" run
done
# The tests on a fresh machine (.ci/run): the program's packages and all the
# tests call, the package test's too, without the fuzzers' compiler.
for goal in test test-sanitize; do
    pkgs="$(installed_by "$goal")"
    for pkg in qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev lintian poppler-utils \
        desktop-file-utils appstream xdg-utils libfile-mimeinfo-perl man-db python3-gi \
        gir1.2-glib-2.0 libglib2.0-bin dpkg-dev file; do
        has "$pkgs" "$pkg" "$goal"
    done
    lacks "$pkgs" clang "$goal"
done
pkgs="$(installed_by package)"
for pkg in qt6-base-dev dpkg-dev file; do has "$pkgs" "$pkg" package; done
for pkg in libgtest-dev lintian; do lacks "$pkgs" "$pkg" package; done
pkgs="$(installed_by fuzz)"
for pkg in cmake clang libclang-rt-14-dev; do has "$pkgs" "$pkg" fuzz; done
lacks "$pkgs" qt6-base-dev fuzz

# A list that does not exist is refused before apt-get runs.
rm -f "$APT_LOG"
if STATE="" PATH="$stubs:$PATH" "$here/scripts/install-deps" tests 2>/dev/null; then
    echo "FAIL: an unknown list is accepted"; exit 1
fi
[ ! -e "$APT_LOG" ] || { echo "FAIL: apt-get ran for an unknown list"; exit 1; }
echo "install-deps: ok"
