"""Batch getters of link poses, rotation matrices and velocities."""

import numpy as np
import pytest

import tarvensim
from conftest import STONE_Z

GETTERS = [
    ("get_link_poses", (7,)),
    ("get_link_rotation_mats", (3, 3)),
    ("get_link_linear_velocities", (3,)),
    ("get_link_angular_velocities", (3,)),
    ("get_link_velocities", (6,)),
    ("get_link_states", (13,)),
]


def quaternion_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)],
    ])


@pytest.fixture
def moving_batch(humanoid):
    """Four worlds thrown with different velocities, a few steps on."""
    data = tarvensim.SceneData(humanoid, [4])
    data.set_dof_vel(np.random.default_rng(3).uniform(-1, 1, (4, humanoid.num_dof_vel)).astype(np.float32))
    humanoid.step_n(data, 5)
    tarvensim.forward_kinematic(humanoid, data)
    return data


@pytest.mark.parametrize("name, row", GETTERS)
def test_shapes_for_one_world_batches_and_views(humanoid, moving_batch, name, row):
    get = getattr(humanoid, name)
    n = humanoid.num_links
    assert get(tarvensim.SceneData(humanoid)).shape == (n,) + row
    full = get(moving_batch)
    assert full.dtype == np.float32 and full.shape == (4, n) + row
    assert np.array_equal(get(moving_batch[[False, True, False, True]]), full[[1, 3]])
    assert np.array_equal(get(moving_batch[2]), full[2])
    assert np.array_equal(get(moving_batch, [2, 2, 0]), full[:, [2, 2, 0]])
    assert get(moving_batch, []).shape == (4, 0) + row
    assert get(tarvensim.SceneData(humanoid, [0])).shape == (0, n) + row

    out = np.full((4, n) + row, np.nan, dtype=np.float32)
    assert get(moving_batch, out=out) is out
    assert np.array_equal(out, full)
    one_out = np.full((n,) + row, np.nan, dtype=np.float32)
    assert get(moving_batch[3], out=one_out) is one_out and np.array_equal(one_out, full[3])
    empty_out = np.zeros((4, 0) + row, dtype=np.float32)
    assert get(moving_batch, [], empty_out) is empty_out


def test_row_layouts_agree(humanoid, moving_batch):
    poses = humanoid.get_link_poses(moving_batch)
    velocities = humanoid.get_link_velocities(moving_batch)
    states = humanoid.get_link_states(moving_batch)
    assert np.array_equal(states[..., :7], poses) and np.array_equal(states[..., 7:], velocities)
    assert np.array_equal(velocities[..., :3], humanoid.get_link_linear_velocities(moving_batch))
    assert np.array_equal(velocities[..., 3:], humanoid.get_link_angular_velocities(moving_batch))
    mats = humanoid.get_link_rotation_mats(moving_batch)
    for world in range(4):
        for link in range(humanoid.num_links):
            q = poses[world, link, 3:]
            assert np.linalg.norm(q) == pytest.approx(1, abs=1e-5)
            assert np.allclose(mats[world, link], quaternion_matrix(q), atol=1e-5)


def test_linear_velocity_is_the_rate_of_change_of_position(pendulum):
    # The free stone: its link velocity matches the change of its pose over one step,
    # and equals −g·t after t seconds of free fall.
    data = tarvensim.SceneData(pendulum)
    stone = pendulum.get_link_index("stone")
    pendulum.step_n(data, 50)
    tarvensim.forward_kinematic(pendulum, data)
    z0 = pendulum.get_link_poses(data, [stone])[0, 2]
    vz = pendulum.get_link_linear_velocities(data, [stone])[0, 2]
    assert vz == pytest.approx(-9.81 * 0.5, rel=1e-4)
    assert pendulum.get_link_angular_velocities(data, [stone]).tolist() == [[0, 0, 0]]
    pendulum.step(data)
    tarvensim.forward_kinematic(pendulum, data)
    z1 = pendulum.get_link_poses(data, [stone])[0, 2]
    # Semi-implicit Euler: z1 − z0 = dt·v1 with v1 = v0 − g·dt.
    assert (z1 - z0) / 0.01 == pytest.approx(vz - 9.81 * 0.01, rel=1e-3)
    assert data.dof_pos[STONE_Z] == pytest.approx(z1)


@pytest.mark.parametrize(
    "indices, out, error, text",
    [
        ([4], None, ValueError, "link index 4 is out of range (num_links = 4)"),
        ([0, 9, 5], None, ValueError, "link index 9 is out of range (num_links = 4)"),
        ("01", None, TypeError, "indices: expected list[int], got str"),
        ([-1], None, OverflowError, "indices[0] must be >= 0, got -1"),
        (None, np.zeros((2, 5, 7), np.float32), ValueError,
         "output array shape [2, 5, 7] does not match expected shape [2, 4, 7]"),
        (None, np.zeros((4, 7), np.float32), ValueError,
         "output array shape [4, 7] does not match expected shape [2, 4, 7]"),
        (None, np.zeros((2, 4, 7), np.float64), TypeError,
         "out: expected a numpy.ndarray of float32, got numpy.ndarray of float64"),
        (None, np.zeros((2, 8, 7), np.float32)[:, ::2], TypeError, "The given array is not contiguous"),
        (None, np.asfortranarray(np.zeros((2, 4, 7), np.float32)), TypeError, "The given array is not contiguous"),
    ],
)
def test_errors_touch_nothing(humanoid, indices, out, error, text):
    data = tarvensim.SceneData(humanoid, [2])
    before = None if out is None else out.copy()
    with pytest.raises(error) as caught:
        humanoid.get_link_poses(data, indices, out)
    assert str(caught.value) == text
    if out is not None:
        assert np.array_equal(out, before)


def test_read_only_out_is_refused(humanoid):
    out = np.zeros((humanoid.num_links, 7), np.float32)
    out.flags.writeable = False
    with pytest.raises(ValueError, match="^output array is not writeable$"):
        humanoid.get_link_poses(tarvensim.SceneData(humanoid), out=out)
