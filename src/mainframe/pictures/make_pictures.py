#!/usr/bin/env python3
"""Draws the main window's built-in pictures and writes them as XPM arrays.

Run from this folder: writes ../BuiltInPictures.inc (compiled into the
program) and, with --export DIR, copies of the named toolbar pictures in that
folder (converted with ImageMagick) for windows that read pictures from disk.
"""
import math
import os
import subprocess
import sys

BLACK, WHITE = "#000000", "#FFFFFF"
GREY, DARK, LIGHT = "#808080", "#404040", "#D4D0C8"
PAPER, EDGE = "#FFFFFF", "#606060"
GREEN, DGREEN = "#20A020", "#0A600A"
RED, DRED = "#E02020", "#801010"
BLUE, DBLUE, SKY = "#3060D0", "#102870", "#A8C8F0"
YELLOW, BROWN, ORANGE = "#F0D040", "#8B5A2B", "#F0A030"
SKIN = "#F0C8A0"


class Canvas:
    """A picture of w x h design units, drawn at scale physical pixels per unit.

    Every shape is placed in design units; at a larger scale, edges of discs,
    rings, polygons and slanted lines are found again on the finer grid, so a
    double-size picture is drawn, not enlarged.
    """

    def __init__(self, w, h, scale=None):
        self.scale = SCALE if scale is None else scale
        self.w, self.h = w, h
        self.pw, self.ph = w * self.scale, h * self.scale
        self.px = [[None] * self.pw for _ in range(self.ph)]

    def dot(self, px, py, c):
        """One physical pixel."""
        if 0 <= px < self.pw and 0 <= py < self.ph:
            self.px[py][px] = c

    def put(self, x, y, c):
        """One design unit: a scale x scale block."""
        s = self.scale
        for py in range(y * s, y * s + s):
            for px in range(x * s, x * s + s):
                self.dot(px, py, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        # A pen one design unit wide, stepped on the physical grid.
        s = self.scale
        n = max(abs(x1 - x0), abs(y1 - y0), 1) * s
        for i in range(n + 1):
            px = round((x0 + (x1 - x0) * i / n) * s)
            py = round((y0 + (y1 - y0) * i / n) * s)
            for dy in range(s):
                for dx in range(s):
                    self.dot(px + dx, py + dy, c)

    def each(self):
        """Every physical pixel with the design position of its centre."""
        s = self.scale
        for py in range(self.ph):
            for px in range(self.pw):
                yield px, py, (px + 0.5) / s, (py + 0.5) / s

    def poly(self, pts, c):
        for px, py, x, y in self.each():
            if inside(pts, x, y):
                self.dot(px, py, c)

    def disc(self, cx, cy, r, c):
        for px, py, x, y in self.each():
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                self.dot(px, py, c)

    def ring(self, cx, cy, r, c, width=1.0):
        for px, py, x, y in self.each():
            d = math.hypot(x - cx, y - cy)
            if r - width <= d <= r:
                self.dot(px, py, c)

    def blit(self, other, dx, dy):
        s = self.scale
        for py in range(other.ph):
            for px in range(other.pw):
                if other.px[py][px] is not None:
                    self.dot(px + dx * s, py + dy * s, other.px[py][px])


# Physical pixels per design unit of the pictures being drawn.
SCALE = 1


def inside(pts, x, y):
    result = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


# ---- parts -------------------------------------------------------------

def page(c, x0, y0, x1, y1, lines=True):
    fold = max(3, (x1 - x0) // 4)
    c.poly([(x0, y0), (x1 - fold, y0), (x1 + 1, y0 + fold), (x1 + 1, y1 + 1), (x0, y1 + 1)], PAPER)
    c.line(x0, y0, x1 - fold, y0, EDGE)
    c.line(x0, y0, x0, y1, EDGE)
    c.line(x0, y1, x1, y1, EDGE)
    c.line(x1, y0 + fold, x1, y1, EDGE)
    c.line(x1 - fold, y0, x1, y0 + fold, EDGE)
    c.line(x1 - fold, y0, x1 - fold, y0 + fold, EDGE)
    c.line(x1 - fold, y0 + fold, x1, y0 + fold, EDGE)
    if lines:
        for y in range(y0 + fold + 2, y1 - 1, 2):
            c.line(x0 + 2, y, x1 - 3, y, SKY)


def arrow_right(c, x0, y0, x1, y1, col, dark):
    my = (y0 + y1) / 2
    head = (x1 - x0) * 0.45
    t = (y1 - y0) * 0.2
    pts = [(x0, my - t), (x1 - head, my - t), (x1 - head, y0), (x1 + 1, my + 0.5),
           (x1 - head, y1 + 1), (x1 - head, my + t + 1), (x0, my + t + 1)]
    c.poly(pts, col)
    c.line(x1 - round(head), y0, x1, round(my), dark)
    c.line(x1, round(my), x1 - round(head), y1, dark)


def mirrored(c):
    m = Canvas(c.w, c.h, c.scale)
    for y in range(c.ph):
        m.px[y] = list(reversed(c.px[y]))
    return m


def plus(c, cx, cy, r, col):
    c.rect(cx - r, cy - 1, cx + r, cy + 1, col)
    c.rect(cx - 1, cy - r, cx + 1, cy + r, col)


def play(c, x0, y0, x1, y1, col, dark):
    c.poly([(x0, y0), (x1 + 1, (y0 + y1 + 1) / 2), (x0, y1 + 1)], col)
    c.line(x0, y0, x0, y1, dark)


def octagon(c, cx, cy, r, col):
    pts = [(cx + r * math.cos(math.pi / 8 + k * math.pi / 4), cy + r * math.sin(math.pi / 8 + k * math.pi / 4))
           for k in range(8)]
    c.poly(pts, col)


def magnifier(c, cx, cy, r):
    c.disc(cx, cy, r, SKY)
    c.ring(cx, cy, r, DARK, 1.5)
    d = r / math.sqrt(2)
    for k in range(3):
        c.line(round(cx + d) + k - 1, round(cy + d), round(cx + d + r * 0.9) + k - 1, round(cy + d + r * 0.9), BROWN)


def bin_(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y0 + 1, DARK)
    c.rect((x0 + x1) // 2 - 1, y0 - 1, (x0 + x1) // 2 + 1, y0, DARK)
    c.poly([(x0 + 1, y0 + 2), (x1, y0 + 2), (x1 - 1, y1 + 1), (x0 + 2, y1 + 1)], GREY)
    for x in range(x0 + 3, x1 - 1, 2):
        c.line(x, y0 + 3, x, y1 - 1, LIGHT)


def folder(c, x0, y0, x1, y1, open_=False):
    c.rect(x0, y0, x0 + (x1 - x0) // 3, y0 + 2, ORANGE)
    c.rect(x0, y0 + 2, x1, y1, YELLOW)
    c.frame(x0, y0 + 2, x1, y1, BROWN)
    if open_:
        c.poly([(x0 + 3, y0 + 6), (x1 + 2, y0 + 6), (x1 - 1, y1 + 1), (x0, y1 + 1)], ORANGE)


def ball(c, cx, cy, r, col, dark):
    c.disc(cx, cy, r, dark)
    c.disc(cx - 0.5, cy - 0.5, r - 1, col)
    c.disc(cx - r / 3, cy - r / 3, max(1, r / 3), WHITE)


def triangle(c, up):
    if up:
        c.poly([(4, 10), (12, 10), (8, 5)], BLACK)
    else:
        c.poly([(4, 6), (12, 6), (8, 11)], BLACK)


def pencil(c, x0, y0, size):
    s = size
    c.poly([(x0, y0 + s), (x0 + 2, y0 + s - 4), (x0 + s - 3, y0 + 1), (x0 + s, y0 + 4),
            (x0 + 5, y0 + s - 1)], ORANGE)
    c.line(x0, y0 + s, x0 + 2, y0 + s - 2, DARK)
    c.line(x0 + s - 3, y0 + 1, x0 + s, y0 + 4, RED)


def person(c, ox=0, oy=0):
    c.disc(ox + 8, oy + 4.5, 3, SKIN)
    c.ring(ox + 8, oy + 4.5, 3, DARK, 1)
    c.poly([(ox + 2, oy + 16), (ox + 3, oy + 10), (ox + 8, oy + 8), (ox + 13, oy + 10), (ox + 14, oy + 16)], BLUE)


def microphone(c, crossed):
    c.rect(6, 1, 9, 8, GREY)
    c.frame(6, 1, 9, 8, DARK)
    c.line(4, 6, 4, 9, DARK)
    c.line(11, 6, 11, 9, DARK)
    c.line(5, 10, 10, 10, DARK)
    c.line(7, 11, 8, 11, DARK)
    c.rect(5, 13, 10, 13, DARK)
    c.line(8, 11, 8, 13, DARK)
    if crossed:
        c.line(2, 1, 13, 13, RED)
        c.line(3, 1, 14, 13, RED)


def check(c, ox):
    c.line(ox + 3, 8, ox + 6, 11, DGREEN)
    c.line(ox + 6, 11, ox + 12, 4, DGREEN)
    c.line(ox + 3, 9, ox + 6, 12, DGREEN)
    c.line(ox + 6, 12, ox + 12, 5, DGREEN)


def speaker(c, ox):
    c.rect(ox + 2, 6, ox + 4, 10, DARK)
    c.poly([(ox + 4, 6), (ox + 8, 3), (ox + 8, 13), (ox + 4, 10)], DARK)
    c.ring(ox + 8, 8, 4, BLUE, 1)
    c.ring(ox + 8, 8, 6.5, BLUE, 1)


def house(c, ox, doc):
    c.poly([(ox + 1, 8), (ox + 8, 1), (ox + 15, 8)], DRED)
    c.rect(ox + 3, 8, ox + 13, 15, LIGHT)
    c.frame(ox + 3, 8, ox + 13, 15, DARK)
    c.rect(ox + 7, 11, ox + 9, 15, BROWN)
    if doc:
        page(c, ox + 9, 6, ox + 15, 15, lines=False)


# ---- pictures ----------------------------------------------------------

def newmeeting():
    c = Canvas(24, 24); page(c, 3, 1, 18, 22); plus(c, 17, 17, 5, GREEN); return c

def mail():
    c = Canvas(24, 24)
    c.rect(2, 6, 21, 18, PAPER); c.frame(2, 6, 21, 18, EDGE)
    c.line(2, 6, 11, 13, EDGE); c.line(21, 6, 12, 13, EDGE)
    c.line(2, 18, 9, 12, EDGE); c.line(21, 18, 14, 12, EDGE)
    return c

def startmeeting():
    c = Canvas(24, 24); page(c, 3, 1, 18, 22); play(c, 11, 10, 21, 22, GREEN, DGREEN); return c

def endmeeting():
    c = Canvas(24, 24); page(c, 3, 1, 18, 22); octagon(c, 17, 16.5, 6.5, RED)
    c.rect(13, 16, 20, 17, WHITE); return c

def viewer():
    c = Canvas(24, 24); c.rect(2, 3, 21, 20, SKY); c.rect(2, 3, 21, 6, BLUE)
    c.frame(2, 3, 21, 20, DBLUE); c.rect(18, 4, 20, 5, WHITE); return c

def monitor():
    c = Canvas(24, 24); c.rect(2, 2, 21, 16, DARK); c.rect(4, 4, 19, 14, SKY)
    c.rect(10, 17, 13, 19, GREY); c.rect(6, 20, 17, 21, DARK); return c

def whiteboard():
    c = Canvas(24, 24)
    c.line(5, 14, 2, 23, BROWN); c.line(18, 14, 21, 23, BROWN); c.line(11, 14, 11, 22, BROWN)
    c.rect(1, 2, 22, 15, WHITE); c.frame(1, 2, 22, 15, BROWN)
    c.line(4, 6, 12, 6, BLUE); c.line(4, 9, 16, 9, RED); c.line(4, 12, 10, 12, GREEN)
    return c

def photo():
    c = Canvas(24, 24); c.rect(1, 3, 22, 20, BROWN); c.rect(3, 5, 20, 18, SKY)
    c.poly([(3, 19), (9, 10), (14, 16), (17, 13), (21, 19)], GREEN); c.disc(16, 8.5, 2, YELLOW)
    return c

def camera():
    c = Canvas(24, 24); c.rect(2, 7, 21, 19, DARK); c.rect(7, 4, 13, 7, DARK)
    c.disc(12, 13, 5, GREY); c.disc(12, 13, 3.5, DBLUE); c.disc(11, 12, 1, WHITE)
    c.rect(17, 9, 19, 10, YELLOW); return c

def sendfile():
    c = Canvas(24, 24); page(c, 3, 1, 18, 22); arrow_right(c, 10, 12, 23, 22, GREEN, DGREEN); return c

def polling():
    c = Canvas(24, 24); page(c, 3, 1, 19, 22, lines=False)
    for k, y in enumerate((6, 11, 16)):
        c.frame(6, y, 9, y + 3, DARK); c.line(12, y + 2, 16, y + 2, GREY)
        if k != 1:
            c.line(6, y + 1, 8, y + 3, GREEN); c.line(8, y + 3, 11, y - 1, GREEN)
    return c

def forward():
    c = Canvas(16, 16); arrow_right(c, 1, 2, 14, 13, GREEN, DGREEN); return c

def folder1():
    c = Canvas(24, 22); folder(c, 1, 3, 22, 20); return c

def edit():
    c = Canvas(16, 16); page(c, 1, 0, 11, 15); pencil(c, 5, 3, 11); return c

def preview():
    c = Canvas(16, 16); page(c, 1, 0, 11, 15); magnifier(c, 10, 9, 4); return c

def trashcan(size):
    c = Canvas(size, size); bin_(c, 2, 2, size - 3, size - 1); return c

def refresh20():
    c = Canvas(20, 20); page(c, 2, 1, 15, 18, lines=False)
    c.ring(11, 12, 6, GREEN, 2); c.rect(11, 5, 17, 11, None)
    c.poly([(15, 4), (19, 8), (14, 9)], GREEN)
    return c

def greenball():
    c = Canvas(16, 16); ball(c, 8, 8, 6, GREEN, DGREEN); return c

def openfolder20():
    c = Canvas(20, 20); folder(c, 1, 3, 17, 17, open_=True); return c

def iconview20():
    c = Canvas(20, 20)
    for x in (2, 11):
        for y in (2, 11):
            c.rect(x, y, x + 6, y + 6, SKY); c.frame(x, y, x + 6, y + 6, DBLUE)
    return c

def listview20():
    c = Canvas(20, 20)
    for y in (3, 8, 13):
        c.rect(2, y, 4, y + 2, DBLUE); c.rect(7, y + 1, 17, y + 1, DARK)
    return c

def next20():
    c = Canvas(20, 20); arrow_right(c, 2, 3, 17, 16, GREEN, DGREEN); return c

def select20():
    c = Canvas(20, 20); page(c, 1, 1, 14, 18)
    c.poly([(9, 7), (9, 19), (12, 16), (14, 20), (16, 19), (14, 15), (18, 15)], WHITE)
    c.line(9, 7, 9, 19, BLACK); c.line(9, 7, 18, 15, BLACK); c.line(9, 19, 12, 16, BLACK)
    c.line(18, 15, 14, 15, BLACK); c.line(12, 16, 14, 20, BLACK); c.line(14, 15, 16, 19, BLACK)
    return c

def search20():
    c = Canvas(20, 20); page(c, 1, 1, 14, 18); magnifier(c, 12, 11, 5); return c

def person16():
    c = Canvas(16, 16); person(c); return c

def tri(up):
    c = Canvas(16, 16); triangle(c, up); return c

def mic(crossed):
    c = Canvas(16, 15); microphone(c, crossed); return c

def registration16():
    c = Canvas(16, 16); c.rect(1, 3, 14, 13, PAPER); c.frame(1, 3, 14, 13, EDGE)
    c.disc(5, 7, 1.8, SKIN); c.rect(3, 9, 7, 11, BLUE); c.line(9, 6, 12, 6, GREY); c.line(9, 9, 12, 9, GREY)
    return c

def report16():
    c = Canvas(16, 16); page(c, 2, 0, 13, 15); return c

def slide16():
    c = Canvas(16, 16); c.rect(1, 2, 14, 12, WHITE); c.frame(1, 2, 14, 12, DBLUE)
    c.rect(3, 4, 12, 5, BLUE); c.line(3, 7, 10, 7, GREY); c.line(3, 9, 9, 9, GREY)
    c.line(7, 13, 5, 15, DARK); c.line(8, 13, 10, 15, DARK)
    return c

def meeting_picture(index):
    """48 x 16, three cells: the left one an extra mark, the middle one the state."""
    c = Canvas(48, 16)
    if index >= 12:
        cell = Canvas(16, 16)
        if index == 12:
            house(cell, 0, True)
        elif index == 13:
            house(cell, 0, False)
        else:
            triangle(cell, index == 14)
        c.blit(cell, 16, 0)
        return c
    base = index % 4
    state = Canvas(16, 16)
    if base in (0, 2):
        ball(state, 8, 8, 6, GREEN, DGREEN)
    else:
        play(state, 4, 2, 13, 13, GREEN, DGREEN)
    c.blit(state, 16, 0)
    if base >= 2:
        check(c, 32)
    if 4 <= index < 8:
        speaker(c, 0)
    elif index >= 8:
        pencil(c, 2, 2, 12)
    return c


PICTURES = [
    # (key, C identifier, factory)
    ("img/newmeeting.gif", "newmeeting", newmeeting),
    ("img/mail1.png", "mail1", mail),
    ("img/startmeeting.gif", "startmeeting", startmeeting),
    ("img/endmeeting.xpm", "endmeeting", endmeeting),
    ("img/viewer.gif", "viewer", viewer),
    ("img/monitor4.gif", "monitor4", monitor),
    ("img/whiteboard3.xpm", "whiteboard3", whiteboard),
    ("img/photo2.gif", "photo2", photo),
    ("img/camera1.gif", "camera1", camera),
    ("img/sendfile.xpm", "sendfile", sendfile),
    ("img/polling2.xpm", "polling2", polling),
    ("img/forward.xpm", "forward", forward),
    ("img/folder1.gif", "folder1", folder1),
    ("img/edit.xpm", "edit", edit),
    ("img/preview5.xpm", "preview5", preview),
    ("img/trashcan2.xpm", "trashcan2", lambda: trashcan(16)),
    ("img/refresh20.gif", "refresh20", refresh20),
    ("img/greenball.xpm", "greenball", greenball),
    ("img/openfolder20.gif", "openfolder20", openfolder20),
    ("img/trashcan20.gif", "trashcan20", lambda: trashcan(20)),
    ("img/iconview20.gif", "iconview20", iconview20),
    ("img/listview20.gif", "listview20", listview20),
    ("img/previous20.gif", "previous20", lambda: mirrored(next20())),
    ("img/next20.gif", "next20", next20),
    ("img/select20.gif", "select20", select20),
    ("img/search20.gif", "search20", search20),
    ("img/person.xpm", "person", person16),
    ("img/down3.xpm", "down3", lambda: tri(False)),
]

EXTRAS = [
    ("mic", lambda: mic(False)),
    ("mic_muted", lambda: mic(True)),
    ("up3", lambda: tri(True)),
    ("registration", registration16),
    ("report", report16),
    ("slide", slide16),
] + [("meeting%d" % i, (lambda i=i: meeting_picture(i))) for i in range(16)]

CHARS = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def to_xpm(ident, c):
    colours = sorted({p for row in c.px for p in row if p is not None})
    key = {None: " "}
    for i, col in enumerate(colours):
        key[col] = CHARS[i]
    out = ['static const char* const xpm_%s[] = {' % ident,
           '"%d %d %d 1",' % (c.pw, c.ph, len(colours) + 1),
           '"  c None",']
    out += ['"%s c %s",' % (key[col], col) for col in colours]
    rows = ['"%s"' % "".join(key[p] for p in row) for row in c.px]
    out += [r + "," for r in rows[:-1]] + [rows[-1]]
    out.append("};")
    return "\n".join(out), out[1:-1]


def drawn_at(scale, make):
    global SCALE
    SCALE = scale
    try:
        return make()
    finally:
        SCALE = 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parts = ["// Generated by pictures/make_pictures.py: the main window's built-in pictures,",
             "// each also drawn at double size (\"_2x\") for screens scaled by two.", ""]
    xpm_files = {}
    for key, ident, make in PICTURES:
        text, body = to_xpm(ident, make())
        parts.append(text)
        parts.append(to_xpm(ident + "_2x", drawn_at(2, make))[0])
        xpm_files[key] = ("/* XPM */\nstatic char* %s[] = {\n" % ident) + "\n".join(body) + "\n};\n"
    for ident, make in EXTRAS:
        parts.append(to_xpm(ident, make())[0])
        parts.append(to_xpm(ident + "_2x", drawn_at(2, make))[0])
    with open(os.path.join(here, "..", "BuiltInPictures.inc"), "w") as f:
        f.write("\n".join(parts) + "\n")
    if len(sys.argv) == 3 and sys.argv[1] == "--export":
        target = sys.argv[2]
        for key, text in xpm_files.items():
            name = os.path.join(target, os.path.basename(key))
            xpm = os.path.splitext(name)[0] + ".tmp.xpm"
            with open(xpm, "w") as f:
                f.write(text)
            if name.endswith(".xpm"):
                os.replace(xpm, name)
            else:
                subprocess.run(["convert", xpm, name], check=True)
                os.remove(xpm)


if __name__ == "__main__":
    main()
