#!/usr/bin/env bash
# Makes the real archives the stand-in tests read, with independent programs from Debian, into the
# folder given (emptied first): one make_<format>.sh per format, each writing OUTDIR/<format>/.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
for script in "$here"/make_*.sh; do
  [ "$script" = "$here/make_all.sh" ] && continue
  bash "$script" "$out"
done
