"""RenderSettings and Color: plain values of tarvensim.render, copied when taken."""

import numpy as np
import pytest

from tarvensim.render import Color, RenderSettings

FIELDS = ["simplify_render_mesh", "enable_shadow", "enable_ssao", "enable_ssgi", "enable_oit", "share_lights_between_envs"]


def flags(settings):
    return [getattr(settings, name) for name in FIELDS]


@pytest.mark.parametrize(
    "args, expected",
    [
        # The fourth positional argument is enable_oit, the fifth share_lights_between_envs.
        ((False, True, True, True, False), [False, True, True, False, True, False]),
        ((True, True, True, True, True, True), [True] * 6),
        ((False, False, False, False, False, np.bool_(True)), [False, False, False, True, False, False]),
    ],
)
def test_constructor_argument_order(args, expected):
    assert flags(RenderSettings(*args)) == expected


@pytest.mark.parametrize(
    "make, expected",
    [
        (RenderSettings.quality, [False, True, True, True, True, False]),
        (RenderSettings.performance, [True, False, False, False, False, True]),
    ],
)
def test_fixed_combinations_are_new_each_call(make, expected):
    first = make()
    assert flags(first) == expected
    first.enable_shadow = not first.enable_shadow
    assert flags(make()) == expected


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: RenderSettings(True, True, True, True), TypeError, "share_lights_between_envs"),
        (lambda: RenderSettings(1, True, True, True, True), TypeError, "simplify_render_mesh"),
        (lambda: setattr(RenderSettings.quality(), "enable_ssao", 1), TypeError, "enable_ssao"),
        (lambda: delattr(RenderSettings.quality(), "enable_oit"), AttributeError, "can't delete attribute"),
        (lambda: Color(), TypeError, "No constructor defined for Color"),
        (lambda: Color.rgb("1", 0, 0), TypeError, "r"),
        (lambda: setattr(Color.white(), "g", None), TypeError, "g"),
        (lambda: delattr(Color.white(), "a"), AttributeError, "can't delete attribute"),
    ],
)
def test_refused(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_a_refused_write_leaves_the_settings():
    settings = RenderSettings.performance()
    with pytest.raises(TypeError):
        settings.enable_oit = "yes"
    assert settings.enable_oit is False


@pytest.mark.parametrize(
    "rgb, expected",
    [
        ((0.2, 0.4, 0.6), (np.float32(0.2), np.float32(0.4), np.float32(0.6), 1.0)),
        # The range is checked where a colour is used, not here.
        ((2.0, -1.0, 0.5), (2.0, -1.0, 0.5, 1.0)),
        ((1, 0, np.float64(0.25)), (1.0, 0.0, 0.25, 1.0)),
    ],
)
def test_rgb(rgb, expected):
    color = Color.rgb(*rgb)
    assert (color.r, color.g, color.b, color.a) == expected


def test_components_are_32_bit_floats():
    color = Color.white()
    assert (color.r, color.g, color.b, color.a) == (1.0, 1.0, 1.0, 1.0)
    color.b = 0.1
    assert color.b == float(np.float32(0.1)) and color.b != 0.1
    color.a = 1.5
    assert color.a == 1.5
