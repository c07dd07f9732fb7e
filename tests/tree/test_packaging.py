"""What `cmake --install` and CPack put on a user's machine: a valid desktop entry and AppStream
metadata, the icons at their sizes under the identifier, a window that the desktop can match to
its entry, and a Debian package that declares what it needs and carries those files."""
import configparser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ORVANE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ["ORVANE_BUILD_DIR"])
IDENTIFIER = os.environ.get("ORVANE_APP_IDENTIFIER", "app.vandrel.orvane")
sys.path.insert(0, str(SOURCE_DIR / "tests" / "process"))
import orvane_process as op  # noqa: E402  (found through the path above)
from Xlib import Xatom, display as xdisplay  # noqa: E402

# Theme folder → pixel side. The first three are the definition's icon files.
ICON_SIDES = {"32x32": 32, "128x128": 128, "128x128@2": 256,
              "16x16": 16, "24x24": 24, "48x48": 48, "64x64": 64, "256x256": 256, "512x512": 512}


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def window_of(process, timeout=30.0):
    """The "Vandrel" window that this process mapped, among any others on the display."""
    dpy = xdisplay.Display()
    pid_atom = dpy.intern_atom("_NET_WM_PID")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError(f"orvane exited with {process.returncode}: {process.stderr.read()}")
        for window in op.windows_titled("Vandrel", dpy):
            pid = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if pid and pid.value[0] == process.pid:
                return dpy, window
        time.sleep(0.1)
    raise AssertionError(f"no window of process {process.pid} within {timeout} s")


class InstalledTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="orvane-install-"))
        cls.prefix = cls.work / "prefix"
        installed = run("cmake", "--install", str(BUILD_DIR), "--prefix", str(cls.prefix))
        if installed.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{installed.stdout}{installed.stderr}")
        cls.share = cls.prefix / "share"
        cls.desktop_file = cls.share / "applications" / f"{IDENTIFIER}.desktop"
        cls.metainfo_file = cls.share / "metainfo" / f"{IDENTIFIER}.metainfo.xml"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_desktop_entry_and_metainfo_validate_and_name_the_same_application(self):
        validated = run("desktop-file-validate", str(self.desktop_file))
        self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)
        # validate-tree also checks that the launchable names an installed desktop entry.
        validated = run("appstreamcli", "validate-tree", "--no-net", str(self.prefix))
        self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)

        entry = read_desktop_entry(self.desktop_file)
        self.assertEqual(entry["Name"], "Vandrel")
        self.assertEqual(entry["Comment"], "Vandrel桌面版 (GTK 3 + WebKitGTK)")
        self.assertEqual(entry["Exec"], "orvane")
        self.assertTrue((self.prefix / "bin" / entry["Exec"]).is_file())
        self.assertEqual(entry["Icon"], IDENTIFIER)
        self.assertEqual(entry["StartupWMClass"], IDENTIFIER)
        self.assertEqual(entry["Categories"].split(";"), ["Network", "InstantMessaging", "Chat", ""])

        component = ElementTree.parse(self.metainfo_file).getroot()
        self.assertEqual(component.findtext("id"), IDENTIFIER)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), f"{IDENTIFIER}.desktop")
        self.assertEqual([r.get("version") for r in component.iter("release")], ["0.1.0"])
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))
        self.assertTrue(component.findtext("screenshots/screenshot/image").startswith("https://"))

    def test_installed_entry_is_what_notification_attribution_finds(self):
        # The notifier attributes notifications only when GLib finds <identifier>.desktop; look it
        # up the same way, in a process of its own since GLib reads the XDG folders once.
        lookup = "\n".join([
            "import sys, gi",
            "gi.require_version('Gio', '2.0')",
            "from gi.repository import Gio",
            "try:",
            "    print(Gio.DesktopAppInfo.new(sys.argv[1]).get_icon().to_string())",
            "except TypeError:  # the constructor returned NULL: no such entry",
            "    print(None)"])
        empty = self.work / "empty"
        empty.mkdir(exist_ok=True)
        env = dict(os.environ, XDG_DATA_DIRS=str(empty), PATH=f"{self.prefix / 'bin'}:{os.environ['PATH']}")
        for data_home, expected in ((self.share, IDENTIFIER), (empty, "None")):
            with self.subTest(data_home=str(data_home)):
                found = run(sys.executable, "-c", lookup, f"{IDENTIFIER}.desktop",
                            env=dict(env, XDG_DATA_HOME=str(data_home)))
                self.assertEqual(found.stdout.strip(), expected, found.stderr)

    def test_icons_are_in_the_hicolor_theme_at_their_sizes(self):
        hicolor = self.share / "icons" / "hicolor"
        installed = {p.relative_to(hicolor).parts[0]: p for p in hicolor.glob("*/apps/*")}
        for folder, side in ICON_SIDES.items():
            with self.subTest(folder=folder):
                self.assertIn(folder, installed)
                self.assertEqual(installed[folder].name, f"{IDENTIFIER}.png")
                self.assertEqual(png_size(installed[folder]), (side, side))
        svg = hicolor / "scalable" / "apps" / f"{IDENTIFIER}.svg"
        self.assertIn("<svg", svg.read_text())
        self.assertEqual(set(installed) - set(ICON_SIDES), {"scalable"}, "an icon in a folder nobody checks")

    @unittest.skipUnless(os.environ.get("DISPLAY"), "needs the display that ./test provides")
    def test_running_window_matches_the_desktop_entry(self):
        entry = read_desktop_entry(self.desktop_file)
        # A bus of its own: on a shared one a parallel test's instance of the same application id
        # would take this launch over, and its window is not the one under test.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env = dict(op.private_environment(), DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip())
        app = subprocess.Popen([str(self.prefix / "bin" / "orvane")], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            dpy, window = window_of(app)
            _, window_class = window.get_wm_class()
            self.assertEqual(window_class, entry["StartupWMClass"])
            app_id = window.get_full_property(dpy.intern_atom("_GTK_APPLICATION_ID"),
                                              dpy.intern_atom("UTF8_STRING"))
            self.assertIsNotNone(app_id)
            self.assertEqual(app_id.value.decode() + ".desktop", self.desktop_file.name)
            op.request_close(dpy, window)
            dpy.close()
            code, _, err = op.finish(app)
            self.assertEqual(code, 0, err)
        finally:
            for process in (app, bus):
                if process.poll() is None:
                    process.kill()
                process.communicate()


class DebianPackageTest(unittest.TestCase):
    def test_deb_declares_its_needs_and_carries_the_desktop_files(self):
        with tempfile.TemporaryDirectory(prefix="orvane-deb-") as work:
            built = run("cpack", "-G", "DEB", "--config", str(BUILD_DIR / "CPackConfig.cmake"), "-B", work,
                        cwd=work)
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            architecture = run("dpkg", "--print-architecture").stdout.strip()
            deb = Path(work) / f"orvane_0.1.0_{architecture}.deb"
            self.assertTrue(deb.is_file(), sorted(os.listdir(work)))

            fields = {}
            for name in ("Package", "Version", "Architecture", "Depends", "Recommends"):
                fields[name] = run("dpkg-deb", "--field", str(deb), name).stdout.strip()
            self.assertEqual((fields["Package"], fields["Version"], fields["Architecture"]),
                             ("orvane", "0.1.0", architecture))

            def names(relation):
                return {re.split(r"[\s(]", alternative.strip())[0]
                        for item in relation.split(",") if item.strip()
                        for alternative in item.split("|")}
            self.assertLessEqual({"libgtk-3-0", "libwebkit2gtk-4.1-0", "libbrotli1"}, names(fields["Depends"]))
            self.assertEqual(names(fields["Recommends"]), {"fonts-wqy-microhei", "fonts-noto-color-emoji"})

            listing = run("dpkg-deb", "--contents", str(deb)).stdout
            files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
            expected = {"/usr/bin/orvane", f"/usr/share/applications/{IDENTIFIER}.desktop",
                        f"/usr/share/metainfo/{IDENTIFIER}.metainfo.xml",
                        f"/usr/share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg"}
            expected |= {f"/usr/share/icons/hicolor/{folder}/apps/{IDENTIFIER}.png" for folder in ICON_SIDES}
            self.assertEqual(files, expected)


if __name__ == "__main__":
    unittest.main()
