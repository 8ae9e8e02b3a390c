"""Window tests from Python. A test's body runs in a child interpreter under
`xvfb-run -a` with the GPU tests' environment (`run_in_window`); there it drives the
display with the helpers below. The test display has no window manager: a window is
closed by the WM_DELETE_WINDOW message a manager would send, input comes from xdotool.

Child side, in the test body:

    import window_support as ws
    window = ws.wait_for_window("TarvenRender")
    ws.click(window, 40, 60)
    picture = ws.window_picture(window)      # (height, width, 3) uint8, RGB
    ws.close_window(window)
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import threading
import time

import numpy as np

TESTS_DIR = pathlib.Path(__file__).resolve().parent
SCREEN = "1280x1024x24"


# ---- parent side -------------------------------------------------------------------


def run_in_window(code: str, module_dir: pathlib.Path, env: dict | None = None,
                  timeout: float = 240) -> subprocess.CompletedProcess:
    """Runs `code` in a new interpreter on a display of its own, with lavapipe, two
    rasteriser threads, a private runtime folder and the validation layer on; the
    module and this folder are on its path. Returns the completed process (text)."""
    import render_support

    with tempfile.TemporaryDirectory(prefix="tarven-window-") as runtime:
        os.chmod(runtime, 0o700)
        child_env = dict(os.environ)
        child_env.update(render_support.gpu_environment(pathlib.Path(runtime)))
        child_env["PYTHONPATH"] = os.pathsep.join(
            [str(module_dir), str(TESTS_DIR)]
            + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
        child_env.update(env or {})
        command = ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}",
                   sys.executable, "-c", textwrap.dedent(code)]
        return subprocess.run(command, env=child_env, capture_output=True, text=True, timeout=timeout)


def check_window_run(process: subprocess.CompletedProcess) -> None:
    """Fails with the child's output when it failed or logged a validation message."""
    import render_support

    log = process.stdout + process.stderr
    found = render_support.validation_lines(log)
    if process.returncode != 0 or found:
        raise AssertionError(
            f"window test exited with {process.returncode}"
            + (f", {len(found)} validation messages" if found else "")
            + f"\n--- stdout ---\n{process.stdout}\n--- stderr ---\n{process.stderr}")


# ---- child side --------------------------------------------------------------------


def _display():
    from Xlib import display

    return display.Display()


def _window_name(disp, window) -> str:
    from Xlib import X

    name = window.get_full_property(disp.intern_atom("_NET_WM_NAME"), X.AnyPropertyType)
    if name is not None:
        value = name.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return window.get_wm_name() or ""


def _shown_windows(disp, title: str):
    """The viewable windows below the root whose name holds `title`, as they are found."""
    from Xlib import X, error

    pending = [disp.screen().root]
    while pending:
        window = pending.pop()
        try:
            children = window.query_tree().children
        except error.BadWindow:  # a window that went away while we walked the tree
            continue
        for child in children:
            try:
                if child.get_attributes().map_state == X.IsViewable and title in _window_name(disp, child):
                    yield child
            except error.BadWindow:
                continue
            pending.append(child)


def _find_window(disp, title: str):
    """The first viewable window below the root whose name holds `title`."""
    return next(_shown_windows(disp, title), None)


def shown_windows(title: str) -> set[int]:
    """The ids of every shown window whose name holds `title`."""
    disp = _display()
    try:
        return {window.id for window in _shown_windows(disp, title)}
    finally:
        disp.close()


def wait_for_window(title: str, timeout: float = 60.0) -> int:
    """The id of the first shown window whose name holds `title`; raises after `timeout`."""
    disp = _display()
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            window = _find_window(disp, title)
            if window is not None:
                return window.id
            time.sleep(0.1)
        raise TimeoutError(f"no window named {title!r} was shown within {timeout} s")
    finally:
        disp.close()


def _send_delete_window(disp, window_id: int) -> None:
    from Xlib import X
    from Xlib.protocol import event

    window = disp.create_resource_object("window", window_id)
    protocols = disp.intern_atom("WM_PROTOCOLS")
    delete = disp.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    disp.flush()


def _is_shown(disp, window_id: int) -> bool:
    from Xlib import X, error

    try:
        window = disp.create_resource_object("window", window_id)
        return window.get_attributes().map_state == X.IsViewable
    except error.BadWindow:
        return False


def close_window(window_id: int, timeout: float = 60.0) -> None:
    """Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window once, as a window manager
    does, and waits until the window is gone; raises after `timeout`."""
    disp = _display()
    try:
        _send_delete_window(disp, window_id)
        deadline = time.monotonic() + timeout
        while _is_shown(disp, window_id):
            if time.monotonic() > deadline:
                raise TimeoutError(f"window {window_id:#x} is still shown {timeout} s after its close")
            time.sleep(0.05)
    finally:
        disp.close()


def close_when_shown(title: str, timeout: float = 60.0) -> threading.Thread:
    """Closes the window named `title` from a background thread once it is shown: for
    calls that block until their window closes."""

    def close():
        close_window(wait_for_window(title, timeout), timeout)

    thread = threading.Thread(target=close, daemon=True)
    thread.start()
    return thread


def xdotool(*args: str) -> str:
    """Runs xdotool with `args` and returns what it printed."""
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def move_pointer(window_id: int, x: int, y: int) -> None:
    """Moves the pointer to (x, y) in the window's pixels."""
    xdotool("mousemove", "--window", str(window_id), str(x), str(y))


def click(window_id: int, x: int, y: int, button: int = 1) -> None:
    """Presses and releases `button` at (x, y) in the window's pixels. The press waits a
    moment after the move, so a loop polling input sees the pointer there first."""
    move_pointer(window_id, x, y)
    time.sleep(0.2)
    xdotool("mousedown", str(button))
    time.sleep(0.1)
    xdotool("mouseup", str(button))


def type_text(window_id: int, text: str) -> None:
    """Types `text` into the focused window."""
    xdotool("type", "--window", str(window_id), text)


def window_picture(window_id: int) -> np.ndarray:
    """What the window shows now on the display: (height, width, 3) uint8, RGB."""
    from Xlib import X

    disp = _display()
    try:
        window = disp.create_resource_object("window", window_id)
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        # A 24-bit TrueColor ZPixmap holds BGRX, four bytes a pixel.
        pixels = np.frombuffer(image.data, dtype=np.uint8).reshape(geometry.height, geometry.width, 4)
        return pixels[:, :, 2::-1].copy()
    finally:
        disp.close()
