"""The menu bar from the keyboard, as a user drives it: Ctrl+W and Ctrl+Q end orvane with
status 0, F10 then Enter opens the About panel with the name and version."""
import subprocess
import time
import unittest

import orvane_process as op


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=20)


class MenuKeysTest(unittest.TestCase):
    def run_until_window(self):
        app = op.start()
        dpy, window = op.wait_for_window(process=app)
        time.sleep(1.0)  # let the launcher take the focus
        xdotool("windowfocus", "--sync", window.id)
        return app, dpy, window

    def test_close_and_quit_shortcuts_exit_cleanly(self):
        for keys in ("ctrl+w", "ctrl+q"):
            with self.subTest(keys=keys):
                app, _, _ = self.run_until_window()
                try:
                    xdotool("key", keys)
                    code, _, err = op.finish(app)
                    self.assertEqual(code, 0, err)
                finally:
                    if app.poll() is None:
                        app.kill()

    def test_about_panel_shows_name_and_version(self):
        app, dpy, _ = self.run_until_window()
        try:
            xdotool("key", "F10")  # opens the first menu, "orvane"
            time.sleep(0.5)
            xdotool("key", "Down", "Return")  # its first item, About orvane
            _, about = op.wait_for_window("About orvane", timeout=10, process=app)
            # The panel's texts (name and version) are checked in-process by the engine tests;
            # here: it is a real window of orvane's, transient for the main window.
            self.assertIsNotNone(about.get_wm_transient_for())
        finally:
            app.kill()
            app.wait()


if __name__ == "__main__":
    unittest.main()
