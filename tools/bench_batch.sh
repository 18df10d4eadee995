#!/usr/bin/env bash
# A benchmark, not a test: a batch of small stand-in archives (1,000 unless given) through the Start
# command with the pre-scan on, beside the time the stand-in library spends on the same calls in the
# same Wine. The aim is a program whose own time per archive stays below one library call. Then, with
# own folders on, as many archives of one name (each in a folder of its own) into one target against
# as many differently named ones: the aim is at most 1.5 times the cost an archive. Last, archives of
# 50 files with deletion off and on, into a folder that holds their files and into new own folders.
#   tools/bench_batch.sh [--real] [number of archives [number for the one-name case]]
# --real: ZIP archives made by Python's zipfile (one deflated file each), read by the UNZIP32 stand-in
# as real ZIP, instead of archives in the stand-ins' own text format.
set -euo pipefail
source "$(dirname "$0")/env.sh"
mode=text
if [ "${1:-}" = "--real" ]; then
  mode=zip
  shift
fi
archives=${1:-1000}
oneName=${2:-$archives}

tlwk_install_missing
tlwk_choose_arch
echo "Measuring the $TLWK_ARCH build"
tlwk_configure_and_build "$TLWK_ARCH" bench_batch >/dev/null

work=$(mktemp -d "$TLWK_BUILD/bench-batch.XXXXXX")
tlwk_wine_env
trap 'rm -rf "$work"; [ -n "${TLWK_XVFB_PID:-}" ] && kill "$TLWK_XVFB_PID" 2>/dev/null || true' EXIT
mkdir -p "$work/program"
if [ "$mode" = zip ]; then
  mkdir -p "$work/in"
  python3 - "$work/in" "$archives" <<'PY'
import sys, zipfile
folder, count = sys.argv[1], int(sys.argv[2])
text = "".join("line %d of a small file\n" % i for i in range(20))
for i in range(count):
    with zipfile.ZipFile("%s/a%d.zip" % (folder, i), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("readme%d.txt" % i, text)
PY
fi

tlwk_start_xvfb
tlwk_wine_boot
wine "$TLWK_BUILD/bin/bench_batch.exe" "$(winepath -w "$work")" "$(winepath -w "$work/program")" "$archives" "$mode" "$oneName" 2>/dev/null
