"""Captures of a headless render app: the "front" camera of the box on the plane, the
capture task's states and the picture it hands back."""

import math

import numpy as np
import pytest

import tarvensim
from tarvensim import render
from render_support import REPO_ROOT, check_picture

pytestmark = pytest.mark.usefixtures("no_validation_messages")

BOX_ON_PLANE = REPO_ROOT / "testdata" / "render" / "box_on_plane.xml"
SIDE = 64


@pytest.fixture(scope="module")
def model():
    model = tarvensim.load_mjcf_str(BOX_ON_PLANE.read_text())
    model.cameras["front"].set_render_target("image", SIDE, SIDE)
    return model


@pytest.fixture(scope="module")
def data(model):
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    return data


# The spawned scene's meshes reach the GPU a few frames after the launch returns.
WARM_UP_CAPTURES = 60


def take_front(app, data):
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    return task.take_image().pixels


def red_pixels(pixels):
    rgb = pixels[..., :3].astype(int)
    return (rgb[..., 0] - np.maximum(rgb[..., 1], rgb[..., 2])) > 30


@pytest.fixture(scope="module")
def app(headless_app, render_probe, model, data):
    headless_app.launch(model)
    for _ in range(WARM_UP_CAPTURES):
        if red_pixels(take_front(headless_app, data)).any():
            break
    else:
        pytest.fail("the front camera never showed the box")
    # The golden is a picture without temporal anti-aliasing: with it, a still scene's
    # picture cycles with the jitter's eight phases and depends on how long its history
    # has settled since the last frame drawn without it. Off, every frame is the same.
    render_probe.without_temporal_anti_aliasing(headless_app)
    settled = take_front(headless_app, data)
    if not np.array_equal(take_front(headless_app, data), settled):
        pytest.fail("two frames of the still scene differ")
    return headless_app


def capture_front(app, data):
    task = app.get_camera(0).capture()
    assert task.state == "pending"
    assert task.take_image() is None and task.state == "pending"
    app.sync(data, wait=True)
    assert task.state == "done"
    image = task.take_image()
    assert task.state == "closed"
    return image


def projected_box_pixels():
    """Columns and rows the box covers, from its corners projected by hand.

    The camera sits at c = (0, −2, 2.2) and looks at the box's centre (0, 0, 0.2): forward
    f = (0, 1, −1)/√2, right r = (1, 0, 0), up u = (0, 1, 1)/√2; fovy 45°, square 64 × 64
    image. A point p, with q = p − c and depth d = q·f, lands at
        column = 32 + 32·(q·r) / (d·tan 22.5°),   row = 32 − 32·(q·u) / (d·tan 22.5°).
    The box spans x, y ∈ [−0.2, 0.2], z ∈ [0, 0.4]; the pixels whose centres fall in
    [min, max] of the corners are first = floor(min), last = ceil(max) − 1.
    """
    t = math.tan(math.radians(22.5))
    s = 1 / math.sqrt(2)
    columns, rows = [], []
    for x in (-0.2, 0.2):
        for y in (-0.2, 0.2):
            for z in (0.0, 0.4):
                q = (x, y + 2, z - 2.2)
                d = (q[1] - q[2]) * s
                columns.append(32 + 32 * q[0] / (d * t))
                rows.append(32 - 32 * (q[1] + q[2]) * s / (d * t))
    return (math.floor(min(columns)), math.ceil(max(columns)) - 1), (math.floor(min(rows)), math.ceil(max(rows)) - 1)


def test_front_camera_sees_the_red_box_where_its_corners_project(app, data):
    pixels = capture_front(app, data).pixels
    assert pixels.shape == (SIDE, SIDE, 4) and pixels.dtype == np.uint8
    check_picture(pixels, "box_on_plane_front")
    rows, cols = np.nonzero(red_pixels(pixels))
    (first_col, last_col), (first_row, last_row) = projected_box_pixels()
    assert abs(cols.min() - first_col) <= 1 and abs(cols.max() - last_col) <= 1
    assert abs(rows.min() - first_row) <= 1 and abs(rows.max() - last_row) <= 1
    # An opaque picture: the image target is cleared to an opaque colour.
    assert np.all(pixels[..., 3] == 255)


def test_a_taken_task_is_closed(app, data):
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    assert task.take_image() is not None
    with pytest.raises(RuntimeError, match="^The capture task has been closed$"):
        task.take_image()


def test_a_second_request_in_one_frame_fails(app, data):
    camera = app.get_camera(0)
    first, second = camera.capture(), camera.capture()
    assert second.state == "done"
    with pytest.raises(RuntimeError, match="^Capture failed: Duplicate capture request for the same camera"):
        second.take_image()
    app.sync(data, wait=True)
    assert first.take_image() is not None


def test_a_task_dropped_before_its_reply_goes(app, data, capfd):
    app.get_camera(0).capture()
    # The request goes with this frame; the task is gone before its reply comes.
    app.sync(data)
    assert capture_front(app, data).pixels.shape == (SIDE, SIDE, 4)
    assert "Failed to send capture result: sending on a closed channel" in capfd.readouterr().err


def test_captured_picture_saves_to_disk(app, data, tmp_path):
    from PIL import Image

    image = capture_front(app, data)
    image.save_to_disk(str(tmp_path / "front.png"))
    assert np.array_equal(np.asarray(Image.open(tmp_path / "front.png")), image.pixels)
    with pytest.raises(OSError, match="^Failed to determine image format: "):
        image.save_to_disk(str(tmp_path / "front.unknown"))
    with pytest.raises(OSError, match="^Failed to save image to disk: "):
        image.save_to_disk(str(tmp_path / "missing" / "front.png"))
    # A path object is taken as open() takes it.
    (tmp_path / "front.png").unlink()
    image.save_to_disk(tmp_path / "front.png")
    assert np.array_equal(np.asarray(Image.open(tmp_path / "front.png")), image.pixels)
    with pytest.raises(TypeError, match="^path: expected str or os.PathLike, got int$"):
        image.save_to_disk(3)
    with pytest.raises(ValueError, match="^embedded null byte$"):
        image.save_to_disk(str(tmp_path / "front\0.png"))


def test_the_system_camera_of_a_headless_app_is_refused_at_once(app, data):
    # A headless app draws no view of its system camera: no reply would ever come.
    with pytest.raises(render.OtherRenderError) as refused:
        app.system_camera.capture()
    assert str(refused.value) == (
        "a headless render app draws no system camera view to capture; capture a scene camera instead")
    app.sync(data, wait=True)
    assert capture_front(app, data).pixels.shape == (SIDE, SIDE, 4)
