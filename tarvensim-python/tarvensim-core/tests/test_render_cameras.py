"""The cameras of a render app: the system camera's mirrored pose and view, and the
launched model's cameras."""

import math

import numpy as np
import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

TWO_CAMERAS = """
<mujoco>
  <worldbody>
    <camera name="a" pos="0 -3 1"/>
    <camera name="b" pos="0 3 1"/>
    <geom type="sphere" size="0.2"/>
  </worldbody>
</mujoco>
"""
ONE_CAMERA = TWO_CAMERAS.replace('<camera name="b" pos="0 3 1"/>', "")


@pytest.fixture(scope="module")
def app(headless_app):
    headless_app.launch(tarvensim.load_mjcf_str(TWO_CAMERAS))
    return headless_app


def test_set_pose_normalises_the_rotation_and_keeps_the_position(app):
    camera = app.system_camera
    camera.set_pose(position=[1, 2, 3], rotation=[0, 0, 0, 1])
    camera.set_pose(rotation=[0, 0, 0, 2])
    assert np.array_equal(camera.pose, np.array([1, 2, 3, 0, 0, 0, 1], np.float32))
    camera.set_pose(rotation=[0, 0, 3, 4])
    assert np.allclose(camera.pose, [1, 2, 3, 0, 0, 0.6, 0.8])
    # Two handles read the same mirror.
    assert np.array_equal(app.system_camera.pose, camera.pose)
    assert camera.pose.dtype == np.float32 and camera.pose.shape == (7,)


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"rotation": [0, 0, 0, 0]}, ValueError, "^quaternion must be non-zero$"),
        ({"rotation": [0, 0, 1]}, ValueError, "rotation"),
        ({"position": [0, 0]}, ValueError, "position"),
        ({"position": "abc"}, TypeError, "position"),
    ],
)
def test_set_pose_refused(app, kwargs, error, message):
    before = app.system_camera.pose
    with pytest.raises(error, match=message):
        app.system_camera.set_pose(**kwargs)
    assert np.array_equal(app.system_camera.pose, before)


@pytest.mark.parametrize(
    "args, message",
    [
        (([0, 0, 0], 0, 0, 0), "^distance must be a positive finite value$"),
        (([0, 0, 0], math.inf, 0, 0), "^distance must be a positive finite value$"),
        (([0, math.nan, 0], 1, 0, 0), "^lookat, elevation, and azimuth must be finite values$"),
        (([0, 0, 0], 1, 0, math.inf), "^lookat, elevation, and azimuth must be finite values$"),
        # The distance is checked first.
        (([0, 0, 0], 0, math.nan, 0), "^distance must be a positive finite value$"),
    ],
)
def test_set_view_refused(app, args, message):
    with pytest.raises(ValueError, match=message):
        app.system_camera.set_view(*args)


def test_set_view_and_active(app):
    camera = app.system_camera
    camera.set_view([0, 0, 0], 4, -30, 45)
    app.sync(None)
    assert camera.active is True
    camera.active = False
    assert app.system_camera.active is False
    camera.active = True
    with pytest.raises(TypeError, match="flag"):
        camera.active = 1
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del camera.active


def test_scene_camera_active_is_write_only(app):
    camera = app.get_camera(1)
    camera.active = False
    camera.active = True
    with pytest.raises(AttributeError):
        camera.active


def test_camera_of_an_earlier_launch_is_refused(app):
    camera = app.get_camera(1)
    app.launch(tarvensim.load_mjcf_str(ONE_CAMERA))
    with pytest.raises(render.InvalidArgumentError, match="^invalid scene camera index$"):
        camera.active = False
    other = tarvensim.load_mjcf_str(TWO_CAMERAS)
    with pytest.raises(render.InvalidArgumentError, match="^invalid scene camera index$"):
        app.set_main_camera(other.cameras[1])
    app.launch(tarvensim.load_mjcf_str(TWO_CAMERAS))
