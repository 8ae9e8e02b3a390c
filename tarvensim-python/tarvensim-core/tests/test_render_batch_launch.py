"""The launch of a batch-render app: it is launched once, a second launch is refused
and the app goes on; a batch it cannot build makes the launch fail with the cause."""

import pytest

import tarvensim
from tarvensim.render import OtherRenderError, _exper
from render_support import REPO_ROOT

pytestmark = pytest.mark.usefixtures("no_validation_messages")

BOX_ON_PLANE = REPO_ROOT / "testdata" / "render" / "box_on_plane.xml"
# Frames the batch renderer may take before a capture gives a tensor (pipelines compile
# on a worker).
WARM_UP_CAPTURES = 120

FOUR_CAMERAS = """
<mujoco>
  <worldbody>
    <geom type="plane" size="2 2 0.1"/>
    <camera name="a" pos="0 -2 2" xyaxes="1 0 0 0 1 1" resolution="16 16"/>
    <camera name="b" pos="0 2 2" xyaxes="-1 0 0 0 -1 1" resolution="16 16"/>
    <camera name="c" pos="2 0 2" xyaxes="0 1 0 -1 0 1" resolution="16 16"/>
    <camera name="d" pos="-2 0 2" xyaxes="0 -1 0 1 0 1" resolution="16 16"/>
  </worldbody>
</mujoco>
"""


@pytest.fixture
def batch_app(render_environment):
    app = _exper.render_app_with_batch_render(headless=True)
    yield app
    app.close()


def test_a_second_launch_is_refused_and_syncs_and_captures_go_on(batch_app):
    model = tarvensim.load_mjcf_str(BOX_ON_PLANE.read_text())
    data = tarvensim.SceneData(model, batch=[4])
    tarvensim.forward_kinematic(model, data)
    batch_app.launch(model, batch=4)
    for batch in (4, 5):
        with pytest.raises(OtherRenderError) as raised:
            batch_app.launch(model, batch=batch)
        assert raised.value.args == ("Unknown error:a batch render app can be launched only once",)
    for _ in range(WARM_UP_CAPTURES):
        task = batch_app.get_camera(0).capture()
        batch_app.sync(data, wait=True)
        tensor = _exper.image_to_tensor(task.take_image())
        if tensor is not None:
            break
    else:
        pytest.fail("the captures after the refused launch never gave a tensor")
    # The four worlds of the first launch, in colour, 64 x 64 each.
    assert tensor.shape == [4, 3, 64, 64]
    assert not batch_app.is_closed


def test_four_scene_cameras_in_a_batched_world_make_the_launch_name_the_limit(batch_app):
    model = tarvensim.load_mjcf_str(FOUR_CAMERAS)
    with pytest.raises(OtherRenderError) as raised:
        batch_app.launch(model, batch=2)
    assert raised.value.args == (
        "Unknown error:Too many scene cameras : 4 in one model (Valid count : 3). Failed to enable batch render mode.",)
