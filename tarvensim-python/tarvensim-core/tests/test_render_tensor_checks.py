"""The checks `Tensor.to_dlpack` makes of its export record before it reaches CUDA, in
their order: platform, handle, size, shape, then the app's CUDA context. The service
never makes such records, so the tensors come from the render probe over a headless
app without a context."""

import os

import numpy as np
import pytest

from tarvensim.render import _exper

pytestmark = pytest.mark.usefixtures("no_validation_messages")

UNSUPPORTED, WINDOWS, LINUX = range(3)
SIZE = 4 * 64 * 64 * 3 * 4
NO_CUDA = "CUDA is not available, can not convert buffer to dlpack."


@pytest.fixture(scope="module")
def descriptor():
    """A descriptor of this process, open for the module's tests: the probe's records
    name it and never close it."""
    read_end, write_end = os.pipe()
    os.close(write_end)
    yield read_end
    os.close(read_end)


@pytest.mark.parametrize(
    "platform, handle, size, shape, message",
    [
        # Each record passes the checks before the one that fails, except the first,
        # which fails every check: the platform is reported.
        (UNSUPPORTED, 0, 0, ("Nhwc", 0, 0, 0, 0), "Unsupported platform  : Unsupported"),
        (LINUX, None, 0, ("Nhwc", 0, 0, 0, 0), "Invalid handle  : 0"),
        (LINUX, 0, SIZE, ("Nhwc", 4, 64, 64, 3), "Invalid handle  : 0"),
        (LINUX, "fd", 0, ("Nhwc", 0, 0, 0, 0), "Invalid buffer size  : 0"),
        (LINUX, "fd", SIZE, ("Nhwc", 4, 64, 64, 0), "Invalid buffer shape : Nhwc(4, 64, 64, 0)"),
        (LINUX, "fd", SIZE, ("Nhwc", 0, 64, 64, 3), "Invalid buffer shape : Nhwc(0, 64, 64, 3)"),
        (LINUX, "fd", SIZE, ("Nchw", 4, 3, 0, 64), "Invalid buffer shape : Nchw(4, 3, 0, 64)"),
        (LINUX, "fd", SIZE, ("Nhwc", 4, 64, 64, 3), NO_CUDA),
        (WINDOWS, "fd", SIZE, ("Nchw", 4, 3, 64, 64), NO_CUDA),
    ],
)
def test_the_first_failing_check_raises_its_message(
    headless_app, render_probe, descriptor, platform, handle, size, shape, message
):
    handle = descriptor if handle == "fd" else handle
    tensor = render_probe.tensor(headless_app, platform, handle, size, *shape)
    with pytest.raises(Exception) as raised:
        tensor.to_dlpack()
    assert type(raised.value) is Exception
    assert str(raised.value) == message


def test_a_crafted_tensor_describes_its_shape_in_both_layouts(headless_app, render_probe, descriptor):
    for shape in [("Nhwc", 4, 64, 64, 3), ("Nchw", 4, 3, 64, 64)]:
        tensor = render_probe.tensor(headless_app, LINUX, descriptor, SIZE, *shape)
        assert tensor.shape == [4, 3, 64, 64], shape
        # Channels last whatever the tag.
        assert tensor.stride() == [12288, 1, 192, 3], shape
        assert tensor.numel() == 49152, shape


def test_an_image_with_cpu_pixels_gives_no_tensor(headless_app):
    assert _exper.image_to_tensor(headless_app.create_image(np.zeros((2, 2, 4), np.uint8))) is None
    with pytest.raises(TypeError, match="py_image"):
        _exper.image_to_tensor(np.zeros((2, 2, 4), np.uint8))
