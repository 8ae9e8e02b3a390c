"""Images of a render app's client image set: reading, writing and their errors."""

import numpy as np
import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")


def pixels(height, width, channels):
    return np.arange(height * width * channels, dtype=np.uint8).reshape(height, width, channels)


@pytest.fixture(scope="module")
def app(headless_app):
    return headless_app


def test_create_and_write_back(app):
    image = app.create_image(pixels(2, 3, 4))
    assert np.array_equal(image.pixels, pixels(2, 3, 4))
    copy = image.pixels
    copy[0, 0, 0] = 99
    assert image.pixels[0, 0, 0] == 0
    # Writing three channels turns the image into RGB.
    image.pixels = pixels(2, 3, 3)
    assert image.pixels.shape == (2, 3, 3) and np.array_equal(image.pixels, pixels(2, 3, 3))


@pytest.mark.parametrize(
    "array, error, message",
    [
        (pixels(4, 4, 2), render.InvalidArgumentError, "Invalid pixel data: "),
        (np.zeros((16, 3), np.uint8), TypeError, "pixels"),
        (np.zeros((4, 4, 3), np.float32), TypeError, "pixels"),
        ([[[0, 0, 0]]], TypeError, "pixels"),
        (pixels(4, 2, 3).transpose(1, 0, 2), render.InvalidArgumentError, "pixels array must be contiguous in memory"),
    ],
)
def test_create_refused(app, array, error, message):
    with pytest.raises(error, match=message):
        app.create_image(array)


@pytest.mark.parametrize(
    "array, error, message",
    [
        # A 3 × 2 (width × height) image written with width 2, height 3.
        (pixels(3, 2, 4), render.InvalidArgumentError,
         r"^pixels dimensions \(2x3\) must match current image dimensions \(3x2\)$"),
        (np.zeros((2, 3, 4), np.float64), TypeError, "uint8"),
        (pixels(4, 3, 4)[::2], render.InvalidArgumentError, "^pixels array must be contiguous in memory$"),
        (pixels(2, 3, 5), render.InvalidArgumentError, r"^pixels must have 3 \(RGB\) or 4 \(RGBA\) channels, got 5$"),
        (np.zeros((2, 3), np.uint8), render.InvalidArgumentError, "^pixels must be a 3D array, got 2 dimensions$"),
        ("pixels", TypeError, "pixels"),
    ],
)
def test_write_refused_leaves_the_image(app, array, error, message):
    image = app.create_image(pixels(2, 3, 4))
    with pytest.raises(error, match=message):
        image.pixels = array
    assert np.array_equal(image.pixels, pixels(2, 3, 4))


def test_attribute_and_class_rules(app):
    image = app.create_image(pixels(1, 1, 3))
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del image.pixels
    with pytest.raises(TypeError, match="No constructor defined for Image"):
        render.Image()


def test_unknown_texture(app):
    app.launch(tarvensim.load_mjcf_str("<mujoco><worldbody><geom type='sphere' size='1'/></worldbody></mujoco>"))
    with pytest.raises(render.InvalidArgumentError, match="^No texture with name 'wood' found$"):
        app.get_texture_image("wood")


def test_image_files(app, tmp_path):
    from PIL import Image

    image = app.create_image(pixels(2, 3, 3))
    for name in ("a.png", "a.bmp", "a.tga", "A.PNG"):
        image.save_to_disk(str(tmp_path / name))
    assert np.array_equal(np.asarray(Image.open(tmp_path / "a.png")), pixels(2, 3, 3))
    assert np.array_equal(np.asarray(Image.open(tmp_path / "a.bmp")), pixels(2, 3, 3))
    image.save_to_disk(str(tmp_path / "a.jpg"))
    assert Image.open(tmp_path / "a.jpg").size == (3, 2)
    for name in ("a.xyz", "no_extension"):
        with pytest.raises(OSError, match="^Failed to determine image format: "):
            image.save_to_disk(str(tmp_path / name))
        assert not (tmp_path / name).exists()
