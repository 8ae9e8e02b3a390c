"""The scratch working folder every test runs in, SIGINT raising KeyboardInterrupt, the
tests left out of a module built without rendering, and helpers for tests that need a
fresh interpreter: the worker pool and process logging exist once per process, so those
tests run their body in a child."""

import importlib.util
import os
import pathlib
import re
import signal
import subprocess
import sys
import textwrap

import pytest


@pytest.fixture(scope="session", autouse=True)
def scratch_working_folder(tmp_path_factory):
    """Every test, and every process it starts, runs in a scratch folder, which is also
    their state folder: what they write to a relative path (hypothesis's caches) and the
    viewer's simulation.log stay out of the checkout and the user's own state folder.
    Tests name their files by absolute paths (REPO_ROOT)."""
    from hypothesis import configuration

    folder = tmp_path_factory.mktemp("work")
    configuration.set_hypothesis_home_dir(folder / ".hypothesis")
    with pytest.MonkeyPatch.context() as patch:
        patch.chdir(folder)
        patch.setenv("XDG_STATE_HOME", str(folder / "state"))
        patch.delenv("TARVEN_SIMULATION_LOG", raising=False)
        yield folder


@pytest.fixture(scope="session", autouse=True)
def interrupts_raise():
    """SIGINT raises KeyboardInterrupt in the run and in every interpreter it starts, as it
    does in a terminal. A run started with the signal ignored (a background job of a shell
    without job control) would keep it ignored, as its children would: a test that sends
    it to a long call would wait for the call's end instead."""
    saved = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, saved)


@pytest.fixture
def interpreter_interrupt_handler():
    """Ctrl-C raises KeyboardInterrupt, whatever handler an earlier test left."""
    saved = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, saved)


def module_dir() -> pathlib.Path:
    spec = importlib.util.find_spec("tarvensim")
    assert spec is not None and spec.origin, "tarvensim is not on the path"
    return pathlib.Path(spec.origin).parent


def built_with_rendering() -> bool:
    """TARVEN_RENDER of the build tree that holds the module."""
    cache = (module_dir().parent / "CMakeCache.txt").read_text()
    value = re.search(r"^TARVEN_RENDER:BOOL=(\w+)$", cache, re.MULTILINE)
    assert value, "the module's build tree sets no TARVEN_RENDER"
    return value.group(1).upper() in {"ON", "1", "TRUE", "YES", "Y"}


# Built without rendering (TARVEN_RENDER=OFF), the module lacks the viewer stack: the
# files of its tests are left out and its tests among others skipped (needs_rendering);
# test_build_without_rendering.py checks what stands in its place.
VIEWER_STACK_TESTS = ["test_render_*.py", "test_viewer.py", "test_bake.py", "test_launcher.py"]
collect_ignore_glob = [] if built_with_rendering() else VIEWER_STACK_TESTS
needs_rendering = pytest.mark.skipif(not built_with_rendering(), reason="built without rendering (TARVEN_RENDER=OFF)")


@pytest.fixture
def run_python():
    """Runs `code` in a new interpreter with the module on its path; returns the
    completed process (stdout and stderr as text)."""

    def run(code: str, env: dict | None = None) -> subprocess.CompletedProcess:
        child_env = dict(os.environ)
        child_env["PYTHONPATH"] = os.pathsep.join(
            [str(module_dir())] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
        )
        child_env.update(env or {})
        return subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            env=child_env,
            capture_output=True,
            text=True,
            timeout=120,
        )

    return run


@pytest.fixture
def run_in_window():
    """Runs `code` in a new interpreter on a display of its own with the GPU tests'
    environment (window_support.run_in_window); fails the test when the child fails or
    logs a validation message, else returns the completed process."""
    import window_support

    def run(code: str, env: dict | None = None, timeout: float = 240) -> subprocess.CompletedProcess:
        process = window_support.run_in_window(code, module_dir(), env, timeout)
        window_support.check_window_run(process)
        return process

    return run


@pytest.fixture
def fixture_library() -> pathlib.Path:
    """Directory of the native libraries built for tests."""
    return module_dir().parent / "test-fixtures"


REPO_ROOT = pathlib.Path(__file__).resolve().parents[3]
# A stick humanoid (a free torso, one arm, one leg, three motors).
HUMANOID = REPO_ROOT / "testdata" / "mjcf" / "humanoid.xml"
# The examples' humanoid (a free torso, two arms, two legs, thirteen motors), which the
# tests of stepping from several threads step in batches (humanoid_batches.py).
EXAMPLE_HUMANOID = REPO_ROOT / "examples" / "humanoid.xml"

# A pendulum on a ball joint with a hinged arm and a motor, and a free stone far
# away from it (nothing touches anything).
PENDULUM_AND_STONE = """
<mujoco>
  <option timestep="0.01"/>
  <worldbody>
    <body name="pendulum" pos="0 0 1">
      <joint name="ball" type="ball"/>
      <geom type="capsule" fromto="0 0 0 0 0 -0.5" size="0.05"/>
      <body name="arm" pos="0 0 -0.5">
        <joint name="elbow" type="hinge" axis="0 1 0"/>
        <geom type="sphere" size="0.05"/>
      </body>
    </body>
    <body name="stone" pos="3 0 5">
      <freejoint/>
      <geom type="sphere" size="0.1" mass="1"/>
    </body>
  </worldbody>
  <actuator><motor name="elbow_motor" joint="elbow"/></actuator>
</mujoco>
"""

# A floor (a world-level geometry) and a body "arm" 1 m above it, turning on the hinge
# "shoulder", with the sphere "upper".
ARM = """
<mujoco model="arm">
  <worldbody>
    <geom name="floor" type="plane" size="1 1 0.1"/>
    <body name="arm" pos="0 0 1">
      <joint name="shoulder" type="hinge"/>
      <geom name="upper" size="0.1"/>
    </body>
  </worldbody>
</mujoco>
"""

# DoF positions: ball quaternion [0:4], elbow angle [4], stone [5:12] (x, y, z, quaternion).
BALL = slice(0, 4)
STONE_Z = 7
# DoF velocities: ball [0:3], elbow [3], stone linear [4:7] then angular [7:10].
STONE_VZ = 6


@pytest.fixture(scope="session")
def humanoid():
    import tarvensim

    return tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))


@pytest.fixture(scope="session")
def pendulum():
    import tarvensim

    return tarvensim.load_mjcf_str(PENDULUM_AND_STONE)


@pytest.fixture(scope="module")
def render_environment(tmp_path_factory):
    """The GPU tests' environment for the render tests of one module; the Vulkan loader
    and the validation switch read it when a render app starts its device."""
    import render_support

    runtime_dir = tmp_path_factory.mktemp("runtime")
    runtime_dir.chmod(0o700)
    with pytest.MonkeyPatch.context() as patch:
        for name, value in render_support.gpu_environment(runtime_dir).items():
            patch.setenv(name, value)
        yield


@pytest.fixture
def no_validation_messages(capfd):
    """Fails the test when its log (the process's standard streams) holds a Vulkan
    validation message; the log is passed on unchanged."""
    import render_support

    yield
    out, err = capfd.readouterr()
    sys.stdout.write(out)
    sys.stderr.write(err)
    found = render_support.validation_lines(out + err)
    if found:
        pytest.fail("Vulkan validation messages:\n" + "\n".join(found), pytrace=False)


@pytest.fixture(scope="module")
def headless_app(render_environment):
    """One headless render app for the tests of a module, closed after them."""
    import tarvensim.render

    app = tarvensim.render.RenderApp(headless=True)
    yield app
    app.close()


@pytest.fixture(scope="session")
def render_probe():
    """The test module that reaches render records no public member gives
    (tests/fixtures/render_probe.cpp)."""
    library = str(module_dir().parent / "test-fixtures")
    sys.path.insert(0, library)
    try:
        import render_probe
    finally:
        sys.path.remove(library)
    return render_probe
