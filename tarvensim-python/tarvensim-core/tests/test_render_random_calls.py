"""Random calls with random arguments on a launched headless app raise only the
exceptions their members document, and leave the app capturing as before."""

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

SCENE = """
<mujoco>
  <worldbody>
    <geom type="plane" size="2 2 0.1"/>
    <camera name="look" pos="0 -2 1" xyaxes="1 0 0 0 0.5 1"/>
    <body name="cart" pos="0 0 0.2">
      <joint type="slide" axis="1 0 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
</mujoco>
"""

# What a member may raise for arguments of the wrong kind or value.
DOCUMENTED = (TypeError, ValueError, OverflowError, render.RenderError, KeyError)

values = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(-(2**70), 2**70),
    st.floats(allow_nan=True, allow_infinity=True),
    st.text(max_size=4),
    st.lists(st.floats(-10, 10), max_size=5),
    st.builds(lambda shape: np.zeros(shape, np.float32), st.lists(st.integers(0, 3), max_size=4)),
    st.builds(lambda shape: np.zeros(shape, np.uint8), st.lists(st.integers(0, 5), max_size=4)),
)


# `launch` is left out: a valid huge batch would spawn that many scenes.
MEMBERS = ["sync", "get_camera", "set_scene_vis", "create_image", "set_group_vis", "is_key_pressed",
           "set_pose", "set_view", "rgb", "settings"]


def calls(app, model):
    camera = app.system_camera
    return {
        "sync": lambda a, b: app.sync(a, b),
        "get_camera": lambda a, b: app.get_camera(a),
        "set_scene_vis": lambda a, b: app.set_scene_vis(a, b),
        "create_image": lambda a, b: app.create_image(a, b),
        "set_group_vis": lambda a, b: app.opt.set_group_vis(a, b),
        "is_key_pressed": lambda a, b: app.input.is_key_pressed(a),
        "set_pose": lambda a, b: camera.set_pose(a, b),
        "set_view": lambda a, b: camera.set_view(a, b, a, b),
        "rgb": lambda a, b: render.Color.rgb(a, b, 0.5),
        "settings": lambda a, b: render.RenderSettings(a, b, True, True, True),
    }


@pytest.fixture(scope="module")
def launched(headless_app):
    model = tarvensim.load_mjcf_str(SCENE)
    model.cameras[0].set_render_target("image", 16, 16)
    headless_app.launch(model)
    return headless_app, model


@settings(max_examples=150, deadline=None, derandomize=True, database=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(member=st.sampled_from(MEMBERS), a=values, b=values)
def test_bad_arguments_raise_documented_errors(launched, member, a, b):
    app, model = launched
    try:
        calls(app, model)[member](a, b)
    except DOCUMENTED:
        pass


def test_a_capture_works_after_the_random_calls(launched):
    app, model = launched
    app.launch(model)
    data = tarvensim.SceneData(model)
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    image = task.take_image()
    assert image.pixels.shape == (16, 16, 4)
