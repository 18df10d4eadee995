#!/usr/bin/env bash
# ZIP archives for the stand-in format tests, into OUTDIR/zip/: a source tree (tree/) packed by
# Info-ZIP's zip and by 7-Zip, stored and deflated, a streamed archive with data descriptors, a
# corrupted and a cut-short copy, and hand-named members written with Python's zipfile.
# Needs the packages zip, 7zip and python3.
set -euo pipefail
out=$1/zip
mkdir -p "$out"
cd "$out"
# DOS times are local: UTC on this side keeps them the ones the tests expect.
export TZ=UTC LC_ALL=C.UTF-8

mkdir -p tree/dir/sub
printf 'Japanese name\n' > 'tree/日本語.txt'
: > tree/dir/empty.txt
printf 'read only\n' > tree/dir/readonly.txt
# A few hundred KB of text and random bytes in runs, so that the deflate stream has several
# blocks of different kinds.
python3 - tree/mixed.bin <<'EOF'
import random, sys
rng = random.Random(20210203)
parts = []
for i in range(60):
    parts.append(("line %d of the mixed file, some text to compress\n" % i).encode() * 80)
    parts.append(bytes(rng.getrandbits(8) for _ in range(1500)))
open(sys.argv[1], "wb").write(b"".join(parts))
EOF
chmod 444 tree/dir/readonly.txt
find tree -exec touch -d '2021-02-03 04:05:06' {} +

(cd tree && zip -q -r -0 ../infozip-stored.zip . && zip -q -r ../infozip-deflated.zip .)
(cd tree && 7zz a -tzip -mx0 ../7z-stored.zip . >/dev/null && 7zz a -tzip -mm=Deflate -mx5 ../7z-deflated.zip . >/dev/null)
# An archive comment puts the end record short of the file's end.
cp infozip-stored.zip commented.zip
printf 'An archive comment\n' | zip -q -z commented.zip
# A method the reader lists but does not unpack.
(cd tree && zip -q -Z bzip2 ../bzip2.zip mixed.bin)
# zip writing to a pipe cannot go back to fill in sizes: every file gets a data descriptor.
(cd tree && zip -q -r - . | cat > ../descriptor.zip)

python3 - <<'EOF'
import struct, zipfile, zlib

def flip_inside(source, target, member):
    data = bytearray(open(source, "rb").read())
    info = zipfile.ZipFile(source).getinfo(member)
    at = info.header_offset
    name_length, extra_length = struct.unpack("<HH", data[at + 26:at + 30])
    data[at + 30 + name_length + extra_length + info.compress_size // 2] ^= 0x55
    open(target, "wb").write(data)

flip_inside("infozip-deflated.zip", "corrupted-deflated.zip", "mixed.bin")
flip_inside("infozip-stored.zip", "corrupted-stored.zip", "mixed.bin")
whole = open("infozip-deflated.zip", "rb").read()
open("cut-short.zip", "wb").write(whole[:len(whole) // 2])

when = (2022, 3, 4, 5, 6, 8)
# Python's zipfile writes a ZipInfo's name as it is given (and stores unless told otherwise).
with zipfile.ZipFile("traversal.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["../evil.txt", "/abs.txt", "a/../../x.txt", "C:x", "dir\\..\\y"]:
        z.writestr(zipfile.ZipInfo(name, when), "payload of %s\n" % name, zipfile.ZIP_DEFLATED)

class RawName(zipfile.ZipInfo):
    """A member whose stored name bytes are given as they are, without the UTF-8 flag."""
    def __init__(self, raw, extra=b""):
        super().__init__(raw.decode("latin-1"), when)
        self.raw = raw
        self.extra = extra
    def _encodeFilenameFlags(self):
        return self.raw, self.flag_bits

def unicode_path(name_for_crc, utf8):
    body = b"\x01" + struct.pack("<I", zlib.crc32(name_for_crc)) + utf8
    return struct.pack("<HH", 0x7075, len(body)) + body

with zipfile.ZipFile("names.zip", "w", zipfile.ZIP_DEFLATED) as z:
    # As Windows tools write them: the code page's bytes (the second byte of 表 is a backslash).
    z.writestr(RawName("表示.txt".encode("cp932")), "code page\n", zipfile.ZIP_DEFLATED)
    z.writestr(RawName(b"????.txt", unicode_path(b"????.txt", "ユニコード.txt".encode())), "unicode field\n")
    z.writestr(RawName(b"stale.txt", unicode_path(b"renamed.txt", "古い.txt".encode())), "stale field\n")
    z.writestr(zipfile.ZipInfo("フラグ.txt", when), "flag\n")  # zipfile sets the UTF-8 flag
EOF
