"""MuJoCo's own sample of a humanoid among 100 free objects (Debian's libmujoco-samples,
a test-only reference): it loads, and everything falls under gravity and comes to rest
on the floor inside the walls."""

import pathlib

import numpy as np
import pytest

import tarvensim

SAMPLE = pathlib.Path("/usr/share/mujoco/model/humanoid100/humanoid100.xml")
G = 9.81
DT = 0.005  # the sample's time step

pytestmark = pytest.mark.skipif(not SAMPLE.exists(), reason="libmujoco-samples is not installed")


@pytest.fixture(scope="module")
def model():
    return tarvensim._load_model_from_mjcf_urdf_file(str(SAMPLE))


HUMANOID_LINKS = 16  # then the 100 objects in document order, 20 of each kind
BOXES = slice(HUMANOID_LINKS + 40, HUMANOID_LINKS + 60)


def states_after(model, steps):
    data = tarvensim.SceneData(model)
    model.step_n(data, steps)
    model.forward_kinematic(data)
    return model.get_link_states(data)


def speeds(states):
    return np.linalg.norm(states[:, 7:10], axis=1)


def test_the_sample_loads_with_every_body(model):
    # The humanoid's 27 DoF (a free torso and 21 hinges) and 100 free objects.
    assert model.num_dof_pos == 7 + 21 + 100 * 7
    assert len(model.link_names) == HUMANOID_LINKS + 100
    assert model.link_names[0] == "torso" and model.link_names[HUMANOID_LINKS - 1] == "left_hand"


def test_objects_fall_freely_until_they_land(model):
    start = states_after(model, 0)
    steps = 60  # 0.3 s: the lowest objects, 0.15 m high at most, are still 0.4 m up
    moved = states_after(model, steps)
    # Every object but the column of four standing where the humanoid stands.
    objects = np.arange(HUMANOID_LINKS, HUMANOID_LINKS + 100)
    objects = objects[np.abs(start[objects, :2]).max(axis=1) > 0.5]
    assert len(objects) == 96
    # Semi-implicit Euler from rest: z_n = z0 − g·dt²·n(n+1)/2 and v_n = −g·dt·n.
    fallen = G * DT * DT * steps * (steps + 1) / 2
    np.testing.assert_allclose(moved[objects, 2], start[objects, 2] - fallen, atol=1e-3)
    np.testing.assert_allclose(moved[objects, :2], start[objects, :2], atol=1e-4)
    np.testing.assert_allclose(moved[objects, 9], -G * DT * steps, rtol=1e-3)


def test_everything_lands_inside_the_walls_and_boxes_and_the_humanoid_come_to_rest(model):
    states = states_after(model, int(6.0 / DT))
    assert np.isfinite(states).all()
    # On the floor, on the walls or on each other, none sunk through the floor and none
    # left standing in its column (they started 1 to 4 m up); inside the walls at ±3 m.
    assert states[:, 2].min() > 0.02
    assert states[:, 2].max() < 1.0
    assert np.abs(states[:, :2]).max() < 3.0
    # Spheres, capsules, cylinders and ellipsoids may still roll, as they do in MuJoCo;
    # the boxes and the humanoid lie still.
    assert speeds(states[:HUMANOID_LINKS]).max() < 0.02
    assert speeds(states[BOXES]).max() < 0.02
