#!/usr/bin/env python3
"""Our own LZH test tool: writes archives with hostile or Unix names (level 0 and level 2 headers, -lh0-
members) and damages an archive's member (one data byte flipped, or the file cut short inside it)."""
import struct
import sys


def crc16(data, crc=0):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


DOS_TIME = (5 << 11) | (6 << 5) | 4          # 05:06:08
DOS_DATE = ((2021 - 1980) << 9) | (3 << 5) | 4  # 2021-03-04


def level0(name, data):
    body = b"-lh0-" + struct.pack("<IIHHBBB", len(data), len(data), DOS_TIME, DOS_DATE, 0x20, 0, len(name))
    body += name + struct.pack("<H", crc16(data))
    return bytes([len(body), sum(body) & 0xFF]) + body + data


def level2(folder, name, data, os_id="M"):
    def ext(kind, payload):
        return bytes([kind]) + payload

    exts = [ext(0x00, b"\0\0"), ext(0x01, name)]
    if folder:
        exts.append(ext(0x02, folder))
    size = 26 + sum(len(e) + 2 for e in exts)
    header = struct.pack("<H", size) + b"-lh0-" + struct.pack("<IIIBBHB", len(data), len(data), 1614834368, 0x20, 2,
                                                               crc16(data), ord(os_id))
    for e in exts:
        header += struct.pack("<H", len(e) + 2) + e
    header += b"\0\0"
    header = bytearray(header)
    header[27:29] = struct.pack("<H", crc16(header))
    return bytes(header) + data


def names(out):
    with open(out + "/traversal0.lzh", "wb") as f:
        for name in (b"../evil.txt", b"/abs.txt", b"a\\..\\..\\x.txt", b"C:x"):
            f.write(level0(name, b"contents of " + name + b"\n"))
        f.write(b"\0")
    with open(out + "/traversal2.lzh", "wb") as f:
        for folder, name in ((b"..\xff", b"evil.txt"), (b"\xff", b"abs.txt"), (b"a\xff..\xff..\xff", b"x.txt")):
            f.write(level2(folder, name, b"contents of " + name + b"\n"))
        f.write(b"\0")
    # Made on Unix: UTF-8 names, or bytes of the ANSI code page that are no UTF-8; then UTF-8 bytes
    # from a DOS archiver, which stay in the ANSI code page.
    with open(out + "/name_codes.lzh", "wb") as f:
        f.write(level2(None, "日本語.txt".encode("utf-8"), b"utf-8\n", "U"))
        f.write(level2(None, "日本語.txt".encode("cp932"), b"cp932\n", "U"))
        f.write(level2(None, "日本.txt".encode("utf-8"), b"dos\n", "M"))
        f.write(b"\0")
    # A name of 257 characters holding a blank, beside the two names its halves are.
    with open(out + "/long_names.lzh", "wb") as f:
        for name in (b"a" * 128 + b" " + b"b" * 128, b"a" * 128, b"b" * 128):
            f.write(level2(None, name, b"contents of " + name[:8] + b"\n"))
        f.write(b"\0")


def find_member(archive, wanted):
    """Data offset and packed size of the level 2 member whose file name is `wanted`."""
    at = 0
    while at < len(archive) and archive[at] != 0:
        size, packed = struct.unpack_from("<H", archive, at)[0], struct.unpack_from("<I", archive, at + 7)[0]
        if archive[at + 20] != 2:
            sys.exit("level 2 headers only")
        ext_at, next_size, name = at + 26, struct.unpack_from("<H", archive, at + 24)[0], b""
        while next_size:
            if archive[ext_at] == 0x01:
                name = archive[ext_at + 1:ext_at + next_size - 2]
            ext_at, next_size = ext_at + next_size, struct.unpack_from("<H", archive, ext_at + next_size - 2)[0]
        if name == wanted:
            return at + size, packed
        at += size + packed
    sys.exit("no member " + wanted.decode())


def damage(source, name, how, out):
    archive = bytearray(open(source, "rb").read())
    start, packed = find_member(archive, name.encode())
    if how == "corrupt":
        archive[start + packed // 2] ^= 0x55
    else:
        archive = archive[:start + packed // 2]
    open(out, "wb").write(archive)


if __name__ == "__main__":
    if sys.argv[1] == "names":
        names(sys.argv[2])
    else:
        damage(*sys.argv[2:])
