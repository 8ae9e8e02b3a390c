"""tarvensim.viewer: its exceptions, the checks `launch` makes before any window opens,
a launch that cannot open a window, and the viewer window itself (closed by the test as
a window manager would)."""

import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import textwrap

import pytest

import tarvensim
from tarvensim import viewer

# A cart on a slide joint along x, 1 m up: its one DOF is its position.
CART = """
<mujoco>
  <worldbody>
    <geom name="floor" type="plane" size="2 2 0.1"/>
    <body name="cart" pos="0 0 1">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
</mujoco>
"""

MULTIPLE = "Interactive viewer does not support multiple Data instances. Got 4 instances, expected 1"


@pytest.fixture
def cart():
    return tarvensim.load_mjcf_str(CART)


@pytest.fixture(autouse=True)
def interrupt_handler():
    """The test run's own Ctrl-C handler, which `launch` leaves as it found it, is back
    after every test."""
    saved = signal.getsignal(signal.SIGINT)
    yield
    signal.signal(signal.SIGINT, saved)


@pytest.mark.parametrize(
    "name, base, doc",
    [
        ("ViewerError", Exception, "Base exception for viewer errors"),
        ("ViewerLaunchError", viewer.ViewerError, "Raise when the viewer fails to launch"),
        ("ViewerInvalidArgumentError", viewer.ViewerError, "Raise when invalid arguments are provided"),
    ],
)
def test_exception_classes(name, base, doc):
    cls = getattr(viewer, name)
    assert cls.__bases__ == (base,)
    assert f"{cls.__module__}.{cls.__qualname__}" == f"tarvensim.viewer.{name}"
    assert cls.__doc__ == doc
    assert str(cls("text")) == "text"


def test_module_and_launch_signature():
    assert sys.modules["tarvensim.viewer"] is viewer
    assert [n for n in vars(viewer) if not n.startswith("__")] == [
        "launch", "ViewerError", "ViewerLaunchError", "ViewerInvalidArgumentError"]
    first, second = viewer.launch.__doc__.splitlines()[:2]
    assert first == "launch(model=None, data=None, callback=None, play=False)"
    assert second == "Launch a managed viewer with optional model and data."
    assert "blocks until the viewer\nwindow is closed" in viewer.launch.__doc__


@pytest.mark.parametrize(
    "data, message",
    [
        (lambda model: tarvensim.SceneData(model, [4]), MULTIPLE),
        (lambda model: tarvensim.SceneData(model, [6])[tarvensim.DisjointIndices([5, 0, 2, 3])], MULTIPLE),
        (lambda model: 5, "Unsupported data type: expected SceneData, got int"),
        (lambda model: [tarvensim.SceneData(model)], "Unsupported data type: expected SceneData, got list"),
        # Another model's state would replace the viewer's world.
        (lambda model: tarvensim.SceneData(tarvensim.load_mjcf_str(CART)), "scene data belongs to another SceneModel"),
    ],
    ids=["batch-of-4", "four-listed", "int", "list", "other-model"],
)
def test_bad_data_is_refused_before_any_window(cart, data, message):
    # No display is needed: the checks come before the window.
    interrupt = signal.getsignal(signal.SIGINT)
    with pytest.raises(viewer.ViewerInvalidArgumentError) as raised:
        viewer.launch(cart, data(cart))
    assert raised.value.args == (message,)
    # The interpreter keeps its own Ctrl-C handler.
    assert signal.getsignal(signal.SIGINT) == interrupt


CALLBACK = ("callback: the viewer runs no Python code while its window is open; pass None "
            "(step or change the data before launch, or drive a RenderApp from Python)")


@pytest.mark.parametrize("callback", [lambda *args: None, print, 0], ids=["lambda", "builtin", "int"])
def test_a_callback_is_refused_before_any_window_rather_than_never_called(cart, callback):
    with pytest.raises(viewer.ViewerInvalidArgumentError) as raised:
        viewer.launch(cart, tarvensim.SceneData(cart), callback=callback)
    assert raised.value.args == (CALLBACK,)


@pytest.mark.parametrize(
    "kwargs, message",
    [({"model": "cart.xml"}, "^argument 'model': 'str' object cannot be converted to 'SceneModel'$"),
     ({"play": 1}, "^play: expected bool, got int$"), ({"play": None}, "^play: expected bool, got NoneType$")],
    ids=["model-str", "play-int", "play-none"],
)
def test_arguments_of_the_wrong_type(kwargs, message):
    with pytest.raises(TypeError, match=message):
        viewer.launch(**kwargs)


def test_a_viewer_that_cannot_open_its_window_raises_launch_error():
    # Without a display the window system cannot start. The data is ignored without a
    # model, so its wrong type is not what fails.
    code = textwrap.dedent("""
        from tarvensim import viewer
        try:
            viewer.launch(data=5)
        except viewer.ViewerLaunchError as error:
            print("launch error:", error)
    """)
    import render_support

    with tempfile.TemporaryDirectory(prefix="tarven-viewer-") as runtime:
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(render_support.gpu_environment(pathlib.Path(runtime)))
        env["PYTHONPATH"] = os.pathsep.join([str(pathlib.Path(tarvensim.__file__).parent)] + sys.path)
        process = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    assert process.returncode == 0, process.stderr
    assert "launch error: Failed to launch viewer: Cannot open the window system: " in process.stdout, process.stderr


def test_window_opens_with_the_model_and_launch_returns_none_once_closed(run_in_window):
    process = run_in_window("""
        import os, subprocess, sys, tempfile
        import tarvensim
        from tarvensim import viewer

        model = tarvensim.load_mjcf_str(%r)
        # One world of a batch: a view of one world is accepted.
        data = tarvensim.SceneData(model, [3])[1]
        # The viewer logs to standard error: into a file that the closer, a process of its
        # own, reads, so that it closes the window once the world state is applied.
        log = tempfile.NamedTemporaryFile("w+", suffix=".log")
        saved = os.dup(2)
        os.dup2(log.fileno(), 2)
        closer = subprocess.Popen([sys.executable, "-c", '''
        import sys, time
        import window_support as ws
        window = ws.wait_for_window("Tarven Sim", 120)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and "Successfully synced" not in open(sys.argv[1]).read():
            time.sleep(0.2)
        ws.close_window(window)
        ''', log.name])
        result = viewer.launch(model, data)
        os.dup2(saved, 2)
        closer.wait(timeout=60)
        text = open(log.name).read()
        sys.stderr.write(text)
        print("returned", result, "closer", closer.returncode)
        print("synced", "Successfully synced managed data using UI flow" in text)
    """ % CART)
    lines = process.stdout.splitlines()
    assert "returned None closer 0" in lines, process.stdout + process.stderr
    assert "synced True" in lines, process.stderr


def test_ctrl_c_closes_the_viewer_and_other_threads_run_while_it_is_open(run_in_window):
    process = run_in_window("""
        import signal, threading, time
        import tarvensim
        from tarvensim import viewer
        import window_support as ws

        signal.signal(signal.SIGINT, signal.default_int_handler)
        model = tarvensim.load_mjcf_str(%r)
        counter = [0]
        seen = {}
        stop = threading.Event()

        def count():
            while not stop.is_set():
                counter[0] += 1
                time.sleep(0.001)

        def interrupt_once_counted():
            seen["window"] = ws.wait_for_window("Tarven Sim", 120)
            opened = counter[0]
            deadline = time.monotonic() + 60
            while counter[0] < opened + 200 and time.monotonic() < deadline:
                time.sleep(0.01)
            seen["advanced"] = counter[0] - opened
            seen["signalled"] = time.monotonic()
            signal.raise_signal(signal.SIGINT)

        threading.Thread(target=count, daemon=True).start()
        interrupter = threading.Thread(target=interrupt_once_counted, daemon=True)
        interrupter.start()
        try:
            viewer.launch(model)
            print("returned")
        except KeyboardInterrupt:
            print("interrupted after", round(time.monotonic() - seen["signalled"], 3), "s")
        stop.set()
        interrupter.join(timeout=10)
        print("advanced", seen.get("advanced", 0) >= 200)
        from Xlib import display, error
        disp = display.Display()
        try:
            disp.create_resource_object("window", seen["window"]).get_attributes()
            print("window still there")
        except error.BadWindow:
            print("window gone")
        disp.close()
    """ % CART)
    lines = process.stdout.splitlines()
    print(process.stdout)
    assert any(line.startswith("interrupted after") for line in lines), process.stdout + process.stderr
    assert "advanced True" in lines, process.stdout
    assert "window gone" in lines, process.stdout + process.stderr
