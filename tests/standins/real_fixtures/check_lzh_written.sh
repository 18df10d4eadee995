#!/usr/bin/env bash
# LZH written by the stand-ins' own writer (lzh_write_tool.exe, under Wine) is read back by lhasa,
# an independent program, with every file intact: check_lzh_written.sh BUILD_BIN_DIR WORK_DIR.
set -euo pipefail
bin=$1
work=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)
rm -rf "$work"
mkdir -p "$work/src/sub/deeper" "$work/src/emptydir" "$work/out"
cd "$work"

# Text, text mixed with noise (several blocks, far matches), noise alone (stored), long runs, empty.
python3 - <<'PY'
import random
r = random.Random(42)
words = [b"archive", b"folder", b"extract", b"name", b"size", b"time", b"lzh", b"\x93\xfa\x96\x7b"]
def text(n):
    out = bytearray()
    while len(out) < n:
        out += b" ".join(r.choice(words) for _ in range(r.randint(3, 30))) + b"\r\n"
    return bytes(out[:n])
def mixed(n):
    out = bytearray()
    while len(out) < n:
        out += text(r.randint(50, 3000)) if r.random() < 0.7 else bytes(r.getrandbits(8) for _ in range(r.randint(10, 900)))
        if len(out) > 9000 and r.random() < 0.2:
            out += out[-8192:-8192 + r.randint(3, 300)]
    return bytes(out[:n])
files = {
    "src/text.txt": text(100000),
    "src/mixed.bin": mixed(350000),
    "src/noise.bin": bytes(r.getrandbits(8) for _ in range(5000)),
    "src/empty.txt": b"",
    "src/sub/small.txt": b"just a line\n",
    "src/sub/deeper/runs.bin": b"a" * 70000 + bytes(range(256)) * 100 + b"b" * 70000,
}
for name, data in files.items():
    open(name, "wb").write(data)
PY

windows() { printf 'Z:%s' "${1//\//\\}"; }
"$root/tools/wine-run.sh" "$bin/lzh_write_tool.exe" "$(windows "$work/src")" "$(windows "$work/written.lzh")"
lhasa t written.lzh
(cd out && lhasa x ../written.lzh >/dev/null)
status=0
while IFS= read -r -d '' file; do
  cmp "$file" "out/${file#src/}" || status=1
done < <(cd "$work" && find src -type f -print0)
diff -r src out || status=1
[ "$status" -eq 0 ] && echo "lhasa read every file intact"
exit "$status"
