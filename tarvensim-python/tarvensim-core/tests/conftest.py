"""Helpers for tests that need a fresh interpreter: the worker pool and process
logging exist once per process, so those tests run their body in a child."""

import importlib.util
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest


def module_dir() -> pathlib.Path:
    spec = importlib.util.find_spec("tarvensim")
    assert spec is not None and spec.origin, "tarvensim is not on the path"
    return pathlib.Path(spec.origin).parent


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
def fixture_library() -> pathlib.Path:
    """Directory of the native libraries built for tests."""
    return module_dir().parent / "test-fixtures"


REPO_ROOT = pathlib.Path(__file__).resolve().parents[3]
HUMANOID = REPO_ROOT / "testdata" / "mjcf" / "humanoid.xml"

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
