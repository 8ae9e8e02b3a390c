"""Keyframes applied to worlds, and mocap bodies placed by the program."""

import numpy as np
import pytest

import tarvensim
from element_scene import NUM_WORLDS, other_scene, scene  # noqa: F401

CROUCH_POS = [0, 0, 2, 0, 0, 0, 1, 0.3, 0, 0, 0, 1, 0.7, 0, -2, 1, 0, 0, 0, 1]
CROUCH_VEL = list(range(1, 18))


def test_keyframe_properties(scene):
    crouch, pose_only = scene.keyframes
    assert scene.num_keyframes == 2 and scene.keyframes[0] is crouch
    assert (crouch.index, crouch.model, crouch.name, crouch.time) == (0, scene, "crouch", 0.5)
    assert isinstance(crouch.time, float) and pose_only.time is None and pose_only.name == "pose_only"
    for values, expected in [(crouch.dof_pos, CROUCH_POS), (crouch.dof_vel, CROUCH_VEL), (crouch.ctrl, [0.5, -0.5])]:
        assert values.dtype == np.float32 and values.ndim == 1
        np.testing.assert_allclose(values, expected, rtol=1e-6)
    assert pose_only.dof_vel.shape == (0,) and pose_only.ctrl.shape == (0,)
    with pytest.raises(TypeError, match="No constructor defined for Keyframe"):
        tarvensim.Keyframe()


def test_model_without_keyframes(pendulum):
    assert pendulum.keyframes == [] and pendulum.num_keyframes == 0


@pytest.mark.parametrize("batch", [[], [NUM_WORLDS]])
def test_apply_writes_every_world(scene, batch):
    data = tarvensim.SceneData(scene, batch)
    scene.keyframes[0].apply(data)
    np.testing.assert_allclose(data.dof_pos, np.broadcast_to(CROUCH_POS, (*batch, 20)), rtol=1e-6)
    np.testing.assert_allclose(data.dof_vel, np.broadcast_to(CROUCH_VEL, (*batch, 17)))
    np.testing.assert_allclose(scene.get_actuator_ctrls(data), np.broadcast_to([0.5, -0.5], (*batch, 2)))


def test_empty_lists_leave_velocities_and_controls(scene):
    data = tarvensim.SceneData(scene)
    scene.keyframes[0].apply(data)
    scene.keyframes[1].apply(data)
    np.testing.assert_allclose(data.dof_pos[[2, 7, 12, 15]], [3, 0.1, 0.2, 5], rtol=1e-6)
    np.testing.assert_allclose(data.dof_vel, CROUCH_VEL)
    np.testing.assert_allclose(scene.get_actuator_ctrls(data), [0.5, -0.5])


def test_apply_to_a_view_writes_only_its_worlds(scene):
    data = tarvensim.SceneData(scene, [NUM_WORLDS])
    scene.keyframes[0].apply(data.get([False, True, False, True]))
    np.testing.assert_allclose(data.dof_pos[:, 12], [0, 0.7, 0, 0.7], rtol=1e-6)


def test_apply_does_not_move_links_until_forward_kinematics(scene):
    data = tarvensim.SceneData(scene)
    tarvensim.forward_kinematic(scene, data)
    robot = scene.get_body("robot")
    scene.keyframes[0].apply(data)
    np.testing.assert_allclose(robot.get_position(data), [0, 0, 1])
    tarvensim.forward_kinematic(scene, data)
    np.testing.assert_allclose(robot.get_position(data), [0, 0, 2])


def test_changing_a_returned_array_changes_nothing(scene):
    crouch = scene.keyframes[0]
    crouch.dof_pos[:] = 9
    data = tarvensim.SceneData(scene)
    crouch.apply(data)
    np.testing.assert_allclose(data.dof_pos, CROUCH_POS, rtol=1e-6)


def test_apply_errors(scene, other_scene):
    with pytest.raises(TypeError, match="data"):
        scene.keyframes[0].apply(None)
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        scene.keyframes[0].apply(tarvensim.SceneData(other_scene))


@pytest.fixture
def mocap(scene):
    return scene.get_body("target").mocap


def test_mocap_pose_is_normalised_and_read_back(scene, mocap):
    data = tarvensim.SceneData(scene)
    mocap.set_pose(data, [1, 2, 3, 0, 0, 0, 2])
    np.testing.assert_allclose(mocap.body.get_pose(data), [1, 2, 3, 0, 0, 0, 1], atol=1e-6)
    np.testing.assert_allclose(mocap.body.get_rotation_mat(data), np.eye(3), atol=1e-6)


def test_mocap_pose_per_world(scene, mocap):
    data = tarvensim.SceneData(scene, [3])
    poses = np.zeros((3, 7))  # float64, converted
    poses[:, 0] = [1, 2, 3]
    poses[:, 4] = poses[:, 6] = 2  # a quarter turn about y, normalised
    mocap.set_pose(data, poses)
    np.testing.assert_allclose(mocap.body.get_position(data), [[1, 0, 0], [2, 0, 0], [3, 0, 0]])
    s = np.sqrt(0.5)
    np.testing.assert_allclose(mocap.body.get_rotation(data), np.tile([0, s, 0, s], (3, 1)), atol=1e-6)


@pytest.mark.parametrize("pose, error, message", [
    (np.tile([0, 0, 0, 0, 0, 0, 1], 1), ValueError, r"^pose: expected shape \(3, 7\), got \(7,\)$"),
    (np.zeros(6), ValueError, r"^pose: expected shape \(3, 7\), got \(6,\)$"),
    (np.tile([0, 0, 0, 0, 0, 0, 1], 3).reshape(7, 3), ValueError, r"^pose: expected shape \(3, 7\), got \(7, 3\)$"),
    (np.array([[1, 2, 3, 0, 0, 0, 1], [1, np.nan, 3, 0, 0, 0, 1], [1, 2, 3, 0, 0, 0, 1]]), ValueError,
     r"^pose: the position \[1, nan, 3\] is not finite"),
    # A strided array is read as its values, and these are checked.
    (np.zeros((6, 7), dtype=np.float32)[::2], ValueError, r"^Invalid quaternion: \[0, 0, 0, 0\]"),
    (np.array([[1, 2, 3, 0, 0, 0, 1], [1, 2, 3, 0, 0, 0, 0], [1, 2, 3, 0, 0, 0, 1]]), ValueError,
     r"^Invalid quaternion: \[0, 0, 0, 0\]"),
    ("pose", TypeError, "^pose: expected a numpy.ndarray of float32, got str$"),
])
def test_mocap_refusals_write_nothing(scene, mocap, pose, error, message):
    data = tarvensim.SceneData(scene, [3])
    before = mocap.body.get_pose(data)
    with pytest.raises(error, match=message):
        mocap.set_pose(data, pose)
    np.testing.assert_array_equal(mocap.body.get_pose(data), before)
