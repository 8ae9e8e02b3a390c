"""Array arguments take what numpy.asarray takes: any strides and order, buffers, objects
with __array__ and NumPy scalars, read as the same values as a C-contiguous float32 array."""

import numpy as np
import pytest

import tarvensim
from element_scene import scene  # noqa: F401

WORLDS = 3


class ArrayLike:
    """An object that is no array but gives one."""

    def __init__(self, array):
        self.array = array

    def __array__(self, dtype=None):
        return self.array if dtype is None else self.array.astype(dtype)


def strided(values):
    """`values` as every other column of a wider array."""
    wide = np.zeros((*values.shape[:-1], 2 * values.shape[-1]), values.dtype)
    wide[..., ::2] = values
    return wide[..., ::2]


# Each form of the same values; integer-valued so that every dtype holds them exactly.
LAYOUTS = {
    "fortran": np.asfortranarray,
    "strided": strided,
    "reversed": lambda v: np.ascontiguousarray(v[..., ::-1])[..., ::-1],
    "transposed-twice": lambda v: np.ascontiguousarray(v.T).T,
    "memoryview": memoryview,
    "strided-memoryview": lambda v: memoryview(strided(v)),
    "__array__": ArrayLike,
    "float64": lambda v: v.astype(np.float64),
    "int64-fortran": lambda v: np.asfortranarray(v.astype(np.int64)),
    "int32": lambda v: v.astype(np.int32),
    "big-endian": lambda v: v.astype(">f4"),
    "misaligned": lambda v: np.frombuffer(b"\0" + v.tobytes(), np.float32, offset=1, count=v.size).reshape(v.shape),
    "list": lambda v: v.tolist(),
}


def link(model, name):
    return model.get_body(name).links[0]


# name, setter (model, data, value), shape of the value for WORLDS worlds, what is read back
SETTERS = [
    ("SceneData.set_dof_vel", lambda m, d, v: d.set_dof_vel(v), (WORLDS, 17), lambda m, d: d.dof_vel),
    ("SceneData.actuator_ctrls", lambda m, d, v: setattr(d, "actuator_ctrls", v), (WORLDS, 2),
     lambda m, d: d.actuator_ctrls),
    ("SceneData.set_dof_pos", lambda m, d, v: d.set_dof_pos(v, m), (WORLDS, 20), lambda m, d: d.dof_pos),
    ("Body.set_dof_vel", lambda m, d, v: m.get_body("robot").set_dof_vel(d, v), (WORLDS, 10), lambda m, d: d.dof_vel),
    ("Actuator.set_ctrl", lambda m, d, v: m.actuators[0].set_ctrl(d, v), (WORLDS,), lambda m, d: d.actuator_ctrls),
    ("Link.set_mass_override", lambda m, d, v: link(m, "arm").set_mass_override(d, v), (WORLDS,),
     lambda m, d: link(m, "arm").get_mass_override(d)),
    ("Link.set_center_of_mass_override", lambda m, d, v: link(m, "arm").set_center_of_mass_override(d, v),
     (WORLDS, 3), lambda m, d: link(m, "arm").get_center_of_mass_override(d)),
    ("Link.set_inertia_override", lambda m, d, v: link(m, "arm").set_inertia_override(d, v), (WORLDS, 6),
     lambda m, d: link(m, "arm").get_inertia_override(d)),
    ("FloatingBase.set_translation", lambda m, d, v: m.get_body("stone").floatingbase.set_translation(d, v),
     (WORLDS, 3), lambda m, d: d.dof_pos),
    ("SceneModel.set_gravity_override", lambda m, d, v: m.set_gravity_override(d, v), (WORLDS, 3),
     lambda m, d: m.get_gravity_override(d)),
    ("Link.add_external_force", lambda m, d, v: link(m, "stone").add_external_force(d, v, point=[[0.1, 0, 0]] * WORLDS),
     (WORLDS, 3), lambda m, d: (m.step_n(d, 1), d.dof_vel)[1]),
    ("Link.add_external_torque", lambda m, d, v: link(m, "stone").add_external_torque(d, v), (WORLDS, 3),
     lambda m, d: (m.step_n(d, 1), d.dof_vel)[1]),
    ("LowData.dof_velocities", lambda m, d, v: setattr(d.low, "dof_velocities", v), (WORLDS, 17),
     lambda m, d: d.low.dof_velocities),
]


def given_values(shape):
    """Integer-valued float32 values, different in every place, positive (masses)."""
    return (np.arange(np.prod(shape), dtype=np.float32).reshape(shape) % 7 + 1)


@pytest.mark.parametrize("layout", LAYOUTS, ids=str)
@pytest.mark.parametrize("name, setter, shape, read", SETTERS, ids=[row[0] for row in SETTERS])
def test_every_layout_gives_the_state_of_the_contiguous_float32_array(scene, name, setter, shape, read, layout):
    values = given_values(shape)
    if name == "SceneData.set_dof_pos":
        values[:, 3:7] = values[:, 16:20] = [0, 0, 0, 1]
        values[:, 8:12] = [0, 0, 0, 1]
    expected_data = tarvensim.SceneData(scene, [WORLDS])
    setter(scene, expected_data, values)
    data = tarvensim.SceneData(scene, [WORLDS])
    setter(scene, data, LAYOUTS[layout](values))
    np.testing.assert_array_equal(read(scene, data), read(scene, expected_data))
    np.testing.assert_array_equal(data.dof_pos, expected_data.dof_pos)


def test_a_column_pick_of_the_positions_sets_the_body_as_given(scene):
    body = scene.get_body("robot")
    b = tarvensim.SceneData(scene, [WORLDS])
    b.set_dof_pos(np.tile([0.5, 1, 2, 0, 0, 0, 1, 0.25, 0, 0, 0, 1, 0.7, 0, -2, 1, 0, 0, 0, 1], (WORLDS, 1)), scene)
    picked = b.dof_pos[:, body.get_dof_pos_indices()]
    assert not picked.flags.c_contiguous
    before = b.dof_pos.copy()
    body.set_dof_pos(b, picked)
    np.testing.assert_array_equal(b.dof_pos, before)
    twin = tarvensim.SceneData(scene, [WORLDS])
    twin.set_dof_pos(before, scene)
    body.set_dof_pos(twin, np.ascontiguousarray(picked))
    scene.step_n(b, 3)
    scene.step_n(twin, 3)
    np.testing.assert_array_equal(b.dof_pos, twin.dof_pos)
    np.testing.assert_array_equal(b.dof_vel, twin.dof_vel)


@pytest.mark.parametrize("scalar", [np.float32(0.5), np.float64(0.5), np.int64(2), np.array(0.5)], ids=repr)
def test_numpy_scalars_are_one_value_for_every_world(scene, scalar):
    data = tarvensim.SceneData(scene, [WORLDS])
    scene.actuators[0].set_ctrl(data, scalar)
    np.testing.assert_array_equal(data.actuator_ctrls[:, 0], [float(scalar)] * WORLDS)


@pytest.mark.parametrize("value, error, message", [
    # A scalar has the shape (), not the shape of the rows.
    (np.float32(1), ValueError, "dof_vel: expected shape (3, 17) or (17,), got ()"),
    (memoryview(b"\1" * 17), TypeError, "dof_vel: expected a float32 array, got uint8"),
    (ArrayLike(np.zeros(17, np.float16)), TypeError, "dof_vel: expected a float32 array, got float16"),
    (ArrayLike(np.array(["a"] * 17)), TypeError, "dof_vel: expected a numpy.ndarray of float32, got ArrayLike"),
    (object(), TypeError, "dof_vel: expected a numpy.ndarray of float32, got object"),
    ({1: 2}, TypeError, "dof_vel: expected a numpy.ndarray of float32, got dict"),
    (None, TypeError, "dof_vel: expected a numpy.ndarray of float32, got NoneType"),
    # The first element that is no number is named, at any depth.
    ([[0.0], [None, "6"]] + [0.0] * 15, TypeError, "argument 'dof_vel': must be real number, not NoneType"),
])
def test_what_cannot_be_converted_is_refused_naming_the_argument(scene, value, error, message):
    data = tarvensim.SceneData(scene, [WORLDS])
    before = data.dof_vel.copy()
    with pytest.raises(error) as raised:
        data.set_dof_vel(value)
    assert str(raised.value) == message
    np.testing.assert_array_equal(data.dof_vel, before)

