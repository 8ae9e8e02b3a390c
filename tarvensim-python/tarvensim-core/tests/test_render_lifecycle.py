"""The states of a render app: never launched, closed, and left through a with block.
Each test starts its own headless app, one at a time."""

import numpy as np
import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

SLIDER = """
<mujoco>
  <worldbody>
    <body name="cart">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.2 0.2 0.2"/>
    </body>
  </worldbody>
</mujoco>
"""

NOT_LAUNCHED = "Render app is not launched, please call `launch` a model file first"


def test_lifecycle_of_an_app_never_launched(render_environment):
    app = render.RenderApp(log_level="+4", headless=True)
    image = app.create_image(np.full((2, 2, 4), 7, np.uint8))
    system_camera = app.system_camera
    # A headless app draws no system camera view: its capture is refused at once.
    with pytest.raises(render.OtherRenderError, match="^a headless render app draws no system camera view"):
        system_camera.capture()
    with pytest.raises(render.OtherRenderError, match="^" + NOT_LAUNCHED.replace("`", ".") + "$"):
        app.sync(None)
    assert app.get_camera(0) is None
    assert app.is_closed is False
    assert app.close() is None and app.close() is None
    assert app.is_closed
    model = tarvensim.load_mjcf_str(SLIDER)
    for call in (lambda: app.launch(model), lambda: app.sync(None),
                 lambda: app.create_image(np.zeros((2, 2, 4), np.uint8)), lambda: app.get_texture_image("x")):
        with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
            call()
    # Setters and queries of a closed app are silent.
    app.set_all_scene_vis(True)
    app.set_main_camera(None)
    assert app.get_camera(0) is None
    assert app.opt.set_lidar_point_vis(True) is None and app.opt.is_lidar_point_vis() is False
    assert app.opt.is_left_panel_vis() is False
    # Handles of a closed app: silent where they only read the mirror, refusing where
    # they need the client.
    assert np.array_equal(system_camera.pose, np.zeros(7, np.float32))
    assert system_camera.active is False
    assert system_camera.set_pose([1, 2, 3]) is None and system_camera.set_view([0, 0, 0], 1, 0, 0) is None
    with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
        system_camera.capture()
    with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
        image.pixels
    with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
        image.pixels = np.zeros((2, 2, 4), np.uint8)
    # The checks of a view come before the closed app.
    with pytest.raises(ValueError, match="distance"):
        system_camera.set_view([0, 0, 0], 0, 0, 0)


@pytest.mark.parametrize(
    "raised, propagates",
    [(render.RenderClosedError, False), (render.InvalidArgumentError, True), (render.RenderError, True)],
)
def test_with_block_suppresses_only_the_closed_error(render_environment, raised, propagates):
    app = render.RenderApp(headless=True)
    try:
        with app as entered:
            assert entered is app
            raise raised("stop")
    except raised:
        assert propagates
    else:
        assert not propagates
    assert app.is_closed


@pytest.mark.parametrize(
    "kwargs, error, name",
    [
        ({"log_level": 4.0}, TypeError, "^log_level: expected str or int, got float$"),
        ({"headless": 1}, TypeError, "headless"),
        ({"fps": -1}, OverflowError, "^fps must be >= 0, got -1$"),
        ({"fps": 2**32}, OverflowError, "fps"),
        ({"enable_render_diagnostics": None}, TypeError, "enable_render_diagnostics"),
    ],
)
def test_constructor_argument_conversion(kwargs, error, name):
    with pytest.raises(error, match=name):
        render.RenderApp(**kwargs)


def test_an_app_dropped_with_pending_captures_closes(render_environment):
    import gc

    model = tarvensim.load_mjcf_str(SLIDER.replace("<worldbody>", '<worldbody><camera name="c" pos="0 -2 0"/>'))
    model.cameras[0].set_render_target("image", 8, 8)
    app = render.RenderApp(headless=True)
    app.launch(model)
    task = app.get_camera(0).capture()
    app.sync(None)
    # The task holds the app: dropping both drops the client, which stops its service
    # (a second service alive in the process would not start).
    del app, task
    gc.collect()
    fresh = render.RenderApp(headless=True)
    fresh.launch(model)
    task = fresh.get_camera(0).capture()
    fresh.sync(None, wait=True)
    assert task.take_image().pixels.shape == (8, 8, 4)
    # A task still pending when its app closes is closed with it.
    pending = fresh.get_camera(0).capture()
    fresh.close()
    assert pending.state == "closed"
    with pytest.raises(RuntimeError, match="^The render app has been closed$"):
        pending.take_image()
