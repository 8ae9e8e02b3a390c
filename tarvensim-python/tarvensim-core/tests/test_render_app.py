"""RenderApp on a headless render service: launch, sync in its three forms, the app's
states and the options and input it hands out."""

import numpy as np
import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

# A slider carrying a box, a fixed camera and one on the slider: two links besides the world.
TWO_CAMERAS = """
<mujoco>
  <worldbody>
    <geom name="floor" type="plane" size="2 2 0.1"/>
    <camera name="front" pos="0 -3 1" xyaxes="1 0 0 0 0.3 1"/>
    <body name="cart" pos="0 0 0.2">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.2 0.2 0.2"/>
      <camera name="onboard" pos="0 0 0.5"/>
    </body>
  </worldbody>
</mujoco>
"""

NOT_LAUNCHED = "Render app is not launched, please call `launch` a model file first"


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(TWO_CAMERAS)


@pytest.fixture(scope="module")
def app(headless_app, model):
    headless_app.launch(model)
    return headless_app


def link_count(model):
    return len(model.links)


@pytest.mark.parametrize(
    "name, base, doc",
    [
        ("RenderError", Exception, "Base class for all render errors"),
        ("RenderClosedError", render.RenderError, "Raise when the render app is closed"),
        ("InvalidArgumentError", render.RenderError, " Raise when the given arguments are invalid"),
        ("InvalidFileError", render.RenderError, "Raise when a file to be loaded is invalid"),
        ("OtherRenderError", render.RenderError, "Other render errors"),
    ],
)
def test_exception_classes(name, base, doc):
    error = getattr(render, name)
    assert error.__bases__ == (base,)
    assert (error.__module__, error.__qualname__, error.__doc__) == ("tarvensim.render", name, doc)


def test_submodule_imports_by_name():
    import tarvensim.render as by_name

    assert by_name is tarvensim.render


def test_sync_forms_and_their_errors(app, model):
    links = link_count(model)
    app.sync(None)
    app.sync(tarvensim.SceneData(model))
    app.sync(np.zeros((1, links, 7), np.float32), wait=True)
    # Poses in another layout are read in C order.
    app.sync(np.zeros((1, links, 14), np.float32)[:, :, ::2], wait=True)
    data_kind = "must be a SceneData or a 3D array"
    cases = [
        (np.zeros((1, links, 7), np.float64), render.InvalidArgumentError, data_kind),
        (np.zeros((links, 7), np.float32), render.InvalidArgumentError, data_kind),
        (np.zeros((1, 1, links, 7), np.float32), render.InvalidArgumentError, data_kind),
        ([[[0.0] * 7] * links], render.InvalidArgumentError, data_kind),
        (np.zeros((1, links, 6), np.float32), render.InvalidArgumentError,
         "poses must be a 3D array with last dimension of size 7"),
        (np.zeros((1, links + 1, 7), np.float32), render.InvalidArgumentError,
         f"poses must have second dimension of size {links}, got {links + 1}"),
        # Another model's data would be read with this model's poses.
        (tarvensim.SceneData(tarvensim.load_mjcf_str(TWO_CAMERAS)), render.InvalidArgumentError,
         "scene data belongs to another SceneModel"),
    ]
    for data, error, message in cases:
        with pytest.raises(error) as raised:
            app.sync(data)
        assert message in str(raised.value), data
    with pytest.raises(TypeError, match="wait"):
        app.sync(None, wait=1)


def test_sync_of_a_reset_batch_clears_the_mark(app, model, render_probe):
    data = tarvensim.SceneData(model, batch=[2])
    data.reset(model)
    # The mark is the batch's, shared by its views: syncing one world's view clears it.
    assert render_probe.reset_marked(data) and render_probe.reset_marked(data[1])
    # The app shows one world: a view of one world of the batch is synced.
    app.sync(data[[True, False]])
    assert not render_probe.reset_marked(data) and not render_probe.reset_marked(data[1])
    app.sync(data[1])
    assert not render_probe.reset_marked(data)
    # A refused sync (the wrong number of worlds) leaves a new mark for the next one.
    data.reset(model)
    with pytest.raises(ValueError, match="holds 2 worlds"):
        app.sync(data)
    assert render_probe.reset_marked(data)


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"batch": 2, "render_offset": [[0, 0, 0]]}, "Unknown error:repeat and scene_options length must be same"),
    ],
)
def test_refused_launch_keeps_the_model(app, model, kwargs, message):
    other = tarvensim.load_mjcf_str(TWO_CAMERAS)
    with pytest.raises(render.OtherRenderError) as raised:
        app.launch(other, **kwargs)
    assert str(raised.value) == message
    # The new model is recorded: the old one's data is now another model's.
    with pytest.raises(render.InvalidArgumentError, match="another SceneModel"):
        app.sync(tarvensim.SceneData(model))
    app.launch(model)


@pytest.mark.parametrize(
    "kwargs, error, name",
    [
        ({"model": None}, TypeError, "model"),
        ({"batch": -1}, OverflowError, "^batch must be >= 0, got -1$"),
        ({"render_offset": "0 0 0"}, TypeError, "render_offset"),
        ({"render_offset": [[0, 0]]}, TypeError, "render_offset"),
        ({"render_offset": [[0, float("nan"), 0]]}, ValueError, r"^render_offset\[0\]\[1\] must be finite, got NaN$"),
        ({"batch": 2, "render_offset": [[0, 0, 0], [float("-inf"), 0, 0]]}, ValueError,
         r"^render_offset\[1\]\[0\] must be finite, got -inf$"),
        ({"render_settings": True}, TypeError, "render_settings"),
    ],
)
def test_launch_argument_conversion(app, model, kwargs, error, name):
    arguments = {"model": model, **kwargs}
    with pytest.raises(error, match=name):
        app.launch(**arguments)


def test_launch_with_offsets_and_settings(app, model):
    app.launch(model, batch=2, render_offset=[[0, 0, 0], (1.5, 0, 0)], render_settings=render.RenderSettings.quality())
    app.sync(tarvensim.SceneData(model, batch=[2]))
    app.launch(model)


def test_cameras(app, model):
    assert isinstance(app.get_camera(1), render.RenderCamera)
    assert app.get_camera(len(model.cameras)) is None
    app.set_main_camera(model.cameras[1])
    app.set_main_camera(None)
    with pytest.raises(TypeError, match="camera"):
        app.set_main_camera(0)


def test_scene_visibility(app, model):
    app.set_all_scene_vis(False)
    app.set_scene_vis([0], True)
    with pytest.raises(TypeError, match="indices"):
        app.set_scene_vis("01", True)
    # An index past the launched instances names none of them.
    with pytest.raises(IndexError, match=r"^indices\[1\]: 5 is out of range for the 1 instances launched "
                                         r"\(an index is an int in \[0, 1\)\)$"):
        app.set_scene_vis([0, 5], True)
    app.sync(None)


HUGE_BATCH = r"^a batch of 1000000 worlds needs \d+\.\d GiB$"


def test_a_batch_too_large_to_render_is_refused_before_the_service_is_asked(app, model):
    with pytest.raises(MemoryError, match=HUGE_BATCH):
        app.launch(model, batch=10**6)
    app.launch(model)
    app.sync(None)


def test_a_batch_of_no_worlds_is_refused_before_the_service_is_asked(app, model):
    with pytest.raises(ValueError, match=r"^batch must be >= 1, got 0$"):
        app.launch(model, batch=0)
    with pytest.raises(TypeError, match=r"^batch: expected int, got bool$"):
        app.launch(model, batch=True)
    app.launch(model)
    app.sync(None)


def test_new_handles_on_every_read_one_input(app):
    assert app.opt is not app.opt
    assert app.system_camera is not app.system_camera
    assert app.input is app.input


def test_options(app):
    opt = app.opt
    opt.set_group_vis(7, False)
    with pytest.raises(Exception) as raised:
        opt.set_group_vis(8, False)
    assert type(raised.value) is Exception
    assert str(raised.value) == "Geometry group index must be in range 0-7, got 8"
    opt.set_group_vis(7, True)
    for group, error in ((-1, OverflowError), (2**32, OverflowError), ("1", TypeError)):
        with pytest.raises(error):
            opt.set_group_vis(group, True)
    opt.set_left_panel_vis(True)
    assert opt.is_left_panel_vis()
    assert not opt.is_lidar_point_vis()
    opt.set_lidar_point_vis(True)
    assert opt.is_lidar_point_vis()
    opt.set_lidar_point_vis(False)
    opt.set_left_panel_vis(False)
    app.sync(None)
    with pytest.raises(TypeError, match="No constructor defined for RenderOpt"):
        render.RenderOpt()


def test_headless_input_stays_empty(app):
    app.sync(None)
    state = app.input
    for query in (state.is_key_pressed, state.is_key_just_pressed, state.is_mouse_just_pressed):
        assert query("a") is False and query("NULL") is False
    assert state.is_ctrl_clicked(3) is False
    assert state.mouse_ray() == [0.0] * 6
    with pytest.raises(TypeError, match="key"):
        state.is_key_pressed(1)
