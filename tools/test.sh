#!/usr/bin/env bash
# Configures, builds and runs every test under Wine and Xvfb, installing what is missing first.
set -euo pipefail
source "$(dirname "$0")/env.sh"

tlwk_install_missing
tlwk_configure_and_build
tlwk_wine_env
# A server left from an earlier run may still be ending; it must not serve this one.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
tlwk_start_xvfb
trap 'wineserver -k >/dev/null 2>&1 || true; [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
tlwk_wine_boot
# Keep the server and Wine's own services up between test programs: each start is faster. They are
# started here with no tie to CTest's output pipes, which CTest would otherwise wait on.
wineserver -p 2>/dev/null || true  # already running is fine
wineboot >/dev/null 2>&1 </dev/null
wine "$TLWK_BUILD/bin/wine_desktop.exe" >/dev/null 2>&1 </dev/null || true

cd "$TLWK_BUILD"
table="$TLWK_BUILD/bin/hostile_table.txt"
rm -f "$table"
status=0
ctest --output-on-failure -j "${TLWK_TEST_JOBS:-$(nproc)}" "$@" || status=$?
# The hostile-input and fault suite's table, when it ran.
if [ -f "$table" ]; then
  echo "Hostile-input and fault suite:"
  cat "$table"
fi
exit $status
