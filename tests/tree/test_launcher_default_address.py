"""The launcher page names the default chat server in three places, and they must match the build.

The page is served byte for byte as it lies in launcher/, so nothing is generated into it: when the
build setting ORVANE_DEFAULT_SERVER_URL changes, this test is what points at the stale page.
"""
import os
import re
import unittest
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import urlsplit

SOURCE_DIR = Path(os.environ.get("ORVANE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
PAGE = SOURCE_DIR / "launcher" / "index.html"

# Attributes through which a document pulls in another resource.
LOADING_ATTRIBUTES = {"src", "href", "srcset", "data", "poster", "action", "formaction", "background"}


class LauncherScan(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.subtitle_host = None
        self.placeholder = None
        self.loads = []
        self.style = ""
        self.script = ""

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        for name, value in attrs:
            if name in LOADING_ATTRIBUTES:
                self.loads.append(f"<{tag} {name}={value!r}>")
        if tag in ("link", "iframe", "embed", "object", "img", "base"):
            self.loads.append(f"<{tag}>")
        if tag == "input" and attributes.get("id") == "url":
            self.placeholder = attributes.get("placeholder")
        if tag not in ("meta", "input", "link", "img", "br"):
            self.stack.append((tag, attributes.get("class", "")))

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        if not self.stack:
            return
        tag, _ = self.stack[-1]
        if tag == "b" and len(self.stack) >= 2 and self.stack[-2] == ("p", "sub"):
            self.subtitle_host = (self.subtitle_host or "") + data
        elif tag == "style":
            self.style += data
        elif tag == "script":
            self.script += data


class LauncherDefaultAddressTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.raw = PAGE.read_bytes()
        cls.text = cls.raw.decode("utf-8")  # strict: a stray byte fails the whole class
        cls.scan = LauncherScan()
        cls.scan.feed(cls.text)
        cls.scan.close()
        cls.default = os.environ.get("ORVANE_DEFAULT_SERVER_URL")

    def test_build_setting_is_scheme_and_host_only(self):
        self.assertTrue(self.default, "ORVANE_DEFAULT_SERVER_URL is not passed to the test")
        parts = urlsplit(self.default)
        self.assertEqual(parts.scheme, "https")
        self.assertTrue(parts.hostname)
        self.assertEqual((parts.path, parts.query, parts.fragment), ("", "", ""))

    def test_three_places_agree_with_build_setting(self):
        constants = re.findall(r"""\bconst\s+SERVER_URL\s*=\s*(['"])(.*?)\1\s*;""", self.scan.script)
        self.assertEqual([value for _, value in constants], [self.default], "SERVER_URL")
        self.assertEqual(self.scan.placeholder, self.default, "placeholder of input#url")
        self.assertEqual(self.scan.subtitle_host, urlsplit(self.default).netloc, "host in p.sub > b")

    def test_file_encoding_and_line_ends(self):
        self.assertFalse(self.raw.startswith(b"\xef\xbb\xbf"), "byte-order mark")
        self.assertEqual(self.raw.count(b"\r"), 0, "CR line ends")
        self.assertEqual(self.raw[:16], b"<!DOCTYPE html>\n")
        self.assertEqual(self.raw[-8:], b"\n</html>", "the file ends with </html> and no line break")

    def test_nothing_loaded_from_outside(self):
        self.assertEqual(self.scan.loads, [])
        self.assertNotRegex(self.scan.style, r"(?i)url\(|@import")
        self.assertNotRegex(self.scan.script, r"\bfetch\s*\(|XMLHttpRequest|\bimport\s*\(|WebSocket|EventSource")


if __name__ == "__main__":
    unittest.main()
