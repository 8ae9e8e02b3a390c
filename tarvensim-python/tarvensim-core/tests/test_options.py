"""Simulation options: reads, validated writes, their effect on the next step, and
the text form."""

import numpy as np
import pytest

import tarvensim

# A free ball in the air: one step of free fall gives it the velocity g * dt.
FREE_BALL = """
<mujoco>
  <option timestep="0.002"/>
  <worldbody>
    <body pos="0 0 10"><freejoint/><geom type="sphere" size="0.1" mass="1"/></body>
  </worldbody>
</mujoco>
"""
VZ = 2


@pytest.fixture
def model():
    return tarvensim.load_mjcf_str(FREE_BALL)


def fall_speed_after_one_step(model):
    data = tarvensim.SceneData(model, batch=[2])
    model.step(data)
    return data.dof_vel[:, VZ]


def test_defaults_and_text_form(model):
    options = model.options
    assert options.timestep == pytest.approx(0.002)
    np.testing.assert_allclose(options.gravity, [0, 0, -9.81], rtol=1e-6)
    assert options.gravity.dtype == np.float32 and options.gravity.shape == (3,)
    assert (options.disable_gravity, options.disable_contacts) == (False, False)
    text = str(options)
    assert text.startswith("Options(\n" + " " * 20 + "timestep=0.002,\n")
    assert "\n" + " " * 20 + "gravity=[[0.0, 0.0, -9.81]],\n" in text
    assert f"max_iterations={options.max_iterations}," in text
    assert text.endswith("disable_contacts=false,\n" + " " * 16 + ")")


def test_changes_are_shared_and_act_on_the_next_step(model):
    first, second = model.options, model.options
    assert first is not second  # two handles of the same settings
    first.timestep = 0.01
    assert second.timestep == pytest.approx(0.01)
    np.testing.assert_allclose(fall_speed_after_one_step(model), [-0.0981] * 2, rtol=1e-4)
    second.gravity = [0.0, 0.0, -1.0]
    np.testing.assert_allclose(fall_speed_after_one_step(model), [-0.01] * 2, rtol=1e-4)
    first.disable_gravity = True
    np.testing.assert_array_equal(fall_speed_after_one_step(model), [0.0, 0.0])
    first.disable_gravity = False
    np.testing.assert_array_equal(second.gravity, [0.0, 0.0, -1.0])
    # The returned gravity is a copy.
    second.gravity[2] = 5.0
    assert second.gravity[2] == -1.0


@pytest.mark.parametrize(
    "value, expected",
    [
        ([1, 2, 3], [1, 2, 3]),
        ((0.5, 0, -2), [0.5, 0, -2]),
        (np.array([1.0, 2.0, 3.0]), [1, 2, 3]),
        (np.arange(3, dtype=np.float32), [0, 1, 2]),
    ],
)
def test_gravity_values(model, value, expected):
    model.options.gravity = value
    np.testing.assert_array_equal(model.options.gravity, expected)


class ThreeItemsWithoutLength:
    def __getitem__(self, index):
        if index >= 3:
            raise IndexError(index)
        return 1.0


@pytest.mark.parametrize(
    "value",
    [[1, 2], [1, 2, 3, 4], np.zeros(2), np.zeros((1, 3)), np.zeros(2, dtype=np.float32), "xyz", 9.81, [1, "a", 2],
     ThreeItemsWithoutLength(), np.arange(16, dtype=np.float32), np.arange(4, dtype=np.float32).reshape(2, 2),
     np.zeros((1, 3), np.float32), np.arange(6, dtype=np.float32).reshape(2, 3).T,
     # Character codes and wrapped unsigned values are no gravity.
     b"ab\x00", bytearray(3), np.array([0, 0, -9]).astype(np.uint8), np.zeros(3, bool), np.arange(8, dtype=np.float32)[::2]],
)
def test_gravity_refusals(model, value):
    with pytest.raises(TypeError, match=r"^Gravity must be a numpy array of shape \(3,\) or a list of three floats\.$"):
        model.options.gravity = value
    np.testing.assert_allclose(model.options.gravity, [0, 0, -9.81], rtol=1e-6)


@pytest.mark.parametrize("value", [np.arange(6, dtype=np.float32)[::2], np.array([0, 2, 4]), (0, 2.0, 4)])
def test_gravity_of_any_layout_and_signed_dtype_is_taken(model, value):
    model.options.gravity = value
    np.testing.assert_array_equal(model.options.gravity, [0, 2, 4])
    model.options.gravity = [0, 0, -9.81]


@pytest.mark.parametrize("value", [[0, 0, float("nan")], np.array([float("inf"), 0, -9.81], np.float32), [0, 0, 1e39]])
def test_gravity_that_is_not_finite_is_refused(model, value):
    before = model.options.gravity
    with pytest.raises(ValueError, match=r"^Gravity must be finite\.$"):
        model.options.gravity = value
    np.testing.assert_array_equal(model.options.gravity, before)


@pytest.mark.parametrize(
    "name, value, error, text",
    [
        ("timestep", 0, ValueError, "Timestep must be positive."),
        ("timestep", -0.001, ValueError, "Timestep must be positive."),
        ("timestep", float("nan"), ValueError, "Timestep must be positive."),
        ("timestep", float("inf"), ValueError, "Timestep must be finite."),
        ("timestep", 1e300, ValueError, "Timestep must be finite."),
        ("timestep", "fast", TypeError, "argument 'value': "),
        ("max_iterations", 0, ValueError, "Max iterations must be greater than zero."),
        ("max_iterations", -1, OverflowError, "value must be >= 0, got -1"),
        ("max_iterations", 2.5, TypeError, "argument 'value': "),
        ("max_iterations", True, TypeError, "value: expected int, got bool"),
        ("max_iterations", 2**64, OverflowError, "value must be < 2**64"),
        ("solver_tolerance", 0.0, ValueError, "Solver tolerance must be positive."),
        ("solver_tolerance", float("inf"), ValueError, "Solver tolerance must be finite."),
        ("solver_tolerance", 1e39, ValueError, "Solver tolerance must be finite."),
        ("disable_gravity", 1, TypeError, "value: expected bool, got int"),
        ("disable_contacts", None, TypeError, "value: expected bool, got NoneType"),
    ],
)
def test_refused_settings_keep_the_old_value(model, name, value, error, text):
    before = getattr(model.options, name)
    with pytest.raises(error) as caught:
        setattr(model.options, name, value)
    assert str(caught.value).startswith(text)
    assert getattr(model.options, name) == before


def test_accepted_settings(model):
    options = model.options
    options.timestep = 1e-6
    options.max_iterations = 7
    options.solver_tolerance = 1e-8
    options.disable_contacts = True
    assert (options.timestep, options.max_iterations, options.solver_tolerance, options.disable_contacts) == (
        np.float32(1e-6), 7, np.float32(1e-8), True)
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del options.timestep
