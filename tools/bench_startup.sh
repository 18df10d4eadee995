#!/usr/bin/env bash
# A benchmark, not a test: the time from process start to a shown and painted main window, for the
# program and for a bare program that makes the same kinds of windows, in the same Wine (median of
# 11 runs each unless given). The program starts from a folder of its own whose "DllStatus.ini" is
# fresh, so that the archiver probe answers from it. The aim is a start that costs no more than
# 1.25 times the bare one.
#   tools/bench_startup.sh [runs]
set -euo pipefail
source "$(dirname "$0")/env.sh"
runs=${1:-11}

tlwk_install_missing
tlwk_choose_arch
echo "Measuring the $TLWK_ARCH build"
tlwk_configure_and_build "$TLWK_ARCH" bench_startup >/dev/null

work=$(mktemp -d "$TLWK_BUILD/bench-startup.XXXXXX")
tlwk_wine_env
server=0
trap 'rm -rf "$work"; [ $server = 1 ] && wineserver -k 2>/dev/null
  [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
mkdir -p "$work/program" "$work/bare"
cp "$TLWK_BUILD/bin/Tallowick.exe" "$work/program/"
cp "$TLWK_BUILD/bin/startup_bare.exe" "$work/bare/"

tlwk_start_xvfb
tlwk_wine_boot
# One server for every run, as the tests have it; one started here is ended here. It must hold none
# of this script's output pipes.
wineserver -p </dev/null >/dev/null 2>&1 && server=1
folder=$(winepath -w "$work/program")

# Every archiver present, dated today, in the current format: the probe reads and searches nothing.
{
  echo "[DLLSTATUS]"
  for key in BASP21 UNLHA32 UNZIP32 ZIP32J ZIP32 CAB32 UNGCA32 UNRAR32 7ZIP32 YZ1 UNARJ32 TAR32 BGA32 \
    UNBEL32 UNIMP32 KTY32 UNACEV2 UNACE32 YZ2DEC YZ2ENC RKEXE PAQAR32 UNHKI32; do
    echo "$key=True"
  done
  for key in YZ2DECPath YZ2ENCPath RKEXEPath; do echo "$key=$folder\\"; done
  echo "[WRITEDAY]"
  echo "VALUE=$(date +%Y/%m/%d)"
  echo "[VERSION]"
  echo "VALUE=128"
} | sed 's/$/\r/' >"$work/program/DllStatus.ini"

wine "$TLWK_BUILD/bin/bench_startup.exe" "$runs" "$folder\\Tallowick.exe" \
  "$(winepath -w "$work/bare")\\startup_bare.exe" 2>/dev/null
