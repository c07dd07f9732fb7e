"""Drives the real orvane binary on the test display, the way a user meets it."""
import os
import subprocess
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay, protocol

BINARY = os.environ.get("ORVANE_BINARY", "orvane")


def private_environment(home=None):
    """An environment with a fresh home, so runs never share local storage by accident."""
    home = home or tempfile.mkdtemp(prefix="orvane-process-")
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", NO_AT_BRIDGE="1")
    # The launcher heads for the default chat server after 300 ms; a loopback proxy that
    # refuses keeps that traffic on this machine (the server just counts as unreachable).
    env.update(http_proxy="http://127.0.0.1:9", https_proxy="http://127.0.0.1:9", no_proxy="127.0.0.1,localhost")
    return env


def start(env=None, **kwargs):
    return subprocess.Popen([BINARY], env=env or private_environment(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **kwargs)


def windows_titled(title, dpy=None):
    dpy = dpy or xdisplay.Display()
    found = []
    net_wm_name = dpy.intern_atom("_NET_WM_NAME")
    utf8 = dpy.intern_atom("UTF8_STRING")

    def visit(window):
        try:
            name = window.get_full_property(net_wm_name, utf8)
            text = name.value.decode() if name else window.get_wm_name()
            attributes = window.get_attributes()
        except Exception:
            return
        if text == title and attributes.map_state == X.IsViewable:
            found.append(window)
        try:
            children = window.query_tree().children
        except Exception:  # other tests' windows come and go while we walk the tree
            return
        for child in children:
            visit(child)

    visit(dpy.screen().root)
    return found


def wait_for_window(title="Vandrel", timeout=20.0, process=None):
    dpy = xdisplay.Display()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise AssertionError(f"orvane exited with {process.returncode}: {process.stderr.read()}")
        found = windows_titled(title, dpy)
        if found:
            return dpy, found[0]
        time.sleep(0.1)
    raise AssertionError(f"no window titled {title!r} within {timeout} s")


def absolute_geometry(dpy, window):
    geometry = window.get_geometry()
    origin = window.translate_coords(dpy.screen().root, 0, 0)
    return -origin.x, -origin.y, geometry.width, geometry.height


def request_close(dpy, window):
    """What a window manager sends when the user clicks the close button."""
    wm_protocols = dpy.intern_atom("WM_PROTOCOLS")
    wm_delete = dpy.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                         data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    # A round trip, not a flush: a client that hangs up right after writing may have its last
    # requests dropped by a busy X server, and the close would never arrive.
    dpy.sync()


def finish(process, timeout=15.0):
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        raise AssertionError(f"orvane did not exit within {timeout} s; stderr: {err}")
    return process.returncode, out, err
