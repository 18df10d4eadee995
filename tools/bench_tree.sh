#!/usr/bin/env bash
# A benchmark, not a test: builds the folder-tree window's tree of a stand-in archive of 100,000
# entries in 10,000 folders and compares it with the least listing of the same archive (the same
# library walk reading every name) in the same Wine. The aim is a tree that costs no more than 1.5
# times that listing.
#   tools/bench_tree.sh
set -euo pipefail
source "$(dirname "$0")/env.sh"

tlwk_install_missing
tlwk_choose_arch
echo "Measuring the $TLWK_ARCH build"
tlwk_configure_and_build "$TLWK_ARCH" bench_tree >/dev/null

work=$(mktemp -d "$TLWK_BUILD/bench-tree.XXXXXX")
tlwk_wine_env
trap 'rm -rf "$work"; [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
mkdir -p "$work/program"

tlwk_start_xvfb
tlwk_wine_boot
wine "$TLWK_BUILD/bin/bench_tree.exe" "$(winepath -w "$work")" "$(winepath -w "$work/program")" 2>/dev/null
