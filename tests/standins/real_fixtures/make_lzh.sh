#!/usr/bin/env bash
# LZH archives made by jlha (jlha-utils), checked with lhasa (lhasa), plus hostile names and damaged
# copies made by our own lzh_fixtures.py (python3), into OUTDIR/lzh/ beside the tree they hold.
# jlha makes header levels 0, 1 and 2 and methods -lh0- (z), -lh5-, -lh6- and -lh7- (o5/o6/o7).
set -euo pipefail
out=$1/lzh
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
# jlha writes names in the locale's code page: Shift_JIS under a Japanese one.
export LC_ALL=ja_JP.UTF-8

mkdir -p src/docs/deep src/emptydir
printf 'A small text file.\r\nSecond line.\r\n' > src/readme.txt
: > src/empty.txt
printf '日本語の名前\n' > src/日本語.txt
# A few hundred KB of text and binary runs: several compression blocks and matches of every distance.
python3 - <<'PY'
import random
r = random.Random(7)
words = [b"archive", b"folder", b"extract", b"name", b"size", b"time", b"\x93\xfa\x96\x7b", b"lzh"]
out = bytearray()
while len(out) < 300000:
    if r.random() < 0.8:
        out += b" ".join(r.choice(words) for _ in range(r.randint(5, 40))) + b"\r\n"
    else:
        out += bytes(r.getrandbits(8) for _ in range(r.randint(16, 600)))
open("src/docs/mixed.bin", "wb").write(bytes(out[:300000]))
PY
python3 -c 'open("src/docs/deep/repeat.txt", "w").write("the same line again and again\n" * 4000)'
find src -exec touch -d '2021-03-04 05:06:08' {} +

make() {  # archive, jlha options, what to put in (default: the whole tree)
  rm -f "$1"
  jlha "$2" "$1" "${@:3}" >/dev/null 2>&1
  lhasa t "$1" >/dev/null
}
make level0_lh5.lzh c0o5 src
make level1_lh6.lzh c1o6 src
make level1_stored.lzh c1z src
make level2_lh5.lzh c2o5 src
make level2_stored.lzh c2z src
make level2_lh7.lzh c2o7 src
# Small enough to be cut at every length and damaged at every byte.
make small.lzh c1o5 src/readme.txt src/docs/deep/repeat.txt

python3 "$here/lzh_fixtures.py" damage level2_lh5.lzh mixed.bin corrupt corrupt.lzh
# Stored data has nothing but the CRC to notice a changed byte.
python3 "$here/lzh_fixtures.py" damage level2_stored.lzh mixed.bin corrupt corrupt_stored.lzh
python3 "$here/lzh_fixtures.py" damage level2_lh5.lzh mixed.bin cut cut.lzh
python3 "$here/lzh_fixtures.py" names "$out"
lhasa l traversal0.lzh >/dev/null
lhasa l traversal2.lzh >/dev/null
lhasa l name_codes.lzh >/dev/null
lhasa t long_names.lzh >/dev/null
