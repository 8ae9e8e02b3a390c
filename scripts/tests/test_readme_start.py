"""README.md's Python start runs as written, and on other models in place of the example
humanoid: MuJoCo's humanoid and a model whose controls are unlimited or limited on one
side (their limits are ±inf, which numpy's uniform draw refuses)."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLE = "examples/humanoid.xml"
MUJOCO_HUMANOID = Path("/usr/share/mujoco/model/humanoid/humanoid.xml")

UNLIMITED = """<mujoco>
  <worldbody>
    <geom type="plane" size="2 2 .1"/>
    <body pos="0 0 .5"><freejoint/><geom type="box" size=".1 .1 .1"/>
      <body pos=".2 0 0"><joint name="hinge" axis="0 1 0"/><geom type="capsule" fromto="0 0 0 .3 0 0" size=".03"/></body>
      <body pos="-.2 0 0"><joint name="slide" type="slide" axis="0 0 1" range="-.1 .1"/><geom size=".05"/></body>
    </body>
  </worldbody>
  <actuator>
    <motor joint="hinge" ctrllimited="false"/>
    <motor joint="slide" ctrlrange="-1 1"/>
  </actuator>
</mujoco>
"""


def python_start() -> str:
    return re.findall(r"^```python\n(.*?)^```", (ROOT / "README.md").read_text(), re.M | re.S)[0]


def run_start(model_path: str) -> str:
    script = python_start().replace(EXAMPLE, model_path)
    result = subprocess.run([sys.executable, "-c", script], cwd=ROOT, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_the_start_loads_the_example_humanoid():
    assert f'_load_model_from_mjcf_urdf_file("{EXAMPLE}")' in python_start()
    assert run_start(EXAMPLE).splitlines()[-1] == "(64, 20)"


def test_the_start_runs_on_a_model_with_unlimited_controls(tmp_path):
    model = tmp_path / "unlimited.xml"
    model.write_text(UNLIMITED)
    # A free joint's 7 positions and the two joints'.
    assert run_start(str(model)).splitlines()[-1] == "(64, 9)"


def test_the_start_runs_on_mujocos_humanoid():
    if not MUJOCO_HUMANOID.exists():
        pytest.skip(f"{MUJOCO_HUMANOID} is not there (libmujoco-samples)")
    assert run_start(str(MUJOCO_HUMANOID)).splitlines()[-1] == "(64, 28)"
