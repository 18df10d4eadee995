#!/usr/bin/env bash
# A benchmark, not a test: lists a stand-in archive of 100,000 entries (unless given) in the viewer
# and compares it with filling a bare list view with the same rows in the same Wine. The aim is a
# listing that costs no more than 1.5 times the bare fill.
#   tools/bench_viewer.sh [number of entries]
set -euo pipefail
source "$(dirname "$0")/env.sh"
entries=${1:-100000}

tlwk_install_missing
tlwk_choose_arch
echo "Measuring the $TLWK_ARCH build"
tlwk_configure_and_build "$TLWK_ARCH" bench_viewer >/dev/null

work=$(mktemp -d "$TLWK_BUILD/bench-viewer.XXXXXX")
tlwk_wine_env
trap 'rm -rf "$work"; [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
mkdir -p "$work/program"

tlwk_start_xvfb
tlwk_wine_boot
wine "$TLWK_BUILD/bin/bench_viewer.exe" "$(winepath -w "$work")" "$(winepath -w "$work/program")" "$entries" 2>/dev/null
