#!/usr/bin/python3
"""Draws orvane's packaging icons: an indigo disc with a white figure of a person.

The shapes are signed-distance functions, so every size is drawn from the same geometry and
anti-aliased at its own resolution rather than scaled from one bitmap. Only the standard library
is used, so the icons can be redrawn on any machine with Python 3:

    /usr/bin/python3 icons/draw_icons.py [output-folder]

The output is deterministic: running the script again leaves the committed files unchanged.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

INDIGO = (99, 102, 241)  # the launcher page's accent colour #6366f1
WHITE = (255, 255, 255)

# Geometry in units of the icon's side, origin at the top left.
CENTRE = 0.5
DISC_RADIUS = 0.47
HEAD_CENTRE_Y = CENTRE - 0.24 * DISC_RADIUS
HEAD_RADIUS = 0.30 * DISC_RADIUS
BODY_HALF_WIDTH = 0.52 * DISC_RADIUS
BODY_TOP = CENTRE + 0.17 * DISC_RADIUS
BODY_BOTTOM = CENTRE + 0.80 * DISC_RADIUS
BODY_CORNER = 0.20 * DISC_RADIUS

PNG_SIZES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
ICNS_ENTRIES = (  # PNG-payload entry types, each with the pixel size it holds
    (b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256), (b"ic09", 512),
    (b"ic11", 32), (b"ic12", 64), (b"ic13", 256), (b"ic14", 512),
)
ICO_SIZES = (16, 32, 48, 256)  # the 256 entry is PNG, the small ones BMP for older readers
HICOLOR_NAME = "orvane"


def circle_distance(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def rounded_box_distance(x, y, left, top, right, bottom, corner):
    half_w, half_h = (right - left) / 2, (bottom - top) / 2
    qx = abs(x - (left + right) / 2) - half_w + corner
    qy = abs(y - (top + bottom) / 2) - half_h + corner
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - corner


def coverage(distance_in_pixels):
    return min(1.0, max(0.0, 0.5 - distance_in_pixels))


def draw(size):
    """Returns size × size straight-alpha RGBA pixels as rows of bytes."""
    rows = []
    for py in range(size):
        row = bytearray()
        y = (py + 0.5) / size
        for px in range(size):
            x = (px + 0.5) / size
            disc = coverage(circle_distance(x, y, CENTRE, CENTRE, DISC_RADIUS) * size)
            if disc == 0.0:
                row += b"\0\0\0\0"
                continue
            head = circle_distance(x, y, CENTRE, HEAD_CENTRE_Y, HEAD_RADIUS)
            body = rounded_box_distance(x, y, CENTRE - BODY_HALF_WIDTH, BODY_TOP,
                                        CENTRE + BODY_HALF_WIDTH, BODY_BOTTOM, BODY_CORNER)
            figure = min(coverage(min(head, body) * size), disc)
            share = figure / disc
            row += bytes(round(i + (w - i) * share) for i, w in zip(INDIGO, WHITE))
            row.append(round(disc * 255))
        rows.append(bytes(row))
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icns_bytes(pngs):
    body = b"".join(kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
                    for kind, size in ICNS_ENTRIES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def ico_bitmap(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up, BGRA
        for at in range(0, len(row), 4):
            r, g, b, a = row[at:at + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4  # the AND mask is unused with 32-bit pixels, but present
    return header + bytes(pixels) + bytes(mask_stride * size)


def ico_bytes(images, pngs):
    entries = [ico_bitmap(images[size]) if size < 256 else pngs[size] for size in ICO_SIZES]
    offset = 6 + 16 * len(entries)
    directory = struct.pack("<HHH", 0, 1, len(entries))
    for size, data in zip(ICO_SIZES, entries):
        side = size if size < 256 else 0  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(entries)


def svg_text():
    def n(value):
        return f"{value * 512:.2f}".rstrip("0").rstrip(".")

    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">\n'
        f'  <circle cx="{n(CENTRE)}" cy="{n(CENTRE)}" r="{n(DISC_RADIUS)}" fill="#6366f1"/>\n'
        f'  <circle cx="{n(CENTRE)}" cy="{n(HEAD_CENTRE_Y)}" r="{n(HEAD_RADIUS)}" fill="#fff"/>\n'
        f'  <rect x="{n(CENTRE - BODY_HALF_WIDTH)}" y="{n(BODY_TOP)}" width="{n(2 * BODY_HALF_WIDTH)}"'
        f' height="{n(BODY_BOTTOM - BODY_TOP)}" rx="{n(BODY_CORNER)}" fill="#fff"/>\n'
        '</svg>\n'
    )


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    sizes = sorted(set(PNG_SIZES.values()) | set(HICOLOR_SIZES) | {s for _, s in ICNS_ENTRIES}
                   | set(ICO_SIZES))
    images = {size: draw(size) for size in sizes}
    pngs = {size: png_bytes(rows) for size, rows in images.items()}

    def write(relative, data):
        path = out / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    for name, size in PNG_SIZES.items():
        write(name, pngs[size])
    write("icon.icns", icns_bytes(pngs))
    write("icon.ico", ico_bytes(images, pngs))
    for size in HICOLOR_SIZES:
        write(f"hicolor/{size}x{size}/apps/{HICOLOR_NAME}.png", pngs[size])
    write(f"hicolor/scalable/apps/{HICOLOR_NAME}.svg", svg_text().encode())


if __name__ == "__main__":
    main()
