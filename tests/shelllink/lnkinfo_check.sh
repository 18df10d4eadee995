#!/usr/bin/env bash
# A shortcut written through Corvane.dll under Wine, read by an outside reader: lnkinfo gives the
# target, the working folder and the arguments; the show command and the hot key are read from the
# file's header (offsets 60 and 64).
#   lnkinfo_check.sh <write_sample_link.exe>
set -euo pipefail
writer=$1
wine_run=$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh

if ! command -v lnkinfo >/dev/null; then
  echo "lnkinfo is missing (Debian package liblnk-utils)" >&2
  exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work folder"
: >"$dir/target.exe"
win="Z:$(printf '%s' "$dir" | tr / '\\')"  # Wine's Z: is the Unix root

target="$win\\target.exe"
folder="$win\\work folder"
arguments='/DDMODE "C:\archives\a b.lzh"'
# Output goes to a file, not a pipe: a Wine process started on the way (the desktop) may keep a
# pipe open long after the writer has ended.
if ! "$wine_run" "$writer" "$win\\sample.lnk" "$target" "$folder" "$arguments" 0x0654 7 >"$dir/writer.txt" 2>&1; then
  cat "$dir/writer.txt"
  exit 1
fi

failed=0
expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failed=1
  else
    echo "ok   $1: $3"
  fi
}
field() { printf '%s\n' "$report" | sed -n "s/^[[:space:]]*$1[[:space:]]*: //p"; }

report=$(lnkinfo "$dir/sample.lnk")
expect "target" "$target" "$(field 'Local path')"
expect "working folder" "$folder" "$(field 'Working directory')"
expect "arguments" "$arguments" "$(field 'Command line arguments')"
expect "show command" "7" "$(od -An -tu4 -j60 -N4 "$dir/sample.lnk" | tr -d ' ')"
expect "hot key" "0654" "$(od -An -tx2 -j64 -N2 "$dir/sample.lnk" | tr -d ' ')"

if [ $failed -ne 0 ]; then
  printf '%s\n' "$report"
  exit 1
fi
