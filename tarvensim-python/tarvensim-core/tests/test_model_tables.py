"""Model-wide tables and the per-world gravity override."""

import numpy as np
import pytest

import tarvensim
from conftest import PENDULUM_AND_STONE, STONE_VZ


def test_joint_and_actuator_tables(humanoid, pendulum):
    # Hinges after the free torso (7 positions, 6 velocities).
    assert humanoid.joint_dof_pos_nums == [1, 1, 1] and humanoid.joint_dof_vel_nums == [1, 1, 1]
    assert humanoid.joint_dof_pos_indices == [7, 8, 9] and humanoid.joint_dof_vel_indices == [6, 7, 8]
    limits = humanoid.joint_limits
    assert limits.dtype == np.float32 and limits.shape == (2, 3)
    assert np.allclose(np.degrees(limits), [[-85, -30, -25], [60, 30, 5]], atol=1e-4)
    assert np.array_equal(humanoid.actuator_ctrl_limits, np.array([[-0.4, -0.4, -1], [0.4, 0.4, 1]], np.float32))

    assert pendulum.joint_dof_pos_nums == [4, 1] and pendulum.joint_dof_vel_nums == [3, 1]
    assert pendulum.joint_dof_pos_indices == [0, 4] and pendulum.joint_dof_vel_indices == [0, 3]
    assert pendulum.joint_limits.tolist() == [[-np.inf, -np.inf], [np.inf, np.inf]]
    assert pendulum.actuator_ctrl_limits.tolist() == [[-np.inf], [np.inf]]


def test_gravity_override_changes_the_fall(pendulum):
    data = tarvensim.SceneData(pendulum, [3])
    assert np.allclose(pendulum.get_gravity_override(data), [[0, 0, -9.81]] * 3)
    pendulum.set_gravity_override(data, [0, 0, -1])
    assert pendulum.get_gravity_override(data).tolist() == [[0, 0, -1]] * 3
    pendulum.set_gravity_override(data, np.array([[0, 0, -2], [0, 0, -3], [0, 0, np.nan]], np.float32))
    assert pendulum.get_gravity_override(data).tolist() == [[0, 0, -2], [0, 0, -3], [0, 0, -1]]
    pendulum.step_n(data, 10)
    # After t = 0.1 s the stone falls at g·t for each world's own g.
    assert data.dof_vel[:, STONE_VZ] == pytest.approx([-0.2, -0.3, -0.1], rel=1e-5)
    one = data[0]
    assert pendulum.get_gravity_override(one).shape == (3,)


@pytest.mark.parametrize(
    "gravity, error, text",
    [
        (np.zeros((1, 3), np.float32), ValueError, "gravity: expected shape (3,), got (1, 3)"),
        (np.zeros(4, np.float32), ValueError, "gravity: expected shape (3,), got (4,)"),
        ("up", TypeError, "gravity: expected a numpy.ndarray of float32, got str"),
    ],
)
def test_gravity_override_errors_on_one_world(pendulum, gravity, error, text):
    data = tarvensim.SceneData(pendulum)
    with pytest.raises(error) as caught:
        pendulum.set_gravity_override(data, gravity)
    assert str(caught.value) == text


def test_gravity_rows_must_match_the_batch(pendulum):
    data = tarvensim.SceneData(pendulum, [3])
    for given, shape in [(np.zeros((), np.float32), r"\(\)"), (np.zeros((2, 3), np.float32), r"\(2, 3\)"),
                         (np.zeros(16, np.float32), r"\(16,\)")]:
        with pytest.raises(ValueError, match=rf"^gravity: expected shape \(3, 3\) or \(3,\), got {shape}$"):
            pendulum.set_gravity_override(data, given)
    assert np.allclose(pendulum.get_gravity_override(data), [[0, 0, -9.81]] * 3)
    # Rows in any layout are read as their values.
    rows = np.arange(9, dtype=np.float32).reshape(3, 3)
    wide = np.zeros((3, 6), np.float32)
    wide[:, ::2] = rows
    for layout in [np.asfortranarray(rows), wide[:, ::2]]:
        pendulum.set_gravity_override(data, layout)
        np.testing.assert_array_equal(pendulum.get_gravity_override(data), rows)


def test_disabled_gravity_reads_as_zero_and_keeps_the_overrides():
    model = tarvensim.load_mjcf_str(PENDULUM_AND_STONE)  # its own model: options change here
    data = tarvensim.SceneData(model, [2])
    model.set_gravity_override(data[0], [0, 0, -1])
    model.options.disable_gravity = True
    assert model.get_gravity_override(data).tolist() == [[0, 0, 0]] * 2
    model.options.disable_gravity = False
    # World 0 gets its stored override back; world 1 never had one.
    assert np.allclose(model.get_gravity_override(data), [[0, 0, -1], [0, 0, -9.81]])
