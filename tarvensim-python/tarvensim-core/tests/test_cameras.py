"""Cameras: lookups through the manager, settings kept by the model, world poses."""

import gc
import math
import weakref

import numpy as np
import pytest

import tarvensim

CAMERAS = """
<mujoco>
  <option timestep="0.01"/>
  <worldbody>
    <camera name="overview" pos="0 -3 1" fovy="50"/>
    <body name="ball" pos="0 0 2">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
      <camera name="chase" pos="0 -1 0" mode="track"/>
    </body>
    <body name="post" pos="2 0 0">
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
</mujoco>
"""

NO_CAMERAS = """
<mujoco>
  <worldbody>
    <body><freejoint/><geom type="sphere" size="0.1"/></body>
  </worldbody>
</mujoco>
"""


@pytest.fixture
def model():
    return tarvensim.load_mjcf_str(CAMERAS)


def test_lookups_hand_out_the_same_objects(model):
    mgr = model.cameras
    assert mgr is model.cameras and mgr.model is model
    assert len(mgr) == 2
    overview, chase = mgr.tolist()
    assert [c.name for c in mgr.cameras] == ["overview", "chase"]
    assert [c.index for c in (overview, chase)] == [0, 1]
    assert mgr[0] is overview and mgr["chase"] is chase and mgr[mgr.get_index("chase")] is chase
    assert mgr[::-1] == [chase, overview] and mgr[5:] == []
    assert mgr.cameras is not mgr.cameras
    assert overview.model is model
    assert overview.link is None
    assert chase.link is model.links[model.get_link_index("ball")]
    assert overview.fovy == 50.0
    assert (overview.position_track, chase.position_track, chase.rotation_track) == (
        "fixed_local", "fixed_world", "fixed_world")
    assert chase.render_target == "window" and mgr.system_render_target == "window"
    with pytest.raises(TypeError):
        tarvensim.Camera()


@pytest.mark.parametrize(
    "key, error, message",
    [
        (2, IndexError, "Camera index 2 out of range (length: 2)"),
        (-3, IndexError, "Camera index -3 out of range (length: 2)"),
        ("Chase", IndexError, "Camera 'Chase' not found"),
        (1.0, TypeError, "index must be int, str, or slice"),
    ],
)
def test_bad_keys(model, key, error, message):
    with pytest.raises(error) as raised:
        model.cameras[key]
    assert str(raised.value) == message


@pytest.mark.parametrize("take", [lambda m: m.cameras, lambda m: m.cameras[1]], ids=["manager", "camera"])
def test_handles_keep_the_model_until_dropped(take):
    model = tarvensim.load_mjcf_str(CAMERAS)
    handle = take(model)
    alive = weakref.ref(model)
    del model
    gc.collect()
    assert alive() is not None and alive().cameras["chase"] is alive().cameras[1]
    del handle
    gc.collect()
    assert alive() is None


FIVE_CAMERAS = "<mujoco><worldbody>" + "".join(
    f'<camera name="c{i}" pos="{i} 0 1"/>' for i in range(5)
) + "<body><freejoint/><geom type='sphere' size='0.1'/></body></worldbody></mujoco>"


@pytest.mark.parametrize(
    "key",
    [slice(1, 4), slice(None, None, -2), slice(3, 100), slice(7, 9), slice(-2, None), slice(4, 0, -1),
     slice(-100, 2)],
    ids=str,
)
def test_slices_follow_python_list_slicing(key):
    mgr = tarvensim.load_mjcf_str(FIVE_CAMERAS).cameras
    selected = mgr[key]
    assert type(selected) is list
    assert [c.name for c in selected] == [f"c{i}" for i in range(5)][key]
    assert all(a is b for a, b in zip(selected, mgr.tolist()[key]))


def test_slice_with_step_zero_is_refused(model):
    with pytest.raises(ValueError, match="slice step cannot be zero"):
        model.cameras[::0]


def test_unknown_name_has_no_index(model):
    assert model.cameras.get_index("Chase") is None


def test_model_without_cameras():
    mgr = tarvensim.load_mjcf_str(NO_CAMERAS).cameras
    assert len(mgr) == 0 and mgr.tolist() == []
    with pytest.raises(IndexError, match=r"^Camera index 0 out of range \(length: 0\)$"):
        mgr[0]


def test_poses_of_a_fixed_and_a_tracking_camera(model):
    data = tarvensim.SceneData(model, batch=[2])
    overview, chase = model.cameras.tolist()
    ball = model.get_body("ball")
    # Before any step: the poses the model was compiled with.
    np.testing.assert_allclose(chase.get_pose(data), [[0, -1, 2, 0, 0, 0, 1]] * 2, atol=1e-6)
    for _ in range(40):
        model.step(data)
    fixed = overview.get_pose(data)
    assert fixed.shape == (2, 7) and fixed.dtype == np.float32
    np.testing.assert_allclose(fixed, [[0, -3, 1, 0, 0, 0, 1]] * 2, atol=1e-6)
    # Tracking in the world frame: the body's position plus the fixed offset, no turn.
    expected = ball.get_pose(data) + np.array([0, -1, 0, 0, 0, 0, 0], dtype=np.float32)
    np.testing.assert_allclose(chase.get_pose(data), expected, atol=1e-5)
    assert chase.get_pose(data)[0, 2] < 1.5  # the ball fell and the camera went with it
    assert overview.get_pose(tarvensim.SceneData(model)).shape == (7,)


def rotate(quat, v):
    """v turned by the unit quaternion [i, j, k, w]."""
    q, w = np.asarray(quat[:3], dtype=np.float64), float(quat[3])
    t = 2.0 * np.cross(q, v)
    return v + w * t + np.cross(q, t)


def test_camera_turned_to_look_at_a_link(model):
    overview = model.cameras["overview"]
    overview.rotation_track = "look_at_link"
    overview.track_target_link = model.links[model.get_link_index("post")]
    data = tarvensim.SceneData(model)
    model.step(data)
    pose = overview.get_pose(data)
    np.testing.assert_allclose(pose[:3], [0, -3, 1], atol=1e-6)
    # The camera looks along its -Z axis, from (0, -3, 1) to the post at (2, 0, 0).
    direction = np.array([2.0, 3.0, -1.0]) / math.sqrt(14.0)
    np.testing.assert_allclose(rotate(pose[3:], np.array([0.0, 0.0, -1.0])), direction, atol=1e-5)


def test_all_camera_poses_at_once(model):
    data = tarvensim.SceneData(model, batch=[2])
    for _ in range(10):
        model.step(data)
    poses = model.get_camera_poses(data)
    assert poses.shape == (2, 2, 7) and poses.dtype == np.float32
    for index, camera in enumerate(model.cameras.tolist()):
        np.testing.assert_array_equal(poses[:, index], camera.get_pose(data))
    empty = tarvensim.load_mjcf_str(NO_CAMERAS)
    assert empty.get_camera_poses(tarvensim.SceneData(empty, batch=[3])).shape == (3, 0, 7)


def test_pose_needs_scene_data_of_the_model(model):
    other = tarvensim.load_mjcf_str(CAMERAS)
    with pytest.raises(ValueError):
        model.cameras[0].get_pose(tarvensim.SceneData(other))
    with pytest.raises(TypeError, match="data"):
        model.cameras[0].get_pose(None)


@pytest.mark.parametrize("near, far, values", [
    (0.0, 10.0, "near = 0, far = 10"),
    (1.0, 1.0, "near = 1, far = 1"),
    (2.0, 1.0, "near = 2, far = 1"),
    (-1.0, 5.0, "near = -1, far = 5"),
    (math.nan, 5.0, "near = NaN, far = 5"),
    (0.1, math.nan, "near = 0.1, far = NaN"),
    (1e-50, 1.0, "near = 0, far = 1"),  # zero once stored as a 32-bit float
])
def test_near_far_refused(model, near, far, values):
    camera = model.cameras[0]
    before = (camera.near_plane, camera.far_plane)
    with pytest.raises(ValueError) as raised:
        camera.set_near_far(near, far)
    assert str(raised.value) == f"Invalid near and far plane values. {values}"
    assert (camera.near_plane, camera.far_plane) == before


def test_near_far_stored_as_float32_and_shared(model):
    camera = model.cameras[0]
    with pytest.raises(ValueError) as raised:
        camera.set_near_far(1.0, 1.0)
    assert str(raised.value) == "Invalid near and far plane values. near = 1, far = 1"
    camera.set_near_far(0.01, 100.0)
    assert camera.near_plane == float(np.float32(0.01)) and camera.far_plane == 100.0
    assert model.cameras.tolist()[0].near_plane == camera.near_plane
    with pytest.raises(TypeError, match="near"):
        camera.set_near_far("a", 1.0)


@pytest.mark.parametrize(
    "args, message",
    [
        (("image", 0, 300), "Image width and height must be positive"),
        (("image", 640, 0), "Image width and height must be positive"),
        (("Window",), "Invalid render target. Use 'window' or 'image'."),
        (("",), "Invalid render target. Use 'window' or 'image'."),
    ],
)
def test_render_target_refused(model, args, message):
    for owner, setter, getter in ((model.cameras[0], "set_render_target", "render_target"),
                                  (model.cameras, "set_system_render_target", "system_render_target")):
        with pytest.raises(ValueError) as raised:
            getattr(owner, setter)(*args)
        assert str(raised.value) == message
        assert getattr(owner, getter) == "window"


def test_render_target_switches(model):
    camera, mgr = model.cameras[1], model.cameras
    camera.set_render_target("image")
    assert camera.render_target == "image" and model.cameras[0].render_target == "window"
    camera.set_render_target("window", 0, 0)
    assert camera.render_target == "window"
    mgr.set_system_render_target("image", w=2**32 - 1, h=1)
    assert mgr.system_render_target == "image"
    with pytest.raises(OverflowError, match="'w'"):
        mgr.set_system_render_target("window", w=2**32)
    with pytest.raises(TypeError, match="target"):
        camera.set_render_target(1)
    assert mgr.system_render_target == "image"


def test_track_modes(model):
    camera = model.cameras[0]
    camera.position_track = "free"
    camera.rotation_track = "look_at_link"
    assert (camera.position_track, camera.rotation_track) == ("free", "look_at_link")
    for name, text, message in (
        ("position_track", "look_at_link", "Invalid position track mode: look_at_link"),
        ("position_track", "Free", "Invalid position track mode: Free"),
        ("rotation_track", "fixed", "Invalid rotation track mode: fixed"),
    ):
        with pytest.raises(ValueError) as raised:
            setattr(camera, name, text)
        assert str(raised.value) == message
    assert (camera.position_track, camera.rotation_track) == ("free", "look_at_link")


def test_settable_flags_and_target_link(model):
    camera = model.cameras[0]
    assert camera.depth_only is False
    camera.depth_only = True
    assert model.cameras[0].depth_only is True
    with pytest.raises(TypeError):
        camera.depth_only = 1
    assert camera.track_target_link is None
    post = model.links[model.get_link_index("post")]
    camera.track_target_link = post
    assert camera.track_target_link is post
    other = tarvensim.load_mjcf_str(CAMERAS)
    with pytest.raises(ValueError):
        camera.track_target_link = other.links[other.get_link_index("ball")]
    assert camera.track_target_link is post
    with pytest.raises(TypeError):
        camera.track_target_link = 1
    camera.track_target_link = None
    assert camera.track_target_link is None
    for name in ("depth_only", "position_track", "rotation_track", "track_target_link"):
        with pytest.raises(AttributeError, match="can't delete attribute"):
            delattr(camera, name)
