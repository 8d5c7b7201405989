#!/usr/bin/env python3
"""Writes the browse dialog's tree images as 16 x 16, 16-colour BMP files.

    python3 bitmaps.py [--png DIR]

Each picture is drawn on white (the dialog turns white into the window colour when it
loads them), in the standard 16-colour VGA palette. --png also writes an 8x enlarged
PNG of each for looking at them.
"""
import os
import struct
import sys
import zlib

# The standard VGA palette, in palette order: (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# One letter per palette entry used in the pictures.
INK = {
    "K": 0,   # black outline
    "O": 3,   # dark yellow: folder shadow
    "D": 6,   # dark cyan: book spine and shadow
    "g": 7,   # light grey: page edges
    "G": 8,   # dark grey: page lines
    "Y": 11,  # yellow: folder
    "C": 14,  # cyan: book cover
    ".": 15,  # white: background
}

# Closed folder: tab at the top left, body shaded at the right and bottom.
PAGE_CLOSED = [
    "................",
    "................",
    "..KKKKK.........",
    ".KYYYYYK........",
    "KYYYYYYYKKKKKKK.",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KOOOOOOOOOOOOOOK",
    ".KKKKKKKKKKKKKK.",
    "................",
]

# Open folder: the back in shadow, the front flap tipped forward over it.
PAGE_OPEN = [
    "................",
    "................",
    "..KKKKK.........",
    ".KOOOOOK........",
    "KOOOOOOOKKKKKK..",
    "KOOOOOOOOOOOOOK.",
    "KOOOOOOOOOOOOOK.",
    "KOOOKKKKKKKKKKKK",
    "KOOKYYYYYYYYYYYK",
    "KOOKYYYYYYYYYYK.",
    "KOKYYYYYYYYYYYK.",
    "KOKYYYYYYYYYYK..",
    "KKYYYYYYYYYYYK..",
    "KKYYYYYYYYYYK...",
    ".KKKKKKKKKKKK...",
    "................",
]

# Book: cyan cover with a label, dark spine on the left, page block below.
DATABASE = [
    "................",
    "...KKKKKKKKKKK..",
    "..KDCCCCCCCCCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDCCKKKKKKCCK.",
    "..KDCCKggggKCCK.",
    "..KDCCKKKKKKCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDCCCCCCCCCCK.",
    "..KDKKKKKKKKKKK.",
    "..KDgGgGgGgGgGK.",
    "...KKKKKKKKKKKK.",
    "................",
]

PICTURES = {
    "pageclosed": PAGE_CLOSED,
    "pageopen": PAGE_OPEN,
    "database": DATABASE,
}

SIZE = 16


def indices(rows):
    assert len(rows) == SIZE, "a picture has 16 rows"
    for row in rows:
        assert len(row) == SIZE, "row %r is not 16 pixels wide" % row
    return [[INK[c] for c in row] for row in rows]


def bmp(rows):
    """A bottom-up 4-bit BMP with a 40-byte info header and the 16-colour palette."""
    pixels = indices(rows)
    stride = SIZE // 2  # 8 bytes per row, already a multiple of 4
    data = b""
    for row in reversed(pixels):
        data += bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    assert len(data) == stride * SIZE
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + palette + data


def png(rows, scale):
    """An enlarged RGB PNG of a picture, for looking at it."""
    pixels = indices(rows)
    raw = b""
    for row in pixels:
        line = b"".join(bytes(PALETTE[i]) * scale for i in row)
        raw += (b"\x00" + line) * scale
    side = SIZE * scale

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    ihdr = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    png_dir = None
    if len(argv) == 3 and argv[1] == "--png":
        png_dir = argv[2]
    elif len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    for name, rows in PICTURES.items():
        with open(os.path.join(here, name + ".bmp"), "wb") as f:
            f.write(bmp(rows))
        if png_dir:
            with open(os.path.join(png_dir, name + ".png"), "wb") as f:
                f.write(png(rows, 8))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
