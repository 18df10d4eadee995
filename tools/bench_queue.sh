#!/usr/bin/env bash
# A benchmark, not a test: queues a generated tree of files (30,000 unless given) through the main
# window's AddArchiveList and compares it with a bare FindFirstFile walk of the same tree in the same
# Wine. The aim is a queue that costs no more than twice the bare walk.
#   tools/bench_queue.sh [number of files]
set -euo pipefail
source "$(dirname "$0")/env.sh"
files=${1:-30000}

tlwk_install_missing
tlwk_choose_arch
echo "Measuring the $TLWK_ARCH build"
tlwk_configure_and_build "$TLWK_ARCH" bench_queue >/dev/null

work=$(mktemp -d "$TLWK_BUILD/bench-queue.XXXXXX")
tlwk_wine_env
trap 'rm -rf "$work"; [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT

# 100 files a folder, ten folders under each top folder.
echo "Generating $files files under $work/tree"
for ((leaf = 0; leaf * 100 < files; leaf++)); do
  dir="$work/tree/d$((leaf / 10))/s$((leaf % 10))"
  mkdir -p "$dir"
  count=$((files - leaf * 100 < 100 ? files - leaf * 100 : 100))
  (cd "$dir" && touch $(printf 'f%03d.lzh ' $(seq 0 $((count - 1)))))
done
mkdir -p "$work/program"

tlwk_start_xvfb
tlwk_wine_boot
wine "$TLWK_BUILD/bin/bench_queue.exe" "$(winepath -w "$work/tree")" "$(winepath -w "$work/program")" 2>/dev/null
