#!/usr/bin/env bash
# Makes the TAR, TGZ and GZ archives the stand-in format tests read, with Debian's tar and gzip (and
# Python's tarfile for names those refuse to store), into OUTDIR/tar/, beside the tree they hold.
# Needs the packages tar, gzip and python3.
set -euo pipefail
out=$1/tar
rm -rf "$out"
mkdir -p "$out/src"
cd "$out"

# The tree: folders (one empty), an empty file, a read-only file, a Japanese name, a path longer than
# 100 characters that ustar can still split into prefix and name, a few hundred KB of mixed text and
# binary, and links, which are not members.
long_folder=tree/$(printf 'f%.0s' {1..60})
long_name=$(printf 'n%.0s' {1..70}).txt
mkdir -p src/tree/docs src/tree/empty_folder "src/$long_folder"
printf 'A small text file.\r\nSecond line.\n' >src/tree/docs/readme.txt
: >src/tree/empty.txt
printf 'Kept read-only.\n' >src/tree/readonly.txt
chmod 444 src/tree/readonly.txt
printf '日本語の名前のファイル\n' >'src/tree/日本語.txt'
printf 'At the end of a long path.\n' >"src/$long_folder/$long_name"
python3 - src/tree/mixed.bin <<'EOF'
import random, sys
rng = random.Random(20240601)
parts = []
for i in range(5000):
    if i % 3 == 0:
        parts.append(bytes(rng.getrandbits(8) for _ in range(rng.randint(20, 120))))
    else:
        parts.append(("line %d: the quick brown fox jumps over the lazy dog %d\n" % (i, rng.randint(0, 99999))).encode())
open(sys.argv[1], "wb").write(b"".join(parts))
EOF
ln -s docs/readme.txt src/tree/symlink.txt
ln src/tree/docs/readme.txt src/tree/hardlink.txt
# One moment for every entry, so that the tests know the date: 2021-03-04 12:34:56 UTC.
find src/tree -exec touch -h -d '2021-03-04 12:34:56 UTC' {} +

for format in gnu ustar pax; do
  tar --format=$format --sort=name --owner=0 --group=0 -C src -cf tree-$format.tar tree
done
tar --format=gnu --sort=name -C src -czf tree.tgz tree
gzip -9 -n -c tree-pax.tar >tree.tar.gz

# Lone gzip members: one with its name stored (under another archive name, so the stored name is
# what shows), one without (named after the archive), and two members one after the other.
printf 'Data of a lone gzip member.\n%.0s' {1..50} >src/original.txt
touch -d '2021-03-04 12:34:56 UTC' src/original.txt
gzip -k src/original.txt
mv src/original.txt.gz stored-name.gz
cp src/tree/mixed.bin src/noname.bin
touch -d '2021-03-04 12:34:56 UTC' src/noname.bin
gzip -n -c src/noname.bin >noname.bin.gz
cp noname.bin.gz noname.tgz
printf 'first part\n' >src/part1.txt
printf 'second part\n' >src/part2.txt
{ gzip -c src/part1.txt; gzip -c src/part2.txt; } >two-members.gz

# Damaged copies: one byte flipped in the middle of the compressed data, and cut short. The cut tar
# ends inside the data of tree/mixed.bin.
python3 - tree.tgz tree-corrupt.tgz stored-name.gz corrupt.gz <<'EOF'
import sys
for source, target in ((sys.argv[1], sys.argv[2]), (sys.argv[3], sys.argv[4])):
    data = bytearray(open(source, "rb").read())
    start = 10 + (data.index(0, 10) + 1 - 10 if data[3] & 0x08 else 0)  # past a stored name
    data[(start + len(data) - 8) // 2] ^= 0x55
    open(target, "wb").write(data)
EOF
head -c $(($(stat -c %s tree.tgz) / 2)) tree.tgz >tree-cut.tgz
head -c $(($(stat -c %s stored-name.gz) - 3)) stored-name.gz >cut.gz
python3 - tree-gnu.tar tree-cut.tar <<'EOF'
import sys, tarfile
with tarfile.open(sys.argv[1]) as archive:
    at = archive.getmember("tree/mixed.bin").offset_data + 1000
open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read()[:at])
EOF

# Names a careful reader must pass on unchanged for the caller to refuse: tarfile writes them raw.
python3 - traversal.tar <<'EOF'
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w", format=tarfile.GNU_FORMAT) as archive:
    for name in ("../evil.txt", "/abs.txt", "a/../../x.txt", "C:x"):
        data = ("stored as " + name + "\n").encode()
        info = tarfile.TarInfo(name)
        info.size = len(data)
        info.mtime = 1614861296
        archive.addfile(info, io.BytesIO(data))
EOF
gzip -n -c traversal.tar >traversal.tgz
