"""Body: structure, DoF ranges, base-link poses, DoF values and controls per world."""

import math
import re

import numpy as np
import pytest

import tarvensim
from element_scene import NUM_WORLDS, other_scene, scene  # noqa: F401

BODIES = [
    # name, has floating base, joints, links, full positions, joint positions, full velocities, joint velocities,
    # actuators, mocap
    ("robot", True, ["hip", "knee"], 3, range(0, 12), range(7, 12), range(0, 10), range(6, 10), 1, False),
    ("arm", False, ["slider"], 1, range(12, 13), range(12, 13), range(10, 11), range(10, 11), 1, False),
    ("target", False, [], 1, range(0, 0), range(0, 0), range(0, 0), range(0, 0), 0, True),
    ("post", False, [], 1, range(0, 0), range(0, 0), range(0, 0), range(0, 0), 0, False),
    ("stone", True, [], 1, range(13, 20), range(0, 0), range(11, 17), range(0, 0), 0, False),
]


@pytest.mark.parametrize("name, free, joints, links, pos, jpos, vel, jvel, actuators, mocap", BODIES)
def test_structure_and_ranges(scene, name, free, joints, links, pos, jpos, vel, jvel, actuators, mocap):
    body = scene.get_body(name)
    assert body is scene.bodies[body.index] is scene.get_body(body.index) and body.model is scene
    assert body.name == name
    assert (body.floatingbase is not None) == free
    assert [j.name for j in body.joints] == joints and body.num_joints == len(joints)
    assert all(j is scene.joints[j.index] for j in body.joints)
    assert body.num_links == links and body.base_link is body.links[0] is body.get_link(0)
    assert all(link is scene.links[link.index] for link in body.links)
    assert body.num_actuators == actuators and body.is_mocap == mocap
    for include, positions, velocities in [(True, pos, vel), (False, jpos, jvel)]:
        indices = body.get_dof_pos_indices(include)
        assert indices.dtype == np.uint32 and list(indices) == list(positions)
        assert list(body.get_dof_vel_indices(include_floatingbase=include)) == list(velocities)
        expected_pos = slice(positions.start, positions.stop) if positions else slice(0, 0)
        expected_vel = slice(velocities.start, velocities.stop) if velocities else slice(0, 0)
        assert body.dof_pos_range(include) == expected_pos and body.dof_vel_range(include) == expected_vel
    assert body.num_joint_dof_pos == len(jpos) and body.num_joint_dof_vel == len(jvel)


def test_lookups_stay_inside_the_body(scene):
    robot = scene.get_body("robot")
    assert robot.get_joint("knee") is scene.get_joint("knee") and robot.get_joint(1) is scene.get_joint("knee")
    assert robot.get_joint("slider") is None and robot.get_joint(2) is None
    assert robot.get_link("lower").name == "lower" and robot.get_link("arm") is None
    assert robot.get_link(robot.num_links) is None and scene.get_body("nobody") is None
    with pytest.raises(TypeError, match="^arg: expected str or int, got float$"):
        robot.get_link(1.0)
    with pytest.raises(IndexError, match="^arg must be >= 0, got -1$"):
        robot.get_link(-1)


def test_geometries_and_actuators_of_a_body(scene):
    robot = scene.get_body("robot")
    first = robot.get_geom(0).index
    # Body-local indices over the robot's three geometries; the objects are the model's own.
    assert [robot.get_geom(i) for i in range(3)] == scene.geoms[first:first + 3]
    assert all(robot.get_geom(i) is scene.geoms[first + i] for i in range(3))
    assert robot.get_geom(3) is None and robot.get_geom("missing") is None
    with pytest.raises(TypeError, match="^arg: expected str or int, got float$"):
        robot.get_geom(0.5)
    # An actuator belongs to the body whose joint it drives.
    assert [a.name for a in robot.actuators] == ["hip_motor"]
    assert robot.actuators[0] is scene.get_actuator("hip_motor")
    assert [a.name for a in scene.get_body("arm").actuators] == ["slider_motor"]
    assert scene.get_body("post").actuators == [] and scene.get_body("post").num_actuators == 0


def test_mocap_handle(scene):
    target = scene.get_body("target")
    mocap = target.mocap
    assert isinstance(mocap, tarvensim.Mocap) and mocap.body is target and mocap.model is scene
    assert scene.get_body("post").mocap is None and scene.get_body("robot").mocap is None
    with pytest.raises(TypeError, match="No constructor defined for Mocap"):
        tarvensim.Mocap()


S = math.sqrt(0.5)


@pytest.mark.parametrize("batch", [[], [NUM_WORLDS]])
def test_base_link_pose_getters(scene, batch):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, batch)
    robot.floatingbase.set_translation(data, np.tile([1, 2, 3], (batch[0] if batch else 1, 1)).reshape(*batch, 3))
    robot.floatingbase.set_rotation(data, np.tile([0, 0, S, S], (batch[0] if batch else 1, 1)).reshape(*batch, 4))
    tarvensim.forward_kinematic(scene, data)
    shapes = {"get_pose": (7,), "get_position": (3,), "get_rotation": (4,), "get_rotation_mat": (3, 3)}
    read = {name: getattr(robot, name)(data) for name in shapes}
    for name, item in shapes.items():
        assert read[name].dtype == np.float32 and read[name].shape == (*batch, *item)
    np.testing.assert_allclose(read["get_position"], np.broadcast_to([1, 2, 3], (*batch, 3)), atol=1e-6)
    np.testing.assert_allclose(read["get_rotation"], np.broadcast_to([0, 0, S, S], (*batch, 4)), atol=1e-6)
    np.testing.assert_allclose(read["get_pose"][..., :3], read["get_position"])
    np.testing.assert_allclose(read["get_pose"][..., 3:], read["get_rotation"])
    matrix = [[0, -1, 0], [1, 0, 0], [0, 0, 1]]
    np.testing.assert_allclose(read["get_rotation_mat"], np.broadcast_to(matrix, (*batch, 3, 3)), atol=1e-6)


@pytest.mark.parametrize("batch", [[], [NUM_WORLDS]])
def test_joint_dof_getters_and_out(scene, batch):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, batch)
    rows = batch[0] if batch else 1
    vel = np.arange(rows * 4, dtype=np.float32).reshape(*batch, 4)
    robot.set_dof_vel(data, vel, include_floatingbase=False)
    np.testing.assert_array_equal(robot.get_joint_dof_vel(data), vel)
    np.testing.assert_array_equal(data.dof_vel[..., 6:10], vel)
    out = np.zeros((*batch, 4), dtype=np.float32)
    assert robot.get_joint_dof_vel(data, out=out) is out
    np.testing.assert_array_equal(out, vel)
    pos = robot.get_joint_dof_pos(data)
    assert pos.shape == (*batch, 5)
    np.testing.assert_array_equal(pos[..., 1:], np.broadcast_to([0, 0, 0, 1], (*batch, 4)))
    with pytest.raises(TypeError, match="out"):
        robot.get_joint_dof_vel(data, out=np.zeros((*batch, 4)))
    with pytest.raises(ValueError, match=r"^output array shape \[.*\] does not match expected shape"):
        robot.get_joint_dof_vel(data, out=np.zeros((*batch, 5), dtype=np.float32))
    empty = scene.get_body("post").get_joint_dof_pos(data)
    assert empty.shape == (*batch, 0)


def test_set_dof_pos_with_and_without_the_floating_base(scene):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, [2])
    full = np.array([[1, 2, 3, 0, 0, 0, 1, 0.5, 0, 0, 0.6, 0.8],
                     [4, 5, 6, 0, 1, 0, 0, -0.5, 1, 0, 0, 0]], dtype=np.float32)
    robot.set_dof_pos(data, full)
    np.testing.assert_array_equal(data.dof_pos[:, 0:12], full)
    robot.set_dof_pos(data, full[:, 7:] * [1, -1, 1, 1, 1], include_floatingbase=False)
    np.testing.assert_array_equal(data.dof_pos[:, 7:12], full[:, 7:] * [1, -1, 1, 1, 1])
    np.testing.assert_array_equal(data.dof_pos[:, 0:7], full[:, 0:7])
    # A body without a floating base: both ranges are its joints'.
    scene.get_body("arm").set_dof_pos(data, [[0.25], [0.75]], True)
    np.testing.assert_array_equal(data.dof_pos[:, 12], [0.25, 0.75])
    # A free body without joints: its seven values after the quaternion check.
    scene.get_body("stone").set_dof_pos(data, [[1, 2, 3, 0, 0, 0, 1], [4, 5, 6, 1, 0, 0, 0]])
    np.testing.assert_array_equal(data.dof_pos[:, 13:20], [[1, 2, 3, 0, 0, 0, 1], [4, 5, 6, 1, 0, 0, 0]])


@pytest.mark.parametrize("row, include, text", [
    ([0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1], True, "The floating base quaternion is invalid."),
    ([0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.001], True, "The quaternion of joint 'knee' is invalid."),
    ([0, 0, 0, 0, 1.001], False, "The quaternion of joint 'knee' is invalid."),
])
def test_set_dof_pos_checks_every_row_before_writing(scene, row, include, text):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, [2])
    good = [0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1][(0 if include else 7):]
    before = data.dof_pos.copy()
    with pytest.raises(ValueError, match=f"^invalid dof pos format for body {robot.index}: {text}"):
        robot.set_dof_pos(data, [good, row], include)
    np.testing.assert_array_equal(data.dof_pos, before)


@pytest.mark.parametrize("shape, error", [
    ((4, 5), None),
    ((20,), "dof_pos: expected shape (4, 5), got (20,)"),
    ((2, 10), "dof_pos: expected shape (4, 5), got (2, 10)"),
    ((4, 5, 1), "dof_pos: expected shape (4, 5), got (4, 5, 1)"),
    ((5, 4), "dof_pos: expected shape (4, 5), got (5, 4)"),
])
def test_rows_of_k_values_go_to_the_worlds_in_order(scene, shape, error):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    # Joint range of the robot: hip angle, then the knee quaternion (a unit one).
    rows = np.array([[0.1 * i, 0, 0, 0.6, 0.8] for i in range(NUM_WORLDS)], dtype=np.float32)
    given = np.ascontiguousarray(rows.T) if shape == (5, 4) else rows.reshape(shape)
    if error is None:
        robot.set_dof_pos(data, given, include_floatingbase=False)
        np.testing.assert_array_equal(robot.get_joint_dof_pos(data), rows)
    else:
        with pytest.raises(ValueError, match=f"^{re.escape(error)}$"):
            robot.set_dof_pos(data, given, include_floatingbase=False)


def test_set_dof_pos_stores_a_near_unit_quaternion_unnormalised(scene):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene)
    row = [0, 0, 0, 0, 0, 0, 1 + 5e-7, 0, 0, 0, 0, 1]
    robot.set_dof_pos(data, row)
    assert data.dof_pos[6] == np.float32(1 + 5e-7)


@pytest.mark.parametrize("call, error, message", [
    (lambda b, d: b.set_dof_vel(d, np.zeros(10)), ValueError, r"^dof_vel: expected shape \(2, 10\), got \(10,\)$"),
    (lambda b, d: b.set_dof_vel(d, np.zeros(21)), ValueError, r"^dof_vel: expected shape \(2, 10\), got \(21,\)$"),
    (lambda b, d: b.set_dof_pos(d, np.zeros(7)), ValueError, r"^dof_pos: expected shape \(2, 12\), got \(7,\)$"),
    (lambda b, d: b.set_dof_vel(d, "x"), TypeError, "^dof_vel: expected a numpy.ndarray of float32, got str$"),
    (lambda b, d: b.set_dof_vel(d, np.zeros(20), 1), TypeError, "include_floatingbase"),
    (lambda b, d: b.get_pose("data"), TypeError, "data"),
])
def test_setter_errors_leave_worlds_unchanged(scene, call, error, message):
    robot = scene.get_body("robot")
    data = tarvensim.SceneData(scene, [2])
    before = data.dof_vel.copy()
    with pytest.raises(error, match=message):
        call(robot, data)
    np.testing.assert_array_equal(data.dof_vel, before)


@pytest.mark.parametrize("name", ["post", "target"])
def test_bodies_without_coordinates_or_actuators_take_empty_rows(scene, name):
    body = scene.get_body(name)
    data = tarvensim.SceneData(scene)
    before = data.dof_pos.copy()
    body.set_dof_pos(data, [], False)
    body.set_actuator_ctrls(data, [])
    np.testing.assert_array_equal(data.dof_pos, before)
    with pytest.raises(ValueError, match=r"^ctrls: expected shape \(0,\), got \(1,\)$"):
        body.set_actuator_ctrls(data, [1.0])
    scene.step(data)


def test_actuator_controls_go_to_the_body_actuators(scene):
    data = tarvensim.SceneData(scene, [3])
    scene.get_body("arm").set_actuator_ctrls(data, [[1], [2], [3]])
    scene.get_body("robot").set_actuator_ctrls(data, [[-1], [-2], [-3]])
    np.testing.assert_array_equal(scene.get_actuator_ctrls(data), [[-1, 1], [-2, 2], [-3, 3]])


def test_another_models_data_is_refused(scene, other_scene):
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        scene.get_body("robot").get_pose(tarvensim.SceneData(other_scene))
    with pytest.raises(TypeError, match="No constructor defined for Body"):
        tarvensim.Body()
