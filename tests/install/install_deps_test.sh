#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query and apt-get: every
# installed state counts as installed, a missing package is installed with a
# wait for apt's lock.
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
    rm -f "$APT_LOG"
    STATE="$1" PATH="$stubs:$PATH" "$here/scripts/install-deps" >/dev/null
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
echo "install-deps: ok"
