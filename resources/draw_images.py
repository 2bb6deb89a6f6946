#!/usr/bin/env python3
"""Draws the program's images: the map marker (marker.png, 20 x 34 RGBA, pin tip at the
bottom near pixel (9, 33)) and the program icons (pathquill.ico: 32 x 32 and 16 x 16,
pathquill_small.ico: 16 x 16). Standard library only, and deterministic: the same script
always writes the same pixels.

    draw_images.py [--check] [folder]

Writes the files into folder (default: this script's folder). With --check it writes
nothing and fails when the files there do not hold the pixels this script draws."""

import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4


def render(width, height, layers):
    """layers: (inside(x, y) -> bool, (r, g, b)) from bottom to top, all opaque. Each pixel
    is the average of SUPERSAMPLE^2 samples; returns rows of straight RGBA tuples."""
    rows = []
    n = SUPERSAMPLE * SUPERSAMPLE
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) / SUPERSAMPLE
                    y = py + (sy + 0.5) / SUPERSAMPLE
                    colour = None
                    for inside, rgb in layers:
                        if inside(x, y):
                            colour = rgb
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                rgb = tuple((acc[i] + covered // 2) // covered for i in range(3))
                row.append(rgb + ((covered * 255 + n // 2) // n,))
        rows.append(row)
    return rows


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        ex, ey = x0 + t * dx - x, y0 + t * dy - y
        return ex * ex + ey * ey <= half_width * half_width
    return inside


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        qx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        return x0 <= x <= x1 and y0 <= y <= y1 and qx * qx + qy * qy <= radius * radius
    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s0, s1, s2 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s0 >= 0 and s1 >= 0 and s2 >= 0) or (s0 <= 0 and s1 <= 0 and s2 <= 0)
    return inside


def pin(cx, cy, r, tip_x, tip_y):
    """A round head with straight sides that meet at the tip, tangent to the head."""
    d = math.hypot(tip_x - cx, tip_y - cy)
    ux, uy = (tip_x - cx) / d, (tip_y - cy) / d
    beta = math.acos(r / d)
    points = []
    for sign in (1, -1):
        c, s = math.cos(sign * beta), math.sin(sign * beta)
        points.append((cx + r * (ux * c - uy * s), cy + r * (ux * s + uy * c)))
    head = circle(cx, cy, r)
    body = triangle(points[0], points[1], (tip_x, tip_y))
    return lambda x, y: head(x, y) or body(x, y)


def shrunk(inside, by):
    """Points of the shape at least `by` away from its edge (checked in 8 directions)."""
    steps = [(by * math.cos(k * math.pi / 4), by * math.sin(k * math.pi / 4)) for k in range(8)]
    return lambda x, y: inside(x, y) and all(inside(x + dx, y + dy) for dx, dy in steps)


def draw_marker():
    shape = pin(9.5, 9.5, 8.5, 9.5, 34.6)
    return render(20, 34, [
        (shape, (0x8E, 0x1B, 0x1B)),
        (shrunk(shape, 1.25), (0xE0, 0x41, 0x2F)),
        (circle(9.5, 9.5, 3.2), (0xFF, 0xFF, 0xFF)),
    ])


def draw_icon(size):
    s = size / 32.0
    route = [(7, 24), (13, 12), (20, 19), (25, 8)]
    layers = [(rounded_rect(1 * s, 1 * s, 31 * s, 31 * s, 6 * s), (0x1F, 0x6F, 0x5C))]
    for (x0, y0), (x1, y1) in zip(route, route[1:]):
        layers.append((segment(x0 * s, y0 * s, x1 * s, y1 * s, max(1.0, 1.6 * s)),
                       (0xF4, 0xF1, 0xE6)))
    for x, y in route:
        layers.append((circle(x * s, y * s, max(1.4, 2.6 * s)), (0xE0, 0x41, 0x2F)))
    return render(size, size, layers)


def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_pixels(data):
    """IHDR and the inflated image data of a PNG written by png_bytes."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return header, zlib.decompress(idat)


def ico_bytes(images):
    """An icon file of 32-bit images (each with its AND mask), largest first."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        height, width = len(rows), len(rows[0])
        xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
        mask_stride = ((width + 31) // 32) * 4
        mask = b""
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        blob = header + xor + mask
        entries.append(struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                   len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    folder = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    files = {
        "marker.png": png_bytes(draw_marker()),
        "pathquill.ico": ico_bytes([draw_icon(32), draw_icon(16)]),
        "pathquill_small.ico": ico_bytes([draw_icon(16)]),
    }
    failed = False
    for name, data in sorted(files.items()):
        path = os.path.join(folder, name)
        if not check:
            with open(path, "wb") as f:
                f.write(data)
            continue
        try:
            with open(path, "rb") as f:
                stored = f.read()
        except OSError as e:
            print("%s: %s" % (name, e))
            failed = True
            continue
        same = (png_pixels(stored) == png_pixels(data)) if name.endswith(".png") else (stored == data)
        if not same:
            print("%s: differs from what draw_images.py draws" % name)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
