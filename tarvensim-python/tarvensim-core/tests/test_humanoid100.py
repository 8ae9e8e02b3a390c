"""MuJoCo's own sample of a humanoid among 100 free objects (Debian's libmujoco-samples,
a test-only reference): it loads, and everything falls under gravity and comes to rest
on the floor inside the walls, from the file's state and from nearby starts."""

import pathlib

import numpy as np
import pytest

import tarvensim
from nudged_starts import nudged_data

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


# The humanoid's landing is chaotic, though 1e-7 in one starting velocity leaves it as it
# was (twenty such starts land alike); 1e-3 m/s or rad/s in one changes how it comes to lie.
# Its arms (shoulder damping 0.2, elbow stiffness 0) may land free and swing on after 6 s,
# and how often follows the floor's rounding: over the file's start and 27 nudged so, the
# arms still swing at 6 s in 13 starts on this floor (its normal exactly z), in 4 on one
# whose normal is (0, −1.19e-7, 1.00000012), in 10–16 on floors tilted 1e-5° or 3e-5°, at
# up to 1.63 m/s. Over 222 such starts on those five floors the body and the boxes rest in
# all but one each (0.027 and 0.030 m/s there). MuJoCo 2.2.2's arms swing on too: over the
# file's start and 54 with one DOF nudged by ±1e-3, an arm moves at 0.02 m/s or more at 6 s
# in 23 of 55 starts there (up to 0.45 m/s) and in 27 here (up to 0.61 m/s); at 12 s in 15
# there (up to 0.095) and 22 here (up to 0.080). Such an arm hangs free, shoulder1 and the
# elbow a few mrad into their soft limits, and swings on shoulder2 as a pendulum its damping
# slows by e^(−0.27 t), as MuJoCo's does (test_hanging_arm.py). So the arms are bounded and
# the rest is asserted on the body and the boxes.
# Every fourth DOF of the humanoid's is nudged here.
NUDGES = tuple((dof, 1e-3) for dof in range(0, 27, 4))
ARM_PARTS = ("upper_arm", "lower_arm", "hand")
RESTING = 0.02
NEARLY_RESTING = 0.05  # the one start of the body or of the boxes that may be slower
FASTEST_SWING = 2.5


@pytest.fixture(scope="module")
def landings(model):
    """Link states after 6 s from the file's state, then from each nudged start."""
    landed = []
    for nudge in (None,) + NUDGES:
        data = nudged_data(model, nudge)
        model.step_n(data, int(6.0 / DT))
        model.forward_kinematic(data)
        landed.append(model.get_link_states(data))
    return landed


def test_everything_lands_inside_the_walls_and_boxes_and_the_humanoid_come_to_rest(model, landings):
    arms = [i for i, name in enumerate(model.link_names[:HUMANOID_LINKS]) if name.endswith(ARM_PARTS)]
    body = [i for i in range(HUMANOID_LINKS) if i not in arms]
    assert len(arms) == 6
    swinging, slow = [], []
    for nudge, states in zip((None,) + NUDGES, landings):
        humanoid = speeds(states[:HUMANOID_LINKS])
        still = max(humanoid[body].max(), speeds(states[BOXES]).max())
        print(f"start {nudge or 'of the file'}: body {humanoid[body].max():.4f} m/s, arms "
              f"{humanoid[arms].max():.4f} ({model.link_names[arms[humanoid[arms].argmax()]]}), "
              f"boxes {speeds(states[BOXES]).max():.4f}")
        assert np.isfinite(states).all()
        # On the floor, on the walls or on each other, none sunk through the floor and none
        # left standing in its column (they started 1 to 4 m up); inside the walls at ±3 m.
        assert states[:, 2].min() > 0.02
        assert states[:, 2].max() < 1.0
        assert np.abs(states[:, :2]).max() < 3.0
        # Spheres, capsules, cylinders and ellipsoids may still roll, as they do in MuJoCo;
        # the boxes and the humanoid's body lie still.
        assert still < NEARLY_RESTING
        if still >= RESTING:
            slow.append(nudge)
        assert humanoid[arms].max() < FASTEST_SWING
        if humanoid[arms].max() >= RESTING:
            swinging.append(nudge)
    print(f"at 6 s the arms still swing in {len(swinging)} of {len(landings)} starts: {swinging}; "
          f"the body or the boxes move in {slow}")
    assert len(slow) <= 1
