"""A render app waits without the interpreter lock and ends its waits on Ctrl-C: other
Python threads run while a sync waits, the sync raises KeyboardInterrupt, and the app
can be closed afterwards."""

import signal
import threading
import time

import pytest

import tarvensim
from tarvensim import render
from render_support import REPO_ROOT

pytestmark = pytest.mark.usefixtures("no_validation_messages")

BOX_ON_PLANE = REPO_ROOT / "testdata" / "render" / "box_on_plane.xml"


def test_ctrl_c_during_a_blocked_sync_raises_keyboard_interrupt_and_the_app_then_closes(
        render_environment, interpreter_interrupt_handler):
    # One frame a second: the service takes one queued frame a second, and answers a
    # capture a frame after it took the capture's frame.
    app = render.RenderApp(headless=True, fps=1)
    model = tarvensim.load_mjcf_str(BOX_ON_PLANE.read_text())
    model.cameras["front"].set_render_target("image", 64, 64)
    app.launch(model)
    app.sync(None)
    app.sync(None)
    task = app.get_camera(0).capture()
    counted = []
    signalled = []
    syncing = threading.Event()

    def interrupt_after_counting():
        # This thread needs the interpreter lock, which the blocked sync leaves free.
        for count in range(10):
            counted.append(count)
            time.sleep(0.01)
        # A sync that returned already is a failure of the test, not a stray interrupt.
        if syncing.is_set():
            signalled.append(time.monotonic())
            signal.raise_signal(signal.SIGINT)

    other = threading.Thread(target=interrupt_after_counting)
    syncing.set()
    other.start()
    try:
        # Waits for a free slot, then for the capture's reply: seconds at this rate.
        app.sync(None, wait=True)
        interrupted = False
    except KeyboardInterrupt:
        interrupted = True
    syncing.clear()
    raised = time.monotonic()
    other.join()
    assert interrupted and signalled, "the sync returned before the interrupt"
    print(f"KeyboardInterrupt {raised - signalled[0]:.3f} s after the signal")
    assert len(counted) == 10
    assert task.state != "done", "the sync did not wait for the reply"
    app.close()
    assert app.is_closed
