#!/usr/bin/env bash
# The real archives of the program's own end-to-end tests, made by Debian's archivers: OUTDIR/system/
#   one.zip        one top-level folder (top/...)
#   several.lzh    several top-level items
#   many.tgz       several top-level items, also as many.tar.gz
#   broken.zip     one.zip with a data byte flipped
#   traversal.zip  "good.txt" and "../evil.txt"
#   viewer.lzh, viewer.zip  for the viewer
#   hostile.zip    every hostile kind of entry name
#   selfname.zip   its one entry is named "selfname.zip" (src-self/)
#   d1/same.zip, d2/same.zip  one name, entries sharing a name, other bytes (src-same1/, src-same2/)
#   selfsize.zip   its one entry named "selfsize.zip", as large as the archive
#   shared/b.zip, shared/same.zip  "same/x.txt", and "x.txt" with "y.txt" (shared/src-top/, src-spread/)
#   devices/devices.zip, source.zip, plain.zip  entries named as devices, and none
#   folding/*.zip  two entries that land on one file ("A.txt" and "a.txt", ...); lonedot.zip "dot.txt."
#   evidence/over.zip  "report.txt", 16 bytes; sn.zip "longfilename.txt" and "XXXXXXXX.XXX" (the test puts
#                  the platform's short form of the first in the second's place); hl.zip "one.txt", "two.txt"
# and the trees they were made from in src-one/, src-several/ (both several.lzh and many.tgz) and
# src-viewer/.
set -euo pipefail
out=$1/system
mkdir -p "$out"
cd "$out"

mkdir -p src-one/top/inner src-several/docs
printf 'first file\n' >src-one/top/a.txt
seq 1 3000 >src-one/top/inner/numbers.txt
: >src-one/top/empty.txt
printf 'readme\r\n' >src-several/readme.txt
seq 1 500 | sed 's/$/ line of the guide/' >src-several/docs/guide.txt
head -c 20000 /dev/urandom >src-several/docs/random.bin

(cd src-one && zip -q -r -X ../one.zip top)
(cd src-several && jlha a ../several.lzh readme.txt docs >/dev/null)
(cd src-several && tar -czf ../many.tgz readme.txt docs)
cp many.tgz many.tar.gz  # the program knows .gz, not .tgz

# A byte in the middle of numbers.txt's deflated data: its CRC fails, the headers stay whole.
cp one.zip broken.zip
python3 - broken.zip <<'PY'
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    info = z.getinfo("top/inner/numbers.txt")
with open(path, "r+b") as f:
    f.seek(info.header_offset + 26)
    name_length = int.from_bytes(f.read(2), "little")
    extra_length = int.from_bytes(f.read(2), "little")
    at = info.header_offset + 30 + name_length + extra_length + info.compress_size // 2
    f.seek(at)
    byte = f.read(1)[0]
    f.seek(at)
    f.write(bytes([byte ^ 0x55]))
PY

python3 - traversal.zip <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("good.txt", "good\n")
    z.writestr("../evil.txt", "evil\n")
PY

mkdir -p src-viewer/sub
printf 'alpha\n' >src-viewer/alpha.txt
seq 1 4000 >src-viewer/sub/beta.txt
(cd src-viewer && jlha a ../viewer.lzh alpha.txt sub >/dev/null)
(cd src-viewer && zip -q -r -X ../viewer.zip alpha.txt sub)

# Every hostile kind of entry name in a real ZIP, beside one ordinary entry ("ok.txt"). Python's
# zipfile writes names as given; the name ending in a lead byte of code page 932 is patched in
# afterwards over a placeholder of the same length.
python3 - hostile.zip <<'PY'
import sys, zipfile
names = ["ok.txt", "../x.txt", "..\\x.txt", "/x.txt", "C:x.txt", "C:\\x.txt", "\\\\server\\share\\x.txt",
         "a\x01b.txt", 'q"q.txt', "*.txt", "?.txt", "n" * 509 + ".txt", "m" * 508 + ".txt", "", "LEADBYTE"]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for index, name in enumerate(names):
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6)), "entry %d\n" % index)
with open(sys.argv[1], "rb") as f:
    data = f.read()
assert data.count(b"LEADBYTE") == 2
with open(sys.argv[1], "wb") as f:
    f.write(data.replace(b"LEADBYTE", b"leadbyt\x95"))
PY

# An archive whose one entry bears the archive's own name, and two archives of one name, for two
# folders, whose entries share a name but not their bytes.
mkdir -p src-self src-same1 src-same2 d1 d2
printf 'the entry, not the archive\n' >src-self/selfname.zip
(cd src-self && zip -q -X ../selfname.zip selfname.zip)
printf 'shared, first archive\n' >src-same1/shared.txt
printf 'only in the first\n' >src-same1/one.txt
seq 1 700 >src-same2/shared.txt
printf 'only in the second\n' >src-same2/two.txt
(cd src-same1 && zip -q -X ../d1/same.zip shared.txt one.txt)
(cd src-same2 && zip -q -X ../d2/same.zip shared.txt two.txt)

# An archive whose one entry bears its name and is as large as the archive itself (padded by its
# comment): extracted where it lies, the entry takes the archive's place in the same file, with the
# archive's size. Its date is 2024-01-02 03:04:06, which the test gives the archive as well.
python3 - selfsize.zip <<'PY'
import sys, zipfile
path, size = sys.argv[1], 4096
entry = zipfile.ZipInfo("selfsize.zip", (2024, 1, 2, 3, 4, 6))
entry.compress_type = zipfile.ZIP_DEFLATED
with zipfile.ZipFile(path, "w") as z:
    z.writestr(entry, b"\0" * size)
with open(path, "rb") as f:
    data = f.read()
assert data[-22:-18] == b"PK\x05\x06"
padding = size - len(data)
with open(path, "wb") as f:
    f.write(data[:-2] + padding.to_bytes(2, "little") + b" " * padding)
PY

# One archive whose entries all sit in the folder "same", and "same.zip" with two entries of its own
# (so that it gets a folder of its own): one "x.txt" each, with other bytes.
mkdir -p shared/src-top/same shared/src-spread
printf 'x.txt of b.zip\n' >shared/src-top/same/x.txt
printf 'x.txt of same.zip\n' >shared/src-spread/x.txt
printf 'y.txt of same.zip\n' >shared/src-spread/y.txt
(cd shared/src-top && zip -q -X ../b.zip same/x.txt)
(cd shared/src-spread && zip -q -X ../same.zip x.txt y.txt)

# Entries the platform opens as devices, beside an archive without any.
mkdir -p devices
python3 - devices <<'PY'
import sys, zipfile
for name, entries in (("devices.zip", ["nul.txt", "aux.txt"]), ("source.zip", ["main.c", "aux.c"]),
                      ("plain.zip", ["readme.txt", "notes.txt"])):
    with zipfile.ZipFile(sys.argv[1] + "/" + name, "w", zipfile.ZIP_DEFLATED) as z:
        for entry in entries:
            z.writestr(zipfile.ZipInfo(entry, (2024, 1, 2, 3, 4, 6)), "%s\n" % entry)
PY

# Two entries each that the platform writes to one file, and a lone name with a trailing dot.
mkdir -p folding
python3 - folding <<'PY'
import sys, zipfile
for name, entries in (("case.zip", ["A.txt", "a.txt"]), ("dot.zip", ["x.", "x"]), ("blank.zip", ["y ", "y"]),
                      ("dotsegment.zip", ["d/./x.txt", "d/x.txt"]), ("emptysegment.zip", ["d//x.txt", "d/x.txt"]),
                      ("lonedot.zip", ["dot.txt."])):
    with zipfile.ZipFile(sys.argv[1] + "/" + name, "w", zipfile.ZIP_DEFLATED) as z:
        for index, entry in enumerate(entries):
            z.writestr(zipfile.ZipInfo(entry, (2024, 1, 2, 3, 4, 6)), "entry %d of %s\n" % (index, name))
PY

# Entries whose places may not be files of their own: a file of the same size already there, a name
# and its short form, two names that a hard link makes one file.
mkdir -p evidence
python3 - evidence <<'PY'
import sys, zipfile
for name, entries in (("over.zip", [("report.txt", "final report 02\n")]),
                      ("sn.zip", [("longfilename.txt", "the long one\n"), ("XXXXXXXX.XXX", "a short one!\n")]),
                      ("hl.zip", [("one.txt", "one\n"), ("two.txt", "two\n")])):
    with zipfile.ZipFile(sys.argv[1] + "/" + name, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(zipfile.ZipInfo(entry, (2024, 1, 2, 3, 4, 6)), data)
PY
