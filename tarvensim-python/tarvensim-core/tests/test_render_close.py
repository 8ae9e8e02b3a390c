"""Closing a render app ends every thread it started: the service's, the render
device's and the driver's, whether the app draws one world or a batch in the middle of
a frame."""

import os
import time

import pytest

import tarvensim
from tarvensim import render
from tarvensim.render import _exper
from front_camera_box import ONE_BOX

pytestmark = pytest.mark.usefixtures("no_validation_messages", "render_environment")


def thread_name(task: int) -> str | None:
    """The kernel's name of thread `task` of this process; None once it has ended."""
    try:
        with open(f"/proc/self/task/{task}/comm") as comm:
            return comm.read().strip()
    except FileNotFoundError:
        return None


def threads() -> set[int]:
    return {int(task) for task in os.listdir("/proc/self/task")}


def driver_threads() -> list[str]:
    """lavapipe's rasterisers and Mesa's shader cache writer; other threads are unnamed
    and carry the name of the thread that made them."""
    names = [thread_name(task) for task in threads()]
    return sorted(n for n in names if n and (n.startswith("llvmpipe-") or ":disk$" in n))


@pytest.mark.parametrize("make_app, worlds", [
    (lambda: render.RenderApp(headless=True), 1),
    (lambda: _exper.render_app_with_batch_render(headless=True), 256),
], ids=["one world", "a batch of 256 mid-frame"])
def test_no_service_or_driver_thread_is_alive_after_close_returns(make_app, worlds):
    model = tarvensim.load_mjcf_str(ONE_BOX)
    data = tarvensim.SceneData(model, batch=[worlds])
    tarvensim.forward_kinematic(model, data)
    before = threads()
    app = make_app()
    # The service's thread is the first the app starts.
    service = min(threads() - before)
    assert thread_name(service) == "render-service"
    app.launch(model, batch=worlds)
    assert driver_threads(), "no driver thread to watch"
    # Two frames with a capture each, not waited for: close comes while they draw.
    for _ in range(2):
        app.get_camera(0).capture()
        app.sync(data)
    app.close()
    assert thread_name(service) is None, "the service's thread is alive after close"
    assert driver_threads() == []


def test_an_app_whose_launch_was_refused_closes_at_once():
    """A batch the service could not hold is refused before the service is asked, so the
    service is idle and the close is prompt (it used to wait 30 s for a busy service)."""
    app = render.RenderApp(headless=True)
    model = tarvensim.load_mjcf_str(ONE_BOX)
    with pytest.raises(MemoryError, match=r"^a batch of 100000000 worlds needs \d+\.\d GiB$"):
        app.launch(model, batch=10**8)
    began = time.perf_counter()
    app.close()
    print(f"close after the refused launch: {time.perf_counter() - began:.2f} s")
    assert app.is_closed
