"""The picture rule and the validation check the render tests apply."""

import numpy as np
import pytest

from render_support import pictures_match, validation_lines

BASE = np.full((20, 10, 4), 100, np.uint8)


def changed(count, by, channel=0):
    picture = BASE.copy()
    picture.reshape(-1, 4)[:count, channel] += by
    return picture


@pytest.mark.parametrize(
    "actual, match",
    [
        (BASE, True),
        (changed(200, 2), True),  # every pixel within 2/255, mean 0.5/255 over the channels
        (changed(1, 3), True),  # 0.5 % of 200 pixels off
        (changed(2, 3), False),  # 1 % off
        (BASE + 1, False),  # every pixel within 2/255, mean 1/255
    ],
)
def test_picture_rule(actual, match):
    assert pictures_match(actual, BASE) is match


def test_shape_mismatch_is_a_failure():
    with pytest.raises(AssertionError, match="shape"):
        pictures_match(BASE[:10], BASE)


def test_validation_lines():
    log = "INFO start\nERROR app_framework::render: Vulkan validation: vkCmdDraw bad\nINFO end"
    assert validation_lines(log) == ["ERROR app_framework::render: Vulkan validation: vkCmdDraw bad"]
    assert validation_lines("Vulkan is fine") == []
