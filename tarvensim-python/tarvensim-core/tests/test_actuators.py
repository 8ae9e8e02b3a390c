"""Actuators: descriptions, controls per world and batched, per-world parameter
overrides and the override error classes."""

import math

import numpy as np
import pytest

import tarvensim

# One actuator of each type. The slider carries a free unit mass without gravity,
# so a motor control u moves it by about u * t^2 / 2.
ACTUATED = """
<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body name="arm" pos="0 0 1">
      <joint name="j1" type="hinge" axis="0 1 0"/>
      <geom type="sphere" size="0.1"/>
      <body name="b2"><joint name="j2" type="hinge" axis="1 0 0"/><geom type="sphere" size="0.1"/>
      <body name="b3"><joint name="j3" type="hinge" axis="0 0 1"/><geom type="sphere" size="0.1"/>
      <body name="b4"><joint name="j4" type="hinge" axis="0 1 0"/><geom type="sphere" size="0.1"/>
      </body></body></body>
    </body>
    <body name="slider" pos="3 0 0">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.1" mass="1"/>
    </body>
  </worldbody>
  <actuator>
    <general name="gen" joint="j1" gainprm="3" biastype="affine" biasprm="0.5 -2 -1"/>
    <motor name="mot" joint="j2" ctrlrange="-1 1" ctrllimited="true"/>
    <position name="pos" joint="j3" kp="20" kv="2"/>
    <position name="posr" joint="j4" kp="10" dampratio="0.3"/>
    <velocity name="vel" joint="j1" kv="4" forcerange="-5 5" forcelimited="true"/>
    <adhesion name="adh" body="arm" gain="2"/>
    <motor joint="slide"/>
  </actuator>
</mujoco>
"""


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(ACTUATED)


def test_descriptions(model):
    rows = [(type(a), a.name, a.index, a.typ, a.target_type, a.target_name, a.ctrl_range, a.force_range)
            for a in model.actuators]
    assert rows == [
        (tarvensim.GeneralActuator, "gen", 0, "general", "joint", "j1", None, None),
        (tarvensim.MotorActuator, "mot", 1, "motor", "joint", "j2", [-1.0, 1.0], None),
        (tarvensim.PositionActuator, "pos", 2, "position", "joint", "j3", None, None),
        (tarvensim.PositionActuator, "posr", 3, "position", "joint", "j4", None, None),
        (tarvensim.VelocityActuator, "vel", 4, "velocity", "joint", "j1", None, [-5.0, 5.0]),
        (tarvensim.AdhesionActuator, "adh", 5, "adhesion", "link", "arm", None, None),
        (tarvensim.MotorActuator, None, 6, "motor", "joint", "slide", None, None),
    ]
    assert all(isinstance(a, tarvensim.Actuator) for a in model.actuators)
    assert model.get_actuator("posr").index == 3 and model.get_actuator(4).name == "vel"
    assert model.get_actuator("missing") is None and model.get_actuator(7) is None
    with pytest.raises(TypeError) as caught:
        model.get_actuator(1.0)
    assert str(caught.value) == "arg: expected str or int, got float"
    with pytest.raises(IndexError, match="^arg must be >= 0, got -1$"):
        model.get_actuator(-1)
    with pytest.raises(TypeError, match="No constructor defined"):
        tarvensim.Actuator()


def test_damping_type_of_each_actuator(model):
    DampingType = tarvensim.vsd.DampingType
    kinds = {a.name: a.damping_type for a in model.actuators}
    assert all(type(kind) is DampingType for kind in kinds.values())
    # Only the position servo given a damping ratio reads its damping as a ratio.
    assert kinds == {"gen": DampingType.Kv, "mot": DampingType.Kv, "pos": DampingType.Kv,
                     "posr": DampingType.Dampratio, "vel": DampingType.Kv, "adh": DampingType.Kv, None: 0}
    posr = model.get_actuator("posr")
    assert posr.damping_type == 1 and posr.damping_type is not posr.damping_type


def test_single_world_controls(model):
    data = tarvensim.SceneData(model)
    motor = model.get_actuator("mot")
    ctrl = motor.get_ctrl(data)
    assert ctrl.shape == () and ctrl.dtype == np.float32 and ctrl == 0.0
    motor.set_ctrl(data, 0.5)
    assert motor.get_ctrl(data) == np.float32(0.5)
    assert data.actuator_ctrls[1] == np.float32(0.5)
    with pytest.raises(ValueError, match=r"^ctrl: expected shape \(\), got \(1,\)$"):
        motor.set_ctrl(data, [0.5])


def test_batched_controls(model):
    data = tarvensim.SceneData(model, batch=[4])
    motor = model.get_actuator("mot")
    motor.set_ctrl(data, 0.5)
    np.testing.assert_array_equal(motor.get_ctrl(data), [0.5] * 4)
    motor.set_ctrl(data, [1, 2, 3, 4])
    np.testing.assert_array_equal(motor.get_ctrl(data), [1, 2, 3, 4])
    with pytest.raises(ValueError, match=r"^ctrl: expected shape \(4,\) or \(\), got \(3,\)$"):
        motor.set_ctrl(data, [7, 8, 9])
    with pytest.raises(ValueError, match=r"^ctrl: expected shape \(4,\) or \(\), got \(4, 1\)$"):
        motor.set_ctrl(data, [[1], [2], [3], [4]])
    np.testing.assert_array_equal(motor.get_ctrl(data), [1, 2, 3, 4])

    listed = data[[False, False, True, False]]
    # A selection by positions reads and writes those worlds only, in order.
    both = data[[True, False, True, False]]
    motor.set_ctrl(both, [7, 8])
    np.testing.assert_array_equal(motor.get_ctrl(data), [7, 2, 8, 4])
    np.testing.assert_array_equal(motor.get_ctrl(listed), [8])
    # An index list reads and writes in its own order.
    backwards = data[tarvensim.DisjointIndices([2, 0])]
    np.testing.assert_array_equal(motor.get_ctrl(backwards), [8, 7])
    motor.set_ctrl(backwards, [5, 6])
    np.testing.assert_array_equal(motor.get_ctrl(data), [6, 2, 5, 4])
    # Other actuators' controls are untouched.
    np.testing.assert_array_equal(data.actuator_ctrls[:, [0, 2, 3, 4, 5, 6]], np.zeros((4, 6)))


def test_control_conversion_and_contiguity(model):
    data = tarvensim.SceneData(model, batch=[4])
    motor = model.get_actuator("mot")
    # No step can use a control that is not finite: refused, naming the world's position.
    for bad, text in [(math.inf, "inf"), (-math.inf, "-inf"), (math.nan, "NaN")]:
        with pytest.raises(ValueError, match=rf"^ctrl\[2\] is not finite: {text}$"):
            motor.set_ctrl(data, np.array([0.1, 0.2, bad, 0.3]))
    with pytest.raises(ValueError, match=r"^ctrl is not finite: NaN$"):
        motor.set_ctrl(data, math.nan)
    np.testing.assert_array_equal(motor.get_ctrl(data), [0] * 4)
    # Out of the control range: stored unclamped.
    motor.set_ctrl(data, 5.0)
    np.testing.assert_array_equal(motor.get_ctrl(data), [5.0] * 4)
    # A strided float32 array is read as its values.
    motor.set_ctrl(data, np.arange(10, 18, dtype=np.float32)[::2])
    np.testing.assert_array_equal(motor.get_ctrl(data), [10, 12, 14, 16])
    motor.set_ctrl(data, np.arange(8, dtype=np.float64)[::2])
    np.testing.assert_array_equal(motor.get_ctrl(data), [0, 2, 4, 6])


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda a, d: a.get_ctrl(None), TypeError, "argument 'data': 'NoneType' object cannot be converted to 'SceneData'"),
        (lambda a, d: a.set_ctrl(d, "x"), TypeError, "argument 'ctrl': "),
        (lambda a, d: a.set_ctrl(d, [[1, 2], [3]]), TypeError, "argument 'ctrl': "),
        (lambda a, d: a.get_ctrl(tarvensim.SceneData(tarvensim.load_mjcf_str(ACTUATED))), ValueError,
         "scene data belongs to another SceneModel"),
    ],
)
def test_control_argument_errors(model, call, error, text):
    data = tarvensim.SceneData(model)
    with pytest.raises(error) as caught:
        call(model.get_actuator("mot"), data)
    assert str(caught.value).startswith(text)


def test_motor_control_accelerates_the_slider(model):
    data = tarvensim.SceneData(model, batch=[2])
    slider = model.actuators[6]
    slider.set_ctrl(data, [1.0, -2.0])
    model.step_n(data, 100)
    # Unit mass, force u for one second: x = u * dt^2 * n (n + 1) / 2 with the
    # semi-implicit update, u * 0.505.
    np.testing.assert_allclose(data.dof_pos[:, 4], [0.505, -1.01], rtol=1e-3)


def test_general_overrides(model):
    data = tarvensim.SceneData(model, batch=[3])
    gen = model.get_actuator("gen")
    defaults = {"gain": 3.0, "bias": 0.5, "stiffness": 2.0, "damping": 1.0}
    for name, value in defaults.items():
        got = getattr(gen, f"get_{name}_override")(data)
        assert got.dtype == np.float32 and got.shape == (3,)
        np.testing.assert_array_equal(got, [value] * 3)

    gen.set_stiffness_override(data, [1.0, -2.0, math.nan])
    np.testing.assert_array_equal(gen.get_stiffness_override(data), [1.0, 2.0, 2.0])
    gen.set_gain_override(data, -3.0)
    np.testing.assert_array_equal(gen.get_gain_override(data), [-3.0] * 3)
    gen.set_gain_override(data, math.inf)
    np.testing.assert_array_equal(gen.get_gain_override(data), [-3.0] * 3)
    gen.set_bias_override(data, [-1.0, math.inf, 4.0])
    np.testing.assert_array_equal(gen.get_bias_override(data), [-1.0, 0.5, 4.0])
    gen.set_damping_override(data, -0.0)
    damping = gen.get_damping_override(data)
    assert np.all(damping == 0.0) and np.all(np.signbit(damping))
    gen.set_damping_override(data, -1e-45)
    assert np.all(np.signbit(gen.get_damping_override(data)))
    # A fresh batch still reads the model's values.
    np.testing.assert_array_equal(gen.get_gain_override(tarvensim.SceneData(model, batch=[3])), [3.0] * 3)


def test_overrides_touch_only_their_actuator_and_worlds(model):
    data = tarvensim.SceneData(model, batch=[3])
    position = model.get_actuator("pos")
    velocity = model.get_actuator("vel")
    position.set_kp_override(data[[True, False, True]], [50.0, 60.0])
    np.testing.assert_array_equal(position.get_kp_override(data), [50.0, 20.0, 60.0])
    velocity.set_kv_override(data, 5.0)
    np.testing.assert_array_equal(velocity.get_kv_override(data), [5.0] * 3)
    np.testing.assert_array_equal(model.get_actuator("gen").get_gain_override(data), [3.0] * 3)
    np.testing.assert_array_equal(model.get_actuator("posr").get_kp_override(data), [10.0] * 3)


def test_overrides_change_the_force(model):
    # kp writes gain and stiffness: a position servo at target 0 with kp = 0 exerts no force.
    data = tarvensim.SceneData(model, batch=[2])
    position = model.get_actuator("pos")
    data.set_dof_pos(np.array([0, 0, 0.3, 0, 0], dtype=np.float32), model)
    position.set_kp_override(data[[False, True]], [0.0])
    model.step_n(data, 10)
    moved = data.dof_pos[:, 2]
    assert moved[0] < 0.29 and moved[1] == pytest.approx(0.3, abs=1e-6)


# A unit mass on a rail without gravity, driven by a velocity servo (kv = 4).
SERVO_CART = """
<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body>
      <joint name="rail" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.1" mass="1" contype="0" conaffinity="0"/>
    </body>
  </worldbody>
  <actuator><velocity joint="rail" kv="4"/></actuator>
</mujoco>
"""


def test_kv_override_sets_the_velocity_servo_rate():
    model = tarvensim.load_mjcf_str(SERVO_CART)
    data = tarvensim.SceneData(model, batch=[2])
    servo = model.actuators[0]
    servo.set_kv_override(data[[False, True]], [1.0])
    servo.set_ctrl(data, 1.0)
    n, dt = 50, 0.01
    model.step_n(data, n)
    # m dv/dt = kv (1 - v), its damping integrated implicitly: v_n = 1 - (1 + kv dt)^-n.
    kv = np.array([4.0, 1.0])
    np.testing.assert_allclose(data.dof_vel[:, 0], 1 - (1 + kv * dt) ** -n, rtol=1e-4)


def test_position_damping_kinds(model):
    data = tarvensim.SceneData(model, batch=[2])
    kv, ratio = model.get_actuator("pos"), model.get_actuator("posr")
    assert (kv.kp, kv.kd) == (20.0, 2.0)
    assert (ratio.kp, ratio.kd) == (10.0, None)
    assert kv.get_dampratio_override(data) is None and ratio.get_kd_override(data) is None
    np.testing.assert_array_equal(kv.get_kd_override(data), [2.0, 2.0])
    np.testing.assert_allclose(ratio.get_dampratio_override(data), [0.3, 0.3])
    ratio.set_damping_override(data, 0.7)
    kv.set_damping_override(data, [3.0, -1.0])
    np.testing.assert_allclose(ratio.get_dampratio_override(data), [0.7, 0.7])
    np.testing.assert_array_equal(kv.get_kd_override(data), [3.0, 2.0])


def test_override_values_are_read_through_strides(model):
    data = tarvensim.SceneData(model, batch=[3])
    column = np.array([[1, 10], [2, 20], [3, 30]], dtype=np.float32)[:, 1]
    model.get_actuator("vel").set_kv_override(data, column)
    np.testing.assert_array_equal(model.get_actuator("vel").get_kv_override(data), [10, 20, 30])
    with pytest.raises(ValueError, match=r"^kv: expected shape \(3,\) or \(\), got \(3, 1\)$"):
        model.get_actuator("vel").set_kv_override(data, column.reshape(3, 1))
    with pytest.raises(ValueError, match=r"^kv: expected shape \(\), got \(2,\)$"):
        model.get_actuator("vel").set_kv_override(data[0], [1.0, 2.0])
    with pytest.raises(ValueError, match=r"^kv: expected shape \(3,\) or \(\), got \(2,\)$"):
        model.get_actuator("vel").set_kv_override(data, [1.0, 2.0])
    with pytest.raises(TypeError, match="^argument 'kv': "):
        model.get_actuator("vel").set_kv_override(data, "fast")


def test_override_methods_belong_to_their_classes():
    assert not hasattr(tarvensim.MotorActuator, "set_gain_override")
    assert not hasattr(tarvensim.AdhesionActuator, "set_kp_override")
    assert not hasattr(tarvensim.PositionActuator, "set_kd_override")


def test_override_error_family():
    base = tarvensim.ActuatorOverrideError
    assert issubclass(base, ValueError)
    assert base.__doc__ == "Base class for actuator parameter override errors"
    for name, doc in [
        ("ActuatorOverrideInvalidValueError", "Raised when an actuator override value is outside the valid domain"),
        ("ActuatorOverrideUnsupportedTypeError",
         "Raised when an actuator type does not support the requested override"),
        ("ActuatorOverrideDampingTypeError",
         "Raised when the requested damping override does not match the actuator damping type"),
    ]:
        cls = getattr(tarvensim, name)
        assert cls.__bases__ == (base,) and cls.__doc__ == doc
        assert f"{cls.__module__}.{cls.__qualname__}" == f"tarvensim.{name}"
