"""The render app's sequence arguments keep each item they read: launch offsets, camera
poses and instance indices given as NumPy arrays of every dtype or as sequences that make a
new object for every item are read as the values given; an item's own error passes
unchanged."""

import numpy as np
import pytest

import tarvensim
from test_sequence_items import NewItems, Raises

pytestmark = pytest.mark.usefixtures("no_validation_messages")

SCENE = """
<mujoco>
  <worldbody>
    <camera name="a" pos="0 -3 1"/>
    <geom type="sphere" size="0.2"/>
  </worldbody>
</mujoco>
"""


@pytest.fixture(scope="module")
def app(headless_app):
    headless_app.launch(tarvensim.load_mjcf_str(SCENE))
    return headless_app


FORMS = {
    **{np.dtype(d).name: (lambda v, d=d: np.array(v, d)) for d in (np.float32, np.float64, np.int64, np.int32)},
    "tuple": tuple,
    "new-items": NewItems,
}


@pytest.mark.parametrize("form", FORMS)
def test_camera_poses_are_read_as_given(app, form):
    camera = app.system_camera
    camera.set_pose(position=FORMS[form]([1, 2, 3]), rotation=FORMS[form]([0, 0, 3, 4]))
    np.testing.assert_allclose(camera.pose, [1, 2, 3, 0, 0, 0.6, 0.8], rtol=1e-6)


# A red ball at the origin, seen from 4 m down -y by a camera of 45° vertical field, 32
# pixels high: 1.66 m of height to each side of its middle row, 9.7 pixels a metre.
BALL_AND_CAMERA = """
<mujoco>
  <worldbody>
    <camera name="front" pos="0 -4 0" xyaxes="1 0 0 0 0 1"/>
    <geom type="sphere" size="0.3" rgba="1 0 0 1"/>
  </worldbody>
</mujoco>
"""
SIDE = 32
# The second instance 1 m up: instance 0's camera sees its ball 9.7 pixels above the
# middle, rows 3 to 9, and its own ball on rows 13 to 19.
OFFSETS = [[0, 0, 0], [0, 0, 1]]
RAISED_ROWS = range(2, 11)
# The launched meshes reach the GPU a few frames after the launch returns.
WARM_UP_CAPTURES = 60


def red_rows(pixels):
    """The rows of a picture that hold a red pixel."""
    rgb = pixels[..., :3].astype(int)
    return set(np.nonzero(((rgb[..., 0] - np.maximum(rgb[..., 1], rgb[..., 2])) > 30).any(axis=1))[0])


def rows_seen_by_the_first_instance(app, data):
    """The red rows of instance 0's picture once both balls show, or of the last capture."""
    rows = set()
    for _ in range(WARM_UP_CAPTURES):
        task = app.get_camera(0).capture()
        app.sync(data, wait=True)
        rows = red_rows(task.take_image().pixels)
        if rows & set(RAISED_ROWS) and rows - set(RAISED_ROWS):
            break
    return rows


@pytest.mark.parametrize("form", FORMS)
def test_launch_takes_offsets_of_every_form(app, form):
    model = tarvensim.load_mjcf_str(BALL_AND_CAMERA)
    model.cameras["front"].set_render_target("image", SIDE, SIDE)
    data = tarvensim.SceneData(model, batch=[2])
    tarvensim.forward_kinematic(model, data)
    given = [[FORMS[form](row) for row in OFFSETS]]
    if form in ("float32", "float64"):
        given.append(FORMS[form](OFFSETS))
    for render_offset in given:
        app.launch(model, batch=2, render_offset=render_offset)
        rows = rows_seen_by_the_first_instance(app, data)
        # The raised ball where 1 m up puts it, and the camera's own ball in the middle.
        assert rows & set(RAISED_ROWS), f"the second instance is not 1 m up: red rows {sorted(rows)}"
        assert min(rows) >= RAISED_ROWS.start and 15 in rows and 16 in rows, sorted(rows)


INDEX_FORMS = {
    **{np.dtype(d).name: (lambda v, d=d: np.array(v, d)) for d in (np.int64, np.int32, np.uint8)},
    "tuple": tuple,
    "range": lambda v: range(v[0], v[-1] + 1),
}


@pytest.mark.parametrize("form", INDEX_FORMS)
def test_scene_vis_indices_are_read_as_given(app, form):
    app.launch(tarvensim.load_mjcf_str(SCENE), batch=3)
    app.set_scene_vis(INDEX_FORMS[form]([0, 1, 2]), False)
    # The refusal names the item read at its place.
    with pytest.raises(IndexError, match=r"^indices\[2\]: 3 is out of range for the 3 instances launched"):
        app.set_scene_vis(INDEX_FORMS[form]([1, 2, 3]), True)


@pytest.mark.parametrize("error", [KeyboardInterrupt, MemoryError, ValueError], ids=lambda e: e.__name__)
@pytest.mark.parametrize("call", [
    lambda app, item: app.system_camera.set_pose(position=[0, item, 0]),
    lambda app, item: app.launch(tarvensim.load_mjcf_str(SCENE), batch=1, render_offset=[[0, 0, item]]),
], ids=["camera-position", "render-offset"])
def test_an_items_own_error_passes_unchanged(app, call, error):
    raised = error("from the item")
    with pytest.raises(error) as caught:
        call(app, Raises(raised))
    assert caught.value is raised
