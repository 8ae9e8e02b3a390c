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


OFFSETS = [[0, 0, 0], [2, 0, 1]]


def offsets_in(form, rows):
    """`rows` as one sequence of rows of `form`, or, for the float arrays, one array too."""
    given = [[FORMS[form](row) for row in rows]]
    if form in ("float32", "float64"):
        given.append(FORMS[form](rows))
    return given


@pytest.mark.parametrize("form", FORMS)
def test_launch_takes_offsets_of_every_form(app, form):
    # Each instance sees only its own world, so its picture cannot show where it was
    # placed: what shows the offsets read item by item is the count of rows the service
    # takes, the place of a value refused, and the instances launched.
    model = tarvensim.load_mjcf_str(SCENE)
    for render_offset in offsets_in(form, OFFSETS):
        app.launch(model, batch=2, render_offset=render_offset)
        app.sync(tarvensim.SceneData(model, batch=[2]), wait=True)
        with pytest.raises(IndexError, match=r"^indices\[0\]: 2 is out of range for the 2 instances launched"):
            app.set_scene_vis([2], False)
    for render_offset in offsets_in(form, OFFSETS + [[0, 0, 3]]):
        with pytest.raises(tarvensim.render.OtherRenderError, match="repeat and scene_options length must be same"):
            app.launch(model, batch=2, render_offset=render_offset)
    if form in ("float32", "float64", "tuple", "new-items"):
        for render_offset in offsets_in(form, [[0, 0, 0], [2, 0, float("inf")]]):
            with pytest.raises(ValueError, match=r"^render_offset\[1\]\[2\] must be finite, got inf$"):
                app.launch(model, batch=2, render_offset=render_offset)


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
