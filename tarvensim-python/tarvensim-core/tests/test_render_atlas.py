"""The pixels of a per-instance dynamic texture: one tile per instance in an atlas of
⌈√n⌉ columns, instance i's tile with its left edge at (i mod columns) · tile width and
its top edge at (i div columns) · tile height. Three instances of 4 × 4 tiles: two
columns, an 8 × 8 atlas, instance 2 at x 0, y 4."""

import numpy as np
import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

INSTANCES, TILE = 3, 4
# Tile origins (x, y) of instances 0, 1, 2.
ORIGINS = [(0, 0), (4, 0), (0, 4)]

SCREEN = """
<mujoco>
  <asset>
    <texture name="screen" type="2d" builtin="dynamic" width="4" height="4" nchannel="{channels}" _perinstance="true"/>
    <material name="screen" texture="screen"/>
  </asset>
  <worldbody>
    <camera name="front" pos="0 -2 0" xyaxes="1 0 0 0 0 1"/>
    <geom type="box" size="0.5 0.5 0.5" material="screen"/>
  </worldbody>
</mujoco>
"""


@pytest.fixture(scope="module")
def app(headless_app):
    return headless_app


def atlas_of(app, channels, model=None):
    model = model or tarvensim.load_mjcf_str(SCREEN.format(channels=channels))
    # Instances 5 m apart, so that each camera sees its own box only.
    app.launch(model, batch=INSTANCES, render_offset=[[5.0 * i, 0, 0] for i in range(INSTANCES)])
    return app.get_texture_image("screen")


def tiles(channels, first=1):
    """Instance i's tile: every byte distinct, counting on from the previous tile."""
    count = INSTANCES * TILE * TILE * channels
    return np.arange(first, first + count, dtype=np.uint8).reshape(INSTANCES, TILE, TILE, channels)


def stored_atlas(render_probe, image):
    width, height, channels, data = render_probe.set_pixels(image)
    return np.frombuffer(data, np.uint8).reshape(height, width, channels)


@pytest.mark.parametrize("channels", [3, 4])
def test_each_instance_is_written_to_its_tile_and_read_back_from_it(app, render_probe, channels):
    image = atlas_of(app, channels)
    assert image.pixels.shape == (INSTANCES, TILE, TILE, channels)
    assert stored_atlas(render_probe, image).shape == (8, 8, channels)

    written = tiles(channels)
    image.pixels = written
    atlas = stored_atlas(render_probe, image)
    for i, (x, y) in enumerate(ORIGINS):
        assert np.array_equal(atlas[y : y + TILE, x : x + TILE], written[i]), f"instance {i}"
    # The fourth tile, which no instance has, stays as it was.
    assert not atlas[4:, 4:].any()
    assert np.array_equal(image.pixels, written)

    # A tile changed in the atlas reads back as that instance's pixels.
    image.pixels = tiles(channels, first=100)
    assert np.array_equal(image.pixels[2], tiles(channels, first=100)[2])
    assert np.array_equal(stored_atlas(render_probe, image)[4:, :4], tiles(channels, first=100)[2])


@pytest.mark.parametrize(
    "array, error, message",
    [
        (np.zeros((8, 8, 4), np.uint8), render.InvalidArgumentError,
         r"^Per-instance texture requires a 4D pixel array \(num_instances, height, width, channels\), got 3D$"),
        (np.zeros((3, 4, 4, 4), np.float32), TypeError, "uint8"),
        (np.zeros((3, 4, 4, 2), np.uint8), render.InvalidArgumentError,
         r"^pixels must have 3 \(RGB\) or 4 \(RGBA\) channels, got 2$"),
        (np.zeros((3, 4, 2, 4), np.uint8), render.InvalidArgumentError,
         r"^Tile pixels \(2x4\) must match tile size \(4x4\)$"),
        (np.zeros((2, 4, 4, 4), np.uint8), render.InvalidArgumentError, "^Batch size 2 must match num_instances 3$"),
        (np.zeros((3, 8, 4, 4), np.uint8)[:, ::2], render.InvalidArgumentError,
         "^pixels must be contiguous in memory$"),
        (np.zeros((3, 4, 4, 3), np.uint8), render.InvalidArgumentError,
         "^pixels have 3 channels but atlas image has 4 channels$"),
    ],
)
def test_a_refused_write_leaves_the_atlas(app, render_probe, array, error, message):
    image = atlas_of(app, 4)
    image.pixels = tiles(4)
    with pytest.raises(error, match=message):
        image.pixels = array
    assert np.array_equal(image.pixels, tiles(4))


# Frames the service may take before a capture shows the written tiles (pipelines
# compile on a worker, the atlas is uploaded after the next sync).
SETTLING_CAPTURES = 120


def wait_for_colours(app, render_probe, data, dominant):
    """Captures every instance's "front" camera until the middle of instance i's picture
    is mostly colour channel dominant[i]; returns the last middles."""
    middles = []
    for _ in range(SETTLING_CAPTURES):
        tasks = [render_probe.scene_camera(app, 0, i).capture() for i in range(INSTANCES)]
        app.sync(data, wait=True)
        middles = [task.take_image().pixels[8, 8, :3].astype(int) for task in tasks]
        if all(m[c] > 4 * max(np.delete(m, c)) for m, c in zip(middles, dominant)):
            return middles
    pytest.fail(f"the instances never showed channels {dominant}: {middles}")


def test_each_instance_shows_its_own_tile(app, render_probe):
    model = tarvensim.load_mjcf_str(SCREEN.format(channels=4))
    model.cameras[0].set_render_target("image", 16, 16)
    data = tarvensim.SceneData(model, batch=[INSTANCES])
    tarvensim.forward_kinematic(model, data)
    image = atlas_of(app, 4, model)

    def paint(channel_of_instance):
        written = np.zeros((INSTANCES, TILE, TILE, 4), np.uint8)
        written[..., 3] = 255
        for i, channel in enumerate(channel_of_instance):
            written[i, ..., channel] = 255
        image.pixels = written

    # Instance i's tile in colour channel i (red, green, blue): each box shows its own.
    paint([0, 1, 2])
    wait_for_colours(app, render_probe, data, [0, 1, 2])
    # Written again, the tiles reach the service with the next sync.
    paint([2, 0, 1])
    wait_for_colours(app, render_probe, data, [2, 0, 1])
