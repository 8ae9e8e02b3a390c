"""The main job's pieces: loading the example humanoid and a short batch run
under random controls."""

import sys

import numpy as np
import pytest

import tarvensim

from conftest import REPO_ROOT

sys.path.insert(0, str(REPO_ROOT / "examples"))
import humanoid_demo  # noqa: E402


@pytest.fixture(scope="module")
def example():
    return humanoid_demo.load_humanoid()


def test_the_example_loads(example):
    model, timestep = example
    assert timestep == 0.005
    assert model.link_names[0] == humanoid_demo.TORSO
    assert (model.num_links, model.num_joints, model.num_actuators) == (10, 13, 13)
    # A free torso (3 + 4 positions, 6 velocities) and thirteen hinges.
    assert (model.num_dof_pos, model.num_dof_vel) == (20, 19)
    low, high = humanoid_demo.control_bounds(model)
    assert np.all(low == -1) and np.all(high == 1)


def test_the_humanoid_falls_freely_until_its_feet_touch(example):
    model, timestep = example
    data = tarvensim.SceneData(model, [3])
    tarvensim.forward_kinematic(model, data)
    start = humanoid_demo.torso_poses(model, data)
    # The feet start 0.13 m above the ground: 20 steps (0.1 s) stay in free fall.
    # Positions advance with the velocity of the step before, so after n steps the
    # drop is g dt^2 n (n - 1) / 2.
    n = 20
    model.step_n(data, n)
    end = humanoid_demo.torso_poses(model, data)
    np.testing.assert_allclose(start[:, 2] - end[:, 2], 9.81 * timestep**2 * n * (n - 1) / 2, rtol=1e-3)
    np.testing.assert_allclose(end[:, [0, 1, 3, 4, 5, 6]], start[:, [0, 1, 3, 4, 5, 6]], atol=1e-5)


def test_a_short_batch_run_under_random_controls(example):
    model, _ = example
    seen = []
    run = humanoid_demo.run_batch(model, batch=4, steps=20, seed=7, progress=seen.append)
    assert seen == [10, 20]
    assert run.batch == 4 and run.steps == 20 and run.wall_seconds > 0
    np.testing.assert_allclose(run.start_heights, 1.3, atol=1e-6)
    # Falling, but not fallen yet; each world had its own controls.
    assert np.all(run.final_heights < run.start_heights)
    assert np.all(run.fall_steps == -1)
    assert len(set(run.final_heights.tolist())) == 4
    np.testing.assert_allclose(np.linalg.norm(run.final_up, axis=1), 1.0, atol=1e-5)

    again = humanoid_demo.run_batch(model, batch=4, steps=20, seed=7)
    assert np.array_equal(again.final_heights, run.final_heights)
    assert np.array_equal(again.final_up, run.final_up)


def test_the_report_names_what_happened(example):
    model, timestep = example
    run = humanoid_demo.run_batch(model, batch=2, steps=10, seed=1)
    text = humanoid_demo.report(run, timestep)
    assert "steps/s" in text and "fallen (torso below 0.7 m): 0 of 2 (0%)" in text
    assert "time to fall" not in text


@pytest.mark.parametrize(
    "quaternion, up",
    [
        ([0, 0, 0, 1], [0, 0, 1]),
        # A quarter turn about y tips the up axis onto +x.
        ([0, np.sqrt(0.5), 0, np.sqrt(0.5)], [1, 0, 0]),
        ([np.sqrt(0.5), 0, 0, np.sqrt(0.5)], [0, -1, 0]),
    ],
)
def test_up_axis(quaternion, up):
    np.testing.assert_allclose(humanoid_demo.up_axis(np.array([quaternion])), [up], atol=1e-12)


def test_fall_directions():
    up = np.array([[0, 0, 1], [0.9, 0.1, 0.1], [-0.9, 0, 0.1], [0.2, 0.9, 0], [0, -1, 0], [0.3, 0, 0.95]])
    assert humanoid_demo.fall_directions(up) == {"upright": 2, "forward": 1, "backward": 1, "left": 1, "right": 1}
