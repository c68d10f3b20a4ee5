#!/usr/bin/env python3
"""Writes files/dravo.swf, the movie shipped in place of the attendee viewer.

The real viewer is not part of this program. The placeholder is a valid SWF
movie of one frame that shows "MEETING VIEWER NOT INCLUDED IN THIS RELEASE",
the notice of the room's pages, as a bitmap drawn
with a small built-in pixel font. Its pixels are stored without compression:
the room check times the download of this file, which needs some tens of KB.

Usage: make_viewer_placeholder.py [output path]
"""
import struct
import sys
import zlib
from pathlib import Path

# 5 x 7 glyphs, one string per row, "#" for a lit pixel.
GLYPHS = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
    " ": ["     "] * 7,
}
LINES = ["MEETING VIEWER", "NOT INCLUDED IN THIS RELEASE"]
SCALE = 3                   # screen pixels per font pixel
CELL_W, CELL_H = 6, 9       # glyph cell in font pixels, spacing included
WIDTH, HEIGHT = 560, 96     # bitmap and stage size in pixels
TWIPS = 20


def render():
    """Rows of colour indexes: 0 background, 1 text."""
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    top = (HEIGHT - len(LINES) * CELL_H * SCALE) // 2
    for n, line in enumerate(LINES):
        left = (WIDTH - len(line) * CELL_W * SCALE) // 2
        y0 = top + n * CELL_H * SCALE + SCALE
        for i, ch in enumerate(line):
            x0 = left + i * CELL_W * SCALE
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, cell in enumerate(row):
                    if cell != "#":
                        continue
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            pixels[y0 + gy * SCALE + dy][x0 + gx * SCALE + dx] = 1
    return pixels


class Bits:
    """Big-endian bit writer for SWF records."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, nbits):
        value &= (1 << nbits) - 1
        for shift in range(nbits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> shift) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def flush(self):
        if self.count:
            self.out.append(self.acc << (8 - self.count))
            self.acc = self.count = 0
        return bytes(self.out)


def signed_bits(*values):
    return max(max(abs(v) for v in values).bit_length() + 1, 1)


def rect(xmax, ymax):
    bits = Bits()
    n = signed_bits(xmax, ymax)
    bits.put(n, 5)
    for v in (0, xmax, 0, ymax):
        bits.put(v, n)
    return bits.flush()


def tag(code, body):
    if len(body) < 63 and code not in (20, 36):
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def bitmap_tag(bitmap_id):
    # Format 3: colour-mapped, rows padded to 4 bytes.
    table = bytes([255, 255, 255, 40, 40, 40])
    row_bytes = (WIDTH + 3) & ~3
    data = bytearray(table)
    for row in render():
        data += bytes(row) + bytes(row_bytes - WIDTH)
    body = struct.pack("<HBHHB", bitmap_id, 3, WIDTH, HEIGHT, 1) + zlib.compress(bytes(data), 0)
    return tag(20, body)


def shape_tag(shape_id, bitmap_id):
    w, h = WIDTH * TWIPS, HEIGHT * TWIPS
    # One clipped bitmap fill, scaled from bitmap pixels to twips.
    matrix = Bits()
    scale = TWIPS << 16
    n = signed_bits(scale)
    matrix.put(1, 1)
    matrix.put(n, 5)
    matrix.put(scale, n)
    matrix.put(scale, n)
    matrix.put(0, 1)      # no rotation
    matrix.put(0, 5)      # no translation
    body = struct.pack("<H", shape_id) + rect(w, h)
    body += bytes([1, 0x41]) + struct.pack("<H", bitmap_id) + matrix.flush()
    body += bytes([0])    # no line styles
    shape = Bits()
    shape.put(1, 4)       # fill index bits
    shape.put(0, 4)       # line index bits
    # Style change: fill style 1 on the right, move to 0,0.
    shape.put(0, 1)
    shape.put(0b00101, 5)
    shape.put(1, 5)
    shape.put(0, 1)
    shape.put(0, 1)
    shape.put(1, 1)
    edge_bits = signed_bits(w, h)
    for dx, dy in ((w, 0), (0, h), (-w, 0), (0, -h)):
        shape.put(0b11, 2)            # edge, straight
        shape.put(edge_bits - 2, 4)
        shape.put(0, 1)               # not general: horizontal or vertical
        shape.put(1 if dx == 0 else 0, 1)
        shape.put(dy if dx == 0 else dx, edge_bits)
    shape.put(0, 6)                   # end of shape
    return tag(2, body + shape.flush())


def movie():
    tags = tag(9, bytes([255, 255, 255]))
    tags += bitmap_tag(1)
    tags += shape_tag(2, 1)
    tags += tag(26, struct.pack("<BHH", 0x02, 1, 2))  # PlaceObject2: character 2 at depth 1
    tags += tag(1, b"") + tag(0, b"")
    head = rect(WIDTH * TWIPS, HEIGHT * TWIPS) + struct.pack("<HH", 12 << 8, 1)
    length = 8 + len(head) + len(tags)
    return b"FWS" + bytes([6]) + struct.pack("<I", length) + head + tags


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "files" / "dravo.swf"
    out.write_bytes(movie())


if __name__ == "__main__":
    main()
