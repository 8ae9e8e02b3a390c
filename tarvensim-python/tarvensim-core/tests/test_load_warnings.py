"""What a load says about itself: each kind of warning once, with a count and the first
names, and one warning naming the joints that start outside their ranges (the start
is kept there)."""

import re

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

ROBOTS = REPO_ROOT.parent / "shared/real-robots/example-robot-data/robots"
OUTSIDE = "joints start outside their ranges"
TOUCHING = "links whose collision shapes touch at the initial pose"


def warnings_of(capfd, load):
    capfd.readouterr()
    model = load()
    return model, [line for line in capfd.readouterr().err.splitlines() if " WARN " in line]


@pytest.mark.parametrize(
    "path, outside, quoted",
    [
        ("panda_description/urdf/panda.urdf", ["panda_joint4 at 0, range [-3.0718, -0.0698]"],
         ["joint velocity limit is not supported yet (9 times; joint: ", "joint mimic is not supported yet",
          "joint safety controller is not supported yet (7 times; joint: ", "point-cloud hull for mesh "]),
        ("panda_description/urdf/panda_collision.urdf", ["panda_joint4 at 0, range [-3.0718, -0.0698]"],
         ["joint velocity limit is not supported yet (9 times; joint: "]),
        ("kinova_description/robots/kinova.urdf",
         ["j2s6s200_joint_2 at 0, range [", "j2s6s200_joint_3 at 0, range [", "j2s6s200_joint_5 at 0, range ["],
         ["joint velocity limit is not supported yet (6 times; joint: ", "URDF transmission `"]),
    ],
    ids=["panda", "panda_collision", "kinova"],
)
def test_a_real_robot_load_warns_once_per_kind(capfd, path, outside, quoted):
    file = ROBOTS / path
    if not file.exists():
        pytest.skip(f"the real robots are not there: {file} (../shared/real-robots beside the repository)")
    _, lines = warnings_of(capfd, lambda: tarvensim._load_model_from_mjcf_urdf_file(str(file)))
    print(f"{path}: {len(lines)} WARN lines")
    assert len(lines) < 8
    named = [line for line in lines if OUTSIDE in line]
    assert len(named) == 1
    assert all(joint in named[0] for joint in outside)
    assert len(re.findall(r" at -?[0-9.e]+, range ", named[0])) == len(outside)
    for text in quoted:
        assert sum(text in line for line in lines) == 1, text
    # Their collision shapes overlap where the links meet.
    assert sum(TOUCHING in line for line in lines) == 1


MJCF = """<mujoco><compiler angle="radian"/><worldbody><body name="arm">
  <joint name="{a}" type="hinge" range="0.5 1" limited="true"/>
  <joint name="inside" type="hinge" axis="0 1 0" range="-1 1" limited="true"/>
  <joint name="{b}" type="slide" range="-2 -1" limited="true"/>
  <geom type="sphere" size="0.1" mass="1"/>
</body></worldbody></mujoco>"""


def test_joints_starting_outside_their_ranges_are_named_once_and_keep_their_start(capfd):
    model, lines = warnings_of(capfd, lambda: tarvensim.load_mjcf_str(MJCF.format(a="above", b="below")))
    assert [line.split(" WARN ", 1)[1] for line in lines] == [
        "tarvensim::loader: joints start outside their ranges (kept there; the limits push them in once "
        "stepped): above at 0, range [0.5, 1], below at 0, range [-2, -1]"]
    np.testing.assert_array_equal(tarvensim.SceneData(model).dof_pos, np.zeros(3, np.float32))


def test_a_model_whose_joints_start_inside_their_ranges_says_nothing(capfd):
    inside = MJCF.replace('range="0.5 1"', 'range="-0.5 1"').replace('range="-2 -1"', 'range="-2 1"')
    _, lines = warnings_of(capfd, lambda: tarvensim.load_mjcf_str(inside.format(a="a", b="b")))
    assert lines == []


# Two links of one arm; the second one's sphere sits `gap` m beyond the first one's.
TWO_SPHERES = """<mujoco><worldbody><body name="upper">
  <geom type="sphere" size="0.1" mass="1"/>
  <body name="lower" pos="{x} 0 0"><joint name="elbow" type="hinge" axis="0 0 1"/>
    <geom type="sphere" size="0.1" mass="1"/></body>
</body></worldbody></mujoco>"""


@pytest.mark.parametrize("gap, named", [(-0.05, True), (0.05, False)], ids=["overlapping", "apart"])
def test_links_touching_at_the_start_are_named_once(capfd, gap, named):
    _, lines = warnings_of(capfd, lambda: tarvensim.load_mjcf_str(TWO_SPHERES.format(x=0.2 + gap)))
    touching = [line for line in lines if TOUCHING in line]
    assert touching == ([touching[0]] if named else [])
    if named:
        assert touching[0].endswith("collision ignores leave a pair out): lower and upper")
