#!/usr/bin/env bash
# Reads the LZH archive that the UNLHA32 stand-in's adding wrote (written/added.lzh, left by
# test_standin_formats) with Debian's own LZH reader, lhasa: its test passes and every added file
# comes out as it went in.
set -euo pipefail
written=$1/written
[ -f "$written/added.lzh" ] || { echo "no archive written by the stand-in: $written/added.lzh"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
lhasa t "$written/added.lzh"
(cd "$out" && lhasa xq "$written/added.lzh")
status=0
for file in "$written"/src/*; do
  name=$(basename "$file")
  cmp "$file" "$out/added/$name" || status=1
done
[ "$(ls "$out/added" | wc -l)" -eq "$(ls "$written/src" | wc -l)" ] || { echo "file count differs"; status=1; }
# The archive's own members are still there.
[ -f "$out/readme.txt" ] && [ -f "$out/docs/guide.txt" ] || { echo "kept members missing"; status=1; }
exit $status
