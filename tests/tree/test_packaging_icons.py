"""The packaging icons are what icons/draw_icons.py draws, in containers that readers accept."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ORVANE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
ICONS = SOURCE_DIR / "icons"

ICNS_PNG_SIDES = {b"icp4": 16, b"icp5": 32, b"icp6": 64, b"ic07": 128, b"ic08": 256, b"ic09": 512,
                  b"ic10": 1024, b"ic11": 32, b"ic12": 64, b"ic13": 256, b"ic14": 512}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_side(data):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        return None
    width, height = struct.unpack(">II", data[16:24])
    return width if width == height else None


def pixel(path, x, y):
    """Reads one pixel through ImageMagick, an independent PNG decoder."""
    text = subprocess.run(["convert", str(path), "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                           f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)],"
                           f"%[fx:int(255*p{{{x},{y}}}.a)]", "info:"],
                          check=True, capture_output=True, text=True).stdout
    return tuple(int(v) for v in text.split(","))


class PackagingIconsTest(unittest.TestCase):
    def test_committed_icons_match_the_drawing_script(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, str(ICONS / "draw_icons.py"), out], check=True)
            drawn = sorted(p.relative_to(out) for p in Path(out).rglob("*") if p.is_file())
            self.assertTrue(drawn)
            for relative in drawn:
                with self.subTest(file=str(relative)):
                    committed = ICONS / relative
                    self.assertTrue(committed.is_file(), "drawn but not committed")
                    self.assertEqual(committed.read_bytes(), (Path(out) / relative).read_bytes(),
                                     "stale: run icons/draw_icons.py")

    def test_definition_icon_list_names_files_of_the_right_size(self):
        definition = json.loads((SOURCE_DIR / "app" / "definition.json").read_text())
        listed = definition["packaging"]["icons"]
        self.assertEqual(listed, ["icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"])
        for name, side in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
            with self.subTest(icon=name):
                self.assertEqual(png_side((ICONS / name).read_bytes()), side)

    def test_icns_entries_tile_the_file_and_hold_pngs_of_their_size(self):
        data = (ICONS / "icon.icns").read_bytes()
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        at, kinds = 8, []
        while at < len(data):
            kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
            self.assertIn(kind, ICNS_PNG_SIDES)
            self.assertGreater(length, 8)
            self.assertEqual(png_side(data[at + 8:at + length]), ICNS_PNG_SIDES[kind], kind)
            kinds.append(kind)
            at += length
        self.assertEqual(at, len(data), "last entry runs past the end")
        self.assertTrue({b"icp5", b"ic07", b"ic08", b"ic09"} <= set(kinds))

    def test_ico_directory_points_at_images_of_the_listed_sizes(self):
        data = (ICONS / "icon.ico").read_bytes()
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        self.assertEqual((reserved, kind), (0, 1))
        sides = []
        for index in range(count):
            w, h, _, _, planes, bits, length, offset = struct.unpack(
                "<BBBBHHII", data[6 + 16 * index:22 + 16 * index])
            side = w or 256
            self.assertEqual((w, planes, bits), (h, 1, 32))
            self.assertLessEqual(offset + length, len(data))
            image = data[offset:offset + length]
            if image.startswith(PNG_SIGNATURE):
                self.assertEqual(png_side(image), side)
            else:
                header_size, bmp_w, bmp_h = struct.unpack("<Iii", image[:12])
                self.assertEqual((header_size, bmp_w, bmp_h), (40, side, 2 * side))
                self.assertEqual(length, 40 + side * side * 4 + ((side + 31) // 32) * 4 * side)
            sides.append(side)
        self.assertEqual(sides, [16, 32, 48, 256])

    def test_picture_is_an_indigo_disc_with_a_white_figure(self):
        icon = ICONS / "128x128@2x.png"  # 256 × 256
        cases = [
            ((2, 2), "transparent corner"),
            ((128, 30), "indigo top of the disc"),
            ((128, 100), "white head"),
            ((128, 142), "indigo gap between head and body"),
            ((128, 200), "white body"),
            ((40, 128), "indigo beside the figure"),
        ]
        expected = {"transparent": (0, 0, 0, 0), "indigo": (99, 102, 241, 255),
                    "white": (255, 255, 255, 255)}
        for (x, y), what in cases:
            with self.subTest(at=(x, y), expect=what):
                colour = pixel(icon, x, y)
                wanted = expected[what.split()[0]]
                if wanted[3] == 0:
                    self.assertEqual(colour[3], 0)
                else:
                    self.assertEqual(colour, wanted)


if __name__ == "__main__":
    unittest.main()
