#!/usr/bin/env python3
"""Draws the demo's icons and writes them as .ico files (standard library only).

    python3 scripts/make-icons.py [OUTPUT_DIR]      (default: host/icons)

The generated files are committed, so a build never needs Python.
parvelle.ico / parvelle2.ico: the program icons, eleven images each
(48, 32, 24, 16 px in 32-bit and 256 colours, 32, 24 and 16 px in 16 colours).
smile, sad, tongue, wink, surprised, grin: 32, 24 and 16 px in 256 colours,
so that at 150 and 200 % display scaling the faces are drawn, not stretched.
"""
import math
import os
import struct
import sys

SAMPLES = 4  # per axis, for anti-aliased edges


class Canvas:
    """RGBA image in 0..1 floats; shapes are painted in unit coordinates."""

    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    def paint(self, inside, colour, alpha=1.0):
        n = self.size
        r, g, b = (c / 255.0 for c in colour)
        for y in range(n):
            for x in range(n):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        u = (x + (sx + 0.5) / SAMPLES) / n
                        v = (y + (sy + 0.5) / SAMPLES) / n
                        if inside(u, v):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SAMPLES * SAMPLES)
                pr, pg, pb, pa = self.px[y][x]
                na = a + pa * (1 - a)
                if na <= 0:
                    continue
                mix = lambda src, dst: (src * a + dst * pa * (1 - a)) / na
                self.px[y][x] = (mix(r, pr), mix(g, pg), mix(b, pb), na)

    def rgba8(self):
        return [[tuple(int(round(c * 255)) for c in p) for p in row] for row in self.px]


# Shapes: functions of (u, v) in 0..1 that say whether a point is inside.

def disc(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda u, v: ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1


def arc(cx, cy, r, width, start, end):
    """Stroke of a circle between two angles in degrees (0 = right, 90 = down)."""
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(v - cy, u - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - (x0 + t * dx), v - (y0 + t * dy)) <= width / 2
    return inside


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + radius), x1 - radius)
        cy = min(max(v, y0 + radius), y1 - radius)
        return math.hypot(u - cx, v - cy) <= radius
    return inside


def polygon(points):
    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def both(a, b):
    return lambda u, v: a(u, v) and b(u, v)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


# Faces, drawn for 16 px: strokes at least about a pixel wide.

YELLOW = (255, 214, 32)
RIM = (150, 96, 0)
INK = (70, 40, 0)
TONGUE = (225, 80, 110)
WHITE = (255, 255, 255)
MOUTH = (120, 20, 20)


def face_base(c):
    c.paint(disc(0.5, 0.5, 0.48), RIM)
    c.paint(disc(0.5, 0.5, 0.41), YELLOW)
    c.paint(disc(0.42, 0.36, 0.18), (255, 240, 150), 0.5)  # a little shine


def eyes(c, left=True, right=True, ry=0.1):
    if left:
        c.paint(ellipse(0.35, 0.38, 0.065, ry), INK)
    if right:
        c.paint(ellipse(0.65, 0.38, 0.065, ry), INK)


def draw_smile(c):
    face_base(c)
    eyes(c)
    c.paint(arc(0.5, 0.5, 0.24, 0.085, 25, 155), INK)


def draw_sad(c):
    face_base(c)
    eyes(c)
    c.paint(arc(0.5, 0.92, 0.24, 0.085, 215, 325), INK)


def draw_tongue(c):
    face_base(c)
    eyes(c)
    c.paint(both(ellipse(0.56, 0.72, 0.12, 0.16), lambda u, v: v >= 0.64), TONGUE)
    c.paint(segment(0.28, 0.64, 0.74, 0.64, 0.085), INK)


def draw_wink(c):
    face_base(c)
    eyes(c, right=False)
    c.paint(segment(0.56, 0.40, 0.75, 0.40, 0.09), INK)
    c.paint(arc(0.5, 0.5, 0.24, 0.085, 25, 155), INK)


def draw_surprised(c):
    face_base(c)
    c.paint(ellipse(0.35, 0.36, 0.09, 0.12), WHITE)
    c.paint(ellipse(0.65, 0.36, 0.09, 0.12), WHITE)
    c.paint(disc(0.35, 0.38, 0.055), INK)
    c.paint(disc(0.65, 0.38, 0.055), INK)
    c.paint(ellipse(0.5, 0.72, 0.11, 0.13), INK)
    c.paint(ellipse(0.5, 0.73, 0.055, 0.07), MOUTH)


def draw_grin(c):
    face_base(c)
    eyes(c, ry=0.09)
    mouth = both(disc(0.5, 0.5, 0.3), lambda u, v: v >= 0.56)
    c.paint(mouth, INK)
    c.paint(both(disc(0.5, 0.5, 0.24), lambda u, v: 0.6 <= v <= 0.68), WHITE)


# The program icon: a speech bubble with lines of text.

def draw_bubble(c, body, rim):
    tail = polygon([(0.18, 0.70), (0.42, 0.70), (0.12, 0.95)])
    c.paint(rounded_rect(0.03, 0.08, 0.97, 0.76, 0.16), rim)
    c.paint(tail, rim)
    c.paint(rounded_rect(0.08, 0.13, 0.92, 0.71, 0.12), body)
    c.paint(polygon([(0.22, 0.66), (0.38, 0.66), (0.17, 0.86)]), body)
    for y, x1 in ((0.27, 0.80), (0.41, 0.62), (0.55, 0.70)):
        c.paint(segment(0.2, y, x1, y, 0.075), WHITE)


def draw_program(c):
    draw_bubble(c, (40, 110, 205), (15, 50, 120))


def draw_program2(c):
    draw_bubble(c, (40, 160, 80), (10, 80, 35))


# Colour reduction.

VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def opaque(pixels):
    """Colours of a palette image: its alpha is only the 1-bit mask."""
    return [[(r, g, b) if a else (0, 0, 0) for r, g, b, a in row] for row in pixels]


def palette_256(colours):
    """A palette of at most 256 entries that holds (or approximates) the colours."""
    step = 1
    while True:
        q = lambda c: tuple(min(255, (v // step) * step + step // 2) if step > 1 else v for v in c)
        reduced = sorted({q(c) for c in colours})
        if len(reduced) <= 256:
            return reduced, q
        step *= 2


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


# .ico writing.

def row_bytes(bits_per_row):
    return ((bits_per_row + 31) // 32) * 4


def mask_bytes(pixels, size):
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes(size))
        for x in range(size):
            if pixels[y][x][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def bitmap_header(size, bpp, image_bytes, colours_used):
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, image_bytes, 0, 0,
                       colours_used, 0)


def image_32(pixels, size):
    xor = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixels[y][x]  # straight, not premultiplied, as icons want
            xor += bytes((b, g, r, a))
    mask = mask_bytes(pixels, size)
    return bitmap_header(size, 32, len(xor) + len(mask), 0) + bytes(xor) + mask


def image_indexed(pixels, size, bpp):
    colours = opaque(pixels)
    if bpp == 8:
        used = [colours[y][x] for y in range(size) for x in range(size) if pixels[y][x][3] >= 128]
        reduced, q = palette_256(used or [(0, 0, 0)])
        palette = [(0, 0, 0)] + [c for c in reduced if c != (0, 0, 0)]
        palette = palette[:256]
        lookup = {c: i for i, c in enumerate(palette)}
        index = lambda c: lookup.get(q(c)) if q(c) in lookup else nearest(palette, c)
        palette += [(0, 0, 0)] * (256 - len(palette))
    else:
        palette = VGA16
        cache = {}
        index = lambda c: cache.setdefault(c, nearest(palette, c))
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    xor = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes(size * bpp))
        for x in range(size):
            i = index(colours[y][x]) if pixels[y][x][3] >= 128 else 0
            if bpp == 8:
                row[x] = i
            else:
                row[x // 2] |= i << (4 if x % 2 == 0 else 0)
        xor += row
    mask = mask_bytes(pixels, size)
    return bitmap_header(size, bpp, len(xor) + len(mask), 0) + pal + bytes(xor) + mask


def write_ico(path, images):
    """images: (size, bpp, data) in directory order."""
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b''
    blobs = b''
    for size, bpp, data in images:
        colour_count = 16 if bpp == 4 else 0
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, colour_count, 0, 1, bpp,
                                 len(data), offset + len(blobs))
        blobs += data
    with open(path, 'wb') as f:
        f.write(header + directory + blobs)


def render(draw, size):
    c = Canvas(size)
    draw(c)
    return c.rgba8()


def program_icon(path, draw):
    images = []
    for size in (48, 32, 24, 16):
        images.append((size, 32, image_32(render(draw, size), size)))
    for size in (48, 32, 24, 16):
        images.append((size, 8, image_indexed(render(draw, size), size, 8)))
    for size in (32, 24, 16):
        images.append((size, 4, image_indexed(render(draw, size), size, 4)))
    write_ico(path, images)


def face_icon(path, draw):
    write_ico(path, [(size, 8, image_indexed(render(draw, size), size, 8)) for size in (32, 24, 16)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'host', 'icons')
    os.makedirs(out, exist_ok=True)
    program_icon(os.path.join(out, 'parvelle.ico'), draw_program)
    program_icon(os.path.join(out, 'parvelle2.ico'), draw_program2)
    for name, draw in (('smile', draw_smile), ('sad', draw_sad), ('tongue', draw_tongue),
                       ('wink', draw_wink), ('surprised', draw_surprised), ('grin', draw_grin)):
        face_icon(os.path.join(out, name + '.ico'), draw)


if __name__ == '__main__':
    main()
