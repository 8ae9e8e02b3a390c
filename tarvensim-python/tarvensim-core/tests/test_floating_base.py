"""FloatingBase: coordinates of a free body, in the stored layout and in frames."""

import math
import re

import numpy as np
import pytest

import tarvensim
from element_scene import NUM_WORLDS, other_scene, scene  # noqa: F401

ROOT_Z = 2  # dof_pos index of the robot's z


@pytest.fixture
def base(scene):
    return scene.get_body("robot").floatingbase


def test_constants_and_identity(scene, base):
    assert scene.num_floating_bases == 2
    assert base is scene.floating_bases[0] is scene.get_floating_base("root")
    stone = scene.get_body("stone").floatingbase
    assert stone is scene.floating_bases[1] and stone.name is None
    assert (stone.dof_pos_start, stone.dof_vel_start) == (13, 11)
    assert base.model is scene and base.index == 0 and base.name == "root"
    assert base.dof_pos_start == 0 and base.dof_vel_start == 0
    assert base.dof_pos_indices == list(range(base.dof_pos_start, base.dof_pos_start + 7))
    assert base.dof_vel_indices == list(range(base.dof_vel_start, base.dof_vel_start + 6))
    assert scene.get_body("arm").floatingbase is None


ROUND_TRIPS = [
    ("set_translation", "get_translation", 3, slice(0, 3), "dof_pos"),
    ("set_global_linear_velocity", "get_global_linear_velocity", 3, slice(0, 3), "dof_vel"),
    ("set_local_angular_velocity", "get_local_angular_velocity", 3, slice(3, 6), "dof_vel"),
]


@pytest.mark.parametrize("setter, getter, width, where, vector", ROUND_TRIPS)
@pytest.mark.parametrize("batch", [[], [NUM_WORLDS]])
def test_setters_round_trip_into_the_stored_block(scene, base, setter, getter, width, where, vector, batch):
    data = tarvensim.SceneData(scene, batch)
    values = np.arange(1, 1 + (batch[0] if batch else 1) * width, dtype=np.float32).reshape(*batch, width)
    getattr(base, setter)(data, values)
    read = getattr(base, getter)(data)
    assert read.dtype == np.float32 and read.shape == (*batch, width)
    np.testing.assert_array_equal(read, values)
    np.testing.assert_array_equal(getattr(data, vector)[..., where], values)
    stored = base.get_dof_pos(data) if vector == "dof_pos" else base.get_dof_vel(data)
    np.testing.assert_array_equal(stored[..., where], values)


def test_set_rotation_normalises_per_world(scene, base):
    data = tarvensim.SceneData(scene, [2])
    base.set_rotation(data, [[0, 0, 0, 2], [0, 3, 0, 4]])
    expected = np.array([[0, 0, 0, 1], [0, 0.6, 0, 0.8]], dtype=np.float32)
    np.testing.assert_allclose(base.get_dof_pos(data)[:, 3:7], expected, atol=1e-7)
    np.testing.assert_allclose(base.get_rotation(data), expected, atol=1e-7)


def test_get_rotation_normalises_a_stored_quaternion_on_reading():
    # The unchecked low-level setter stores its quaternion (w = 2) as given.
    model = tarvensim.load_mjcf_str("""
        <mujoco><worldbody><body pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body></worldbody>
        </mujoco>""")
    data = tarvensim.SceneData(model)
    data.low.set_dof_positions_unchecked([1, 2, 3, 0, 0, 0, 2])
    base = model.floating_bases[0]
    np.testing.assert_array_equal(base.get_dof_pos(data), [1, 2, 3, 0, 0, 0, 2])
    np.testing.assert_array_equal(base.get_rotation(data), [0, 0, 0, 1])


@pytest.mark.parametrize("bad", [[0, 0, 0, 0], [0, 0, 0, math.nan], [math.inf, 0, 0, 1]])
def test_set_rotation_refuses_zero_and_non_finite_before_writing(scene, base, bad):
    data = tarvensim.SceneData(scene, [2])
    before = data.dof_pos.copy()
    with pytest.raises(ValueError, match=r"^Invalid quaternion: \["):
        base.set_rotation(data, [[0, 0, 1, 0], bad])
    np.testing.assert_array_equal(data.dof_pos, before)


S = math.sin(math.pi / 4)


@pytest.mark.parametrize("rotation, local, world", [
    ([0, 0, 0, 1], [1, 2, 3], [1, 2, 3]),
    ([0, 0, S, S], [1, 0, 0], [0, 1, 0]),
    ([S, 0, 0, S], [0, 1, 0], [0, 0, 1]),
])
def test_angular_velocity_frames(scene, base, rotation, local, world):
    data = tarvensim.SceneData(scene)
    base.set_rotation(data, rotation)
    base.set_local_angular_velocity(data, local)
    np.testing.assert_allclose(base.get_global_angular_velocity(data), world, atol=1e-6)
    base.set_local_angular_velocity(data, [9, 9, 9])
    base.set_global_angular_velocity(data, world)
    np.testing.assert_allclose(base.get_local_angular_velocity(data), local, atol=1e-6)
    # The linear velocity never depends on the orientation.
    base.set_global_linear_velocity(data, [4, 5, 6])
    np.testing.assert_array_equal(base.get_global_linear_velocity(data), [4, 5, 6])


def test_translation_shapes_on_a_batch(scene, base):
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    flat = np.arange(12, dtype=np.float32)
    base.set_translation(data, flat.reshape(4, 3) + 1)
    np.testing.assert_array_equal(base.get_translation(data), flat.reshape(4, 3) + 1)
    before = data.dof_pos.copy()
    for given, shape in [(flat, "(12,)"), ([1, 2, 3], "(3,)"), (np.zeros(10), "(10,)"), (flat.reshape(3, 4), "(3, 4)")]:
        with pytest.raises(ValueError, match=re.escape(f"translation: expected shape (4, 3), got {shape}")):
            base.set_translation(data, given)
    np.testing.assert_array_equal(data.dof_pos, before)


def test_views_select_worlds(scene, base):
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    base.set_translation(data.get([False, True, False, True]), [[1, 1, 1], [3, 3, 3]])
    np.testing.assert_array_equal(base.get_translation(data)[:, 0], [0, 1, 0, 3])
    assert base.get_translation(data.get(3)).shape == (3,)


def test_link_poses_follow_only_after_forward_kinematics(scene, base):
    data = tarvensim.SceneData(scene)
    tarvensim.forward_kinematic(scene, data)
    body = scene.get_body("robot")
    base.set_translation(data, [5, 6, 7])
    np.testing.assert_array_equal(body.get_position(data), [0, 0, 1])
    tarvensim.forward_kinematic(scene, data)
    np.testing.assert_allclose(body.get_position(data), [5, 6, 7])


def test_argument_errors(scene, other_scene, base):
    data = tarvensim.SceneData(scene)
    with pytest.raises(TypeError, match="data"):
        base.get_translation(object())
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        base.get_translation(tarvensim.SceneData(other_scene))
    with pytest.raises(TypeError, match="^translation: expected a numpy.ndarray of float32, got str$"):
        base.set_translation(data, "123")
    # A transposed array is read as its values.
    base.set_translation(data, np.float32([[1, 2, 3], [4, 5, 6]]).T[:, 1])
    np.testing.assert_array_equal(base.get_translation(data), [4, 5, 6])
    with pytest.raises(TypeError, match="No constructor defined for FloatingBase"):
        tarvensim.FloatingBase()


def test_world_frame_velocities_move_and_turn_the_body_whatever_its_heading():
    model = tarvensim.load_mjcf_str("""
        <mujoco><option timestep="0.01" gravity="0 0 0"/><worldbody>
        <body pos="0 0 1"><freejoint/><geom type="sphere" size="0.1" mass="1" contype="0" conaffinity="0"/></body>
        </worldbody></mujoco>""")
    data = tarvensim.SceneData(model, [2])
    base = model.floating_bases[0]
    headings = np.array([0.0, math.pi / 2])
    base.set_rotation(data, [[0, 0, math.sin(h / 2), math.cos(h / 2)] for h in headings])
    base.set_global_linear_velocity(data, [[1, 0, 0.5]] * 2)
    base.set_global_angular_velocity(data, [[0, 0, 0.5]] * 2)
    model.step_n(data, 100)
    # One second of free flight: x = x0 + v t, heading + w t; a spin about z reads the same locally.
    np.testing.assert_allclose(base.get_translation(data), [[1, 0, 1.5]] * 2, atol=1e-5)
    turned = headings + 0.5
    expected = np.stack([np.zeros(2), np.zeros(2), np.sin(turned / 2), np.cos(turned / 2)], axis=1)
    np.testing.assert_allclose(base.get_rotation(data), expected, atol=1e-5)
    np.testing.assert_allclose(base.get_local_angular_velocity(data), [[0, 0, 0.5]] * 2, atol=1e-6)
