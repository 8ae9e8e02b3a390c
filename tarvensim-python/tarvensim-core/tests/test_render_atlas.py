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
  <worldbody><geom type="box" size="0.5 0.5 0.5" material="screen"/></worldbody>
</mujoco>
"""


@pytest.fixture(scope="module")
def app(headless_app):
    return headless_app


def atlas_of(app, channels):
    app.launch(tarvensim.load_mjcf_str(SCREEN.format(channels=channels)), batch=INSTANCES)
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
