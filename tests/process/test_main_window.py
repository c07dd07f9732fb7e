"""The main window as a user meets it: title, size, place, size limits, closing, reopening,
and a start without a display."""
import os
import subprocess
import sys
import time
import unittest

import orvane_process as op


class MainWindowTest(unittest.TestCase):
    def test_window_geometry_and_close(self):
        app = op.start(env=app_env)
        try:
            dpy, window = op.wait_for_window(process=app)
            x, y, width, height = op.absolute_geometry(dpy, window)
            self.assertEqual((width, height), (900, 700))
            screen = dpy.screen()
            self.assertAlmostEqual(x + width / 2, screen.width_in_pixels / 2, delta=2)
            self.assertAlmostEqual(y + height / 2, screen.height_in_pixels / 2, delta=2)
            hints = window.get_wm_normal_hints()
            self.assertEqual((hints.min_width, hints.min_height), (360, 520))
            # Still titled "Vandrel" after the launcher page (whose document title differs) loaded.
            time.sleep(1.0)
            self.assertEqual(len(op.windows_titled("Vandrel", dpy)), 1)

            # A second launch while running hands over to the first and opens no window.
            second = op.start(env=app_env)
            code, _, _ = op.finish(second)
            self.assertEqual(code, 0)
            time.sleep(0.5)
            self.assertEqual(len(op.windows_titled("Vandrel", dpy)), 1)
            self.assertIsNone(app.poll())

            op.request_close(dpy, window)
            code, _, err = op.finish(app)
            self.assertEqual(code, 0, err)
        finally:
            if app.poll() is None:
                app.kill()

    def test_no_display_is_a_start_up_failure(self):
        env = op.private_environment()
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([op.BINARY], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 101)
        self.assertIn("display", result.stderr)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)


app_env = op.private_environment()

if __name__ == "__main__":
    unittest.main()
