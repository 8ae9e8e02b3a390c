"""Joint: constants, coordinates per world and per-world overrides."""

import math
import re

import numpy as np
import pytest

import tarvensim
from element_scene import NUM_WORLDS, other_scene, scene  # noqa: F401

JOINTS = [
    # name, num_dof_pos, num_dof_vel, dof_pos_index, dof_vel_index, axis, range
    ("hip", 1, 1, 7, 6, [0, 1, 0], [[-1.57, 1.57]]),
    ("knee", 4, 3, 8, 7, None, [[-math.inf, math.inf]]),
    ("slider", 1, 1, 12, 10, [1, 0, 0], [[-math.inf, math.inf]]),
]


@pytest.mark.parametrize("name, npos, nvel, pos_index, vel_index, axis, limits", JOINTS)
def test_constants(scene, name, npos, nvel, pos_index, vel_index, axis, limits):
    joint = scene.get_joint(name)
    assert joint is scene.joints[joint.index] and joint.model is scene and joint.name == name
    assert (joint.num_dof_pos, joint.num_dof_vel) == (npos, nvel)
    assert (joint.dof_pos_index, joint.dof_vel_index) == (pos_index, vel_index)
    assert joint.range.dtype == np.float32 and joint.range.shape == (1, 2)
    np.testing.assert_allclose(joint.range, limits)
    if axis is not None:
        np.testing.assert_allclose(joint.axis, axis)
    assert joint.link is joint.link is scene.links[joint.link_index]
    assert joint.link.name == {"hip": "upper", "knee": "lower", "slider": "arm"}[name]


def test_armature_and_friction_loss_of_the_model(scene):
    hip = scene.get_joint("hip")
    assert (hip.armature, hip.frictionloss) == (0.25, 0.5)
    assert (scene.get_joint("slider").armature, scene.get_joint("slider").frictionloss) == (0.0, 0.0)
    assert scene.get_joint("nothing") is None and scene.get_joint(len(scene.joints)) is None


@pytest.mark.parametrize("name", ["hip", "knee", "slider"])
@pytest.mark.parametrize("batch", [[], [NUM_WORLDS]])
def test_coordinates_round_trip(scene, name, batch):
    joint = scene.get_joint(name)
    data = tarvensim.SceneData(scene, batch)
    rows = batch[0] if batch else 1
    if joint.num_dof_pos == 4:
        pos = np.tile(np.array([0, 0.6, 0, 0.8], dtype=np.float32), (rows, 1))
    else:
        pos = np.arange(1, rows + 1, dtype=np.float32).reshape(rows, 1) / 10
    vel = np.arange(rows * joint.num_dof_vel, dtype=np.float32).reshape(rows, joint.num_dof_vel) + 1
    pos, vel = pos.reshape(*batch, -1), vel.reshape(*batch, -1)
    joint.set_dof_pos(data, pos)
    joint.set_dof_vel(data, vel)
    read = joint.get_dof_pos(data)
    assert read.dtype == np.float32 and read.shape == (*batch, joint.num_dof_pos)
    np.testing.assert_array_equal(read, pos)
    np.testing.assert_array_equal(joint.get_dof_vel(data), vel)
    span = slice(joint.dof_pos_index, joint.dof_pos_index + joint.num_dof_pos)
    np.testing.assert_array_equal(data.dof_pos[..., span], pos)


@pytest.mark.parametrize("shape, error", [
    ((4, 4), None),
    ((16,), "position: expected shape (4, 4), got (16,)"),
    ((2, 8), "position: expected shape (4, 4), got (2, 8)"),
])
def test_ball_joint_takes_four_values_per_world_as_rows(scene, shape, error):
    knee = scene.get_joint("knee")
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    values = np.tile(np.array([0, 0, 0.6, 0.8], dtype=np.float32), 4).reshape(shape)
    if error is None:
        knee.set_dof_pos(data, values)
        np.testing.assert_array_equal(knee.get_dof_pos(data), values.reshape(4, 4))
    else:
        with pytest.raises(ValueError, match=f"^{re.escape(error)}$"):
            knee.set_dof_pos(data, values)


@pytest.mark.parametrize("values, error, message", [
    (np.zeros(4), ValueError, r"^position: expected shape \(4, 4\), got \(4,\)$"),
    (np.zeros(15), ValueError, r"^position: expected shape \(4, 4\), got \(15,\)$"),
    (np.tile([0, 0, 0, 1.001], 4), ValueError, r"^The quaternion of joint 'knee' is invalid\. \[0, 0, 0, 1\.001\]"),
    (np.tile([0, 0, 0, math.nan], 4), ValueError, r"^The quaternion of joint 'knee' is invalid\. \[0, 0, 0, nan\]"),
    (np.zeros(16), ValueError, r"^The quaternion of joint 'knee' is invalid\. \[0, 0, 0, 0\]"),
    (np.tile([0, 0, 0, 0.5], 4), ValueError, r"^The quaternion of joint 'knee' is invalid\. \[0, 0, 0, 0\.5\]"),
])
def test_ball_joint_refusals_leave_every_world_unchanged(scene, values, error, message):
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    before = data.dof_pos.copy()
    rows = values.reshape(-1, 4) if values.size == 16 else values
    if values.size == 16:
        rows = rows.copy()
        rows[0] = [1, 0, 0, 0]  # a good first row is not written either
    with pytest.raises(error, match=message):
        scene.get_joint("knee").set_dof_pos(data, rows.astype(np.float32))
    np.testing.assert_array_equal(data.dof_pos, before)


def test_ball_joint_stores_a_near_unit_quaternion_unchanged(scene):
    knee = scene.get_joint("knee")
    data = tarvensim.SceneData(scene)
    row = np.array([0, 0, 0, 1 + 5e-7], dtype=np.float32)
    knee.set_dof_pos(data, row)
    np.testing.assert_array_equal(knee.get_dof_pos(data), row)


def test_hinge_position_reads_back_through_forward_kinematics(scene):
    hip = scene.get_joint("hip")
    data = tarvensim.SceneData(scene)
    tarvensim.forward_kinematic(scene, data)
    before = scene.get_link_poses(data, [hip.link_index]).copy()
    angle = 0.4
    hip.set_dof_pos(data, angle)
    np.testing.assert_array_equal(scene.get_link_poses(data, [hip.link_index]), before)
    tarvensim.forward_kinematic(scene, data)
    pose = scene.get_link_poses(data, [hip.link_index])[0]
    np.testing.assert_allclose(pose[3:], [0, math.sin(angle / 2), 0, math.cos(angle / 2)], atol=1e-6)
    np.testing.assert_allclose(pose[:3], [0, 0, 0.8], atol=1e-6)
    # The lower link hangs 0.3 below the hip, swung by the angle about y.
    lower = scene.get_link_poses(data, [scene.get_joint("knee").link_index])[0]
    np.testing.assert_allclose(lower[:3], [-0.3 * math.sin(angle), 0, 0.8 - 0.3 * math.cos(angle)], atol=1e-6)
    assert hip.get_dof_pos(data)[0] == np.float32(angle)


OVERRIDES = [
    ("get_armature_override", "set_armature_override", "armature"),
    ("get_frictionloss_override", "set_frictionloss_override", "frictionloss"),
]


@pytest.mark.parametrize("getter, setter, constant", OVERRIDES)
def test_override_on_one_world(scene, getter, setter, constant):
    hip, slider = scene.get_joint("hip"), scene.get_joint("slider")
    data = tarvensim.SceneData(scene)
    fresh = getattr(hip, getter)(data)
    assert fresh.shape == () and fresh.dtype == np.float32 and fresh == getattr(hip, constant)
    getattr(hip, setter)(data, 0.75)
    for ignored in [-1.0, math.nan, math.inf]:
        getattr(hip, setter)(data, ignored)
        assert getattr(hip, getter)(data) == 0.75
    assert getattr(hip, constant) != 0.75  # the model's value never changes
    assert getattr(slider, getter)(data) == getattr(slider, constant)
    getattr(hip, setter)(data, -0.0)
    assert getattr(hip, getter)(data) == 0.0
    with pytest.raises(ValueError, match=r"^\w+: expected shape \(\), got \(1,\)$"):
        getattr(hip, setter)(data, [0.2])


@pytest.mark.parametrize("getter, setter, constant", OVERRIDES)
def test_override_on_a_batch(scene, getter, setter, constant):
    hip = scene.get_joint("hip")
    data = tarvensim.SceneData(scene, [3])
    getattr(hip, setter)(data, 0.2)
    np.testing.assert_allclose(getattr(hip, getter)(data), [0.2] * 3)
    getattr(hip, setter)(data, [0.1, 0.2, 0.3])
    np.testing.assert_allclose(getattr(hip, getter)(data), [0.1, 0.2, 0.3])
    getattr(hip, setter)(data, [1.0, -5.0, math.nan])
    np.testing.assert_allclose(getattr(hip, getter)(data), [1.0, 0.2, 0.3])
    with pytest.raises(ValueError, match=r"^\w+: expected shape \(3,\) or \(\), got \(2,\)$"):
        getattr(hip, setter)(data, [0.1, 0.2])
    with pytest.raises(ValueError, match=r"^\w+: expected shape \(3,\) or \(\), got \(3, 1\)$"):
        getattr(hip, setter)(data, np.zeros((3, 1)))
    np.testing.assert_allclose(getattr(hip, getter)(data), [1.0, 0.2, 0.3])


def test_argument_errors(scene, other_scene):
    hip = scene.get_joint("hip")
    data = tarvensim.SceneData(scene)
    with pytest.raises(TypeError, match="data"):
        hip.get_dof_pos([1.0])
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        hip.set_dof_pos(tarvensim.SceneData(other_scene), 0.1)
    with pytest.raises(TypeError, match="^velocity: expected a numpy.ndarray of float32, got str$"):
        hip.set_dof_vel(data, "fast")
    with pytest.raises(TypeError, match="armature"):
        hip.set_armature_override(data, "heavy")
    with pytest.raises(TypeError, match="^key: expected str or int, got float$"):
        scene.get_joint(1.0)
    with pytest.raises(TypeError, match="No constructor defined for Joint"):
        tarvensim.Joint()


# A unit mass on a rail without gravity, pushed by a motor with a force of 1.
CART = """
<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body name="cart">
      <joint name="rail" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.1" mass="1" contype="0" conaffinity="0"/>
    </body>
  </worldbody>
  <actuator><motor joint="rail"/></actuator>
</mujoco>
"""

# armature, friction loss, acceleration (F - friction loss) / (m + armature); a friction
# loss above the force holds the cart.
CART_WORLDS = [(0.0, 0.0, 1.0), (1.0, 0.0, 0.5), (0.0, 0.5, 0.5), (0.0, 2.0, 0.0)]


def test_armature_and_friction_loss_overrides_change_the_acceleration():
    model = tarvensim.load_mjcf_str(CART)
    data = tarvensim.SceneData(model, [len(CART_WORLDS)])
    rail = model.get_joint("rail")
    armature, frictionloss, acceleration = (np.array(column) for column in zip(*CART_WORLDS))
    rail.set_armature_override(data, armature)
    rail.set_frictionloss_override(data, frictionloss)
    model.actuators[0].set_ctrl(data, 1.0)
    n, dt = 100, 0.01
    model.step_n(data, n)
    # Semi-implicit Euler from rest: v = a n dt, x = a dt^2 n (n + 1) / 2.
    np.testing.assert_allclose(rail.get_dof_vel(data)[:, 0], acceleration * n * dt, atol=2e-3)
    np.testing.assert_allclose(rail.get_dof_pos(data)[:, 0], acceleration * dt**2 * n * (n + 1) / 2, atol=2e-3)
