"""LowData: raw DoF state of the worlds of a SceneData, and the contacts and
constraint counts of one world."""

import math
import pathlib
import re

import numpy as np
import pytest

import tarvensim
from tarvensim import SceneData

FEATURES = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "low_features.xml"

# A free box above the floor and a hinged arm far from it: 8 positions, 7 velocities.
FREE_AND_HINGE = """
<mujoco>
  <worldbody>
    <body name="box" pos="0 0 2">
      <freejoint/>
      <geom type="box" size="0.1 0.1 0.1" mass="1"/>
    </body>
    <body name="arm" pos="5 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04"/>
    </body>
  </worldbody>
</mujoco>
"""


@pytest.fixture(scope="module")
def free_and_hinge():
    return tarvensim.load_mjcf_str(FREE_AND_HINGE)


@pytest.fixture(scope="module")
def features():
    return tarvensim._load_model_from_mjcf_urdf_file(str(FEATURES))


def test_array_shapes(free_and_hinge):
    one, batch = SceneData(free_and_hinge).low, SceneData(free_and_hinge, batch=[3]).low
    assert one.dof_positions.shape == (8,) and one.dof_velocities.shape == (7,)
    assert batch.dof_positions.shape == (3, 8) and batch.dof_velocities.shape == (3, 7)
    assert one.dof_positions.dtype == np.float32
    # The free body's identity quaternion, scalar last.
    assert one.dof_positions[3:7].tolist() == [0.0, 0.0, 0.0, 1.0]


@pytest.mark.parametrize("value", [
    np.arange(21, dtype=np.float32).reshape(3, 7),
    np.arange(21, dtype=np.float64).reshape(3, 7),
    [list(range(7 * w, 7 * w + 7)) for w in range(3)],
    tuple(tuple(float(v) for v in range(7 * w, 7 * w + 7)) for w in range(3)),
])
def test_velocity_writer_takes_one_row_per_world(free_and_hinge, value):
    data = SceneData(free_and_hinge, batch=[3])
    data.low.dof_velocities = value
    np.testing.assert_array_equal(data.low.dof_velocities, np.arange(21, dtype=np.float32).reshape(3, 7))
    # The high-level view sees the same worlds.
    np.testing.assert_array_equal(data.dof_vel, data.low.dof_velocities)


REFUSED = [
    (list(range(21)), ValueError, r"^dof_velocities: expected shape \(3, 7\), got \(21,\)$"),
    (np.arange(21, dtype=np.float32).reshape(7, 3), ValueError,
     r"^dof_velocities: expected shape \(3, 7\), got \(7, 3\)$"),
    (np.zeros((3, 7, 1), np.float32), ValueError, r"^dof_velocities: expected shape \(3, 7\), got \(3, 7, 1\)$"),
    (list(range(7)), ValueError, r"^dof_velocities: expected shape \(3, 7\), got \(7,\)$"),
    (np.zeros((3, 7), bool), TypeError, "^dof_velocities: expected a float32 array, got bool$"),
    ("1234567", TypeError, "^dof_velocities: expected a numpy.ndarray of float32, got str$"),
]


@pytest.mark.parametrize("value, error, message", REFUSED)
def test_refused_velocity_writes_change_nothing(free_and_hinge, value, error, message):
    data = SceneData(free_and_hinge, batch=[3])
    data.low.dof_velocities = np.ones((3, 7))
    with pytest.raises(error, match=message):
        data.low.dof_velocities = value
    assert data.low.dof_velocities.tolist() == [[1.0] * 7] * 3


@pytest.mark.parametrize("value, error, message", [
    (list(range(24)), ValueError, r"^pos: expected shape \(3, 8\), got \(24,\)$"),
    (np.zeros((8, 3)), ValueError, r"^pos: expected shape \(3, 8\), got \(8, 3\)$"),
])
def test_refused_position_writes_change_nothing(free_and_hinge, value, error, message):
    data = SceneData(free_and_hinge, batch=[3])
    before = data.low.dof_positions
    with pytest.raises(error, match=message):
        data.low.set_dof_positions_unchecked(value)
    np.testing.assert_array_equal(data.low.dof_positions, before)


def test_writes_in_any_layout_are_read_as_their_values(free_and_hinge):
    data = SceneData(free_and_hinge, batch=[3])
    rows = np.arange(21, dtype=np.float32).reshape(3, 7)
    data.low.dof_velocities = np.asfortranarray(rows)
    np.testing.assert_array_equal(data.low.dof_velocities, rows)
    wide = np.zeros((3, 14), np.float32)
    wide[:, ::2] = rows + 1
    data.low.dof_velocities = wide[:, ::2]
    np.testing.assert_array_equal(data.low.dof_velocities, rows + 1)
    positions = data.low.dof_positions + 1
    data.low.set_dof_positions_unchecked(np.asfortranarray(positions))
    np.testing.assert_array_equal(data.low.dof_positions, positions)


def test_flat_ints_are_taken_as_floats(free_and_hinge):
    data = SceneData(free_and_hinge)
    data.low.dof_velocities = [1, 2, 3, 4, 5, 6, 7]
    assert data.low.dof_velocities.tolist() == [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0]


def test_writers_take_the_empty_rows_of_a_model_without_dofs():
    model = tarvensim.load_mjcf_str('<mujoco><worldbody><geom type="plane" size="1 1 1"/></worldbody></mujoco>')
    data = SceneData(model)
    data.low.dof_velocities = []
    data.low.set_dof_positions_unchecked([])
    with pytest.raises(ValueError, match=r"^dof_velocities: expected shape \(0,\), got \(1,\)$"):
        data.low.dof_velocities = [1.0]
    model.step(data)


def test_velocities_cannot_be_deleted(free_and_hinge):
    data = SceneData(free_and_hinge)
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del data.low.dof_velocities


def test_unchecked_positions_are_kept_as_given(free_and_hinge):
    model = free_and_hinge
    data = SceneData(model)
    model.forward_kinematic(data)
    box = model.get_link_index("box")
    before = model.get_link_poses(data, [box]).copy()
    # A quaternion of norm 2 and a translation of the box.
    pos = [1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 2.0, 0.5]
    data.low.set_dof_positions_unchecked(pos)
    assert data.low.dof_positions.tolist() == pos
    # No kinematics ran: the link pose is the old one until forward kinematics.
    np.testing.assert_array_equal(model.get_link_poses(data, [box]), before)
    model.forward_kinematic(data)
    assert model.get_link_poses(data, [box])[0, :3].tolist() == [1.0, 2.0, 3.0]


def test_batch_rows_equal_world_rows(free_and_hinge):
    data = SceneData(free_and_hinge, batch=[3])
    rows = np.arange(24, dtype=np.float32).reshape(3, 8)
    data.low.set_dof_positions_unchecked(rows)
    for world in range(3):
        np.testing.assert_array_equal(data[world].low.dof_positions[world], rows[world])
        np.testing.assert_array_equal(data.get(world).dof_pos, rows[world])


def test_arrays_are_snapshots(free_and_hinge):
    data = SceneData(free_and_hinge)
    velocities = data.low.dof_velocities
    velocities[:] = 5.0
    assert data.low.dof_velocities.tolist() == [0.0] * 7


def test_contacts_of_the_box_on_the_plane(features):
    data = SceneData(features)
    assert data.low.get_contacts() == []
    # The box starts exactly on the plane, at depth 0: it touches from the second step.
    features.step_n(data, 2)
    contacts = data.low.get_contacts()
    assert contacts
    plane, box = 0, features.low.get_collider_indices("box")[0]
    for contact in contacts:
        assert {contact.collider_index_a, contact.collider_index_b} == {plane, box}
        assert contact.normal == pytest.approx([0.0, 0.0, 1.0], abs=1e-5)
        assert abs(contact.depth) < 1e-3
    text = repr(contacts[0])
    assert text.startswith(f"LowContact(collider_index_a={contacts[0].collider_index_a}, collider_index_b=")
    assert ", normal=[" in text and text.endswith(")")


def test_low_contact_repr_forms(features):
    data = SceneData(features)
    features.step_n(data, 2)
    contact = data.low.get_contacts()[0]
    # The normal's floats always show a decimal point or an exponent; the depth is a plain number.
    match = re.fullmatch(r"LowContact\(collider_index_a=(\d+), collider_index_b=(\d+), "
                         r"normal=\[([^\]]*)\], depth=(-?[0-9.]+)\)", repr(contact))
    assert match, repr(contact)
    assert (int(match[1]), int(match[2])) == (contact.collider_index_a, contact.collider_index_b)
    parts = match[3].split(", ")
    assert len(parts) == 3 and all("." in p or "e" in p for p in parts)
    # Shortest digits of the single-precision values.
    assert [np.float32(p) for p in parts] == [np.float32(v) for v in contact.normal]
    assert np.float32(match[4]) == np.float32(contact.depth)


def test_debug_constraints_follow_the_report_switch(features):
    data = SceneData(features)
    features.step(data)
    quiet = data.low.get_debug_constraints()
    assert (quiet.num_equations, quiet.num_unilaterals) == (0, 0)
    assert quiet.num_active_contacts == len(data.low.get_contacts())
    try:
        features.low.constraints_report = True
        features.step(data)
        loud = data.low.get_debug_constraints()
        assert loud.num_equations > 0 and loud.num_unilaterals > 0
    finally:
        features.low.constraints_report = False


@pytest.mark.parametrize("method", ["get_contacts", "get_debug_constraints"])
def test_single_world_only(features, method):
    with pytest.raises(IndexError, match="^This API is not supported in batched data$"):
        getattr(SceneData(features, batch=[2]).low, method)()


def test_member_docstrings():
    from tarvensim.low import LowData

    assert LowData.__doc__.startswith("Low-level simulation data object.\n\n")
    assert LowData.dof_positions.__doc__.startswith(
        "ndarray[float]: The DoF positions.\n\nGet the DoF positions with low-level data.")
    for name in ["set_dof_positions_unchecked", "get_contacts", "get_debug_constraints"]:
        assert getattr(LowData, name).__doc__.splitlines()[0] == f"{name}($self{', pos' if 'positions' in name else ''})"


def test_one_row_is_not_given_to_several_worlds(free_and_hinge):
    data = SceneData(free_and_hinge, batch=[3])
    values = np.arange(24, dtype=np.float32).reshape(3, 8)
    data.low.set_dof_positions_unchecked(values)
    with pytest.raises(ValueError, match=r"^pos: expected shape \(3, 8\), got \(8,\)$"):
        data.low.set_dof_positions_unchecked(values[0])
    np.testing.assert_array_equal(data.low.dof_positions, values)


@pytest.mark.parametrize("offset, values, text", [
    (3, [0, 0, 0, 0], "unnamed joint of body 'box' of world 1 has a zero quaternion [0.0, 0.0, 0.0, 0.0], "
                      "which cannot be normalised"),
    (3, [0, math.nan, 0, 1], "unnamed joint of body 'box' of world 1 has a value that is not finite: "
                             "[0.0, NaN, 0.0, 1.0]"),
    (0, [math.inf, 0, 2], "unnamed joint of body 'box' of world 1 has a value that is not finite: [inf, 0.0, 2.0]"),
    (7, [-math.inf], "joint 'hinge' of world 1 has a value that is not finite: [-inf]"),
])
def test_unchecked_positions_refuse_what_no_step_can_use(free_and_hinge, offset, values, text):
    data = SceneData(free_and_hinge, batch=[3])
    before = data.low.dof_positions
    rows = before.copy()
    rows[1, offset:offset + len(values)] = values
    with pytest.raises(ValueError) as caught:
        data.low.set_dof_positions_unchecked(rows)
    assert str(caught.value) == "pos: " + text
    np.testing.assert_array_equal(data.low.dof_positions, before)
    free_and_hinge.step(data)


def test_unchecked_positions_of_one_world_name_no_world(free_and_hinge):
    data = SceneData(free_and_hinge)
    with pytest.raises(ValueError, match=r"^pos: unnamed joint of body 'box' has a zero quaternion "):
        data.low.set_dof_positions_unchecked([0, 0, 2, 0, 0, 0, 0, 0])


def test_the_checked_setter_refuses_what_the_unchecked_one_keeps(free_and_hinge):
    row = [0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0]
    data = SceneData(free_and_hinge)
    with pytest.raises(ValueError, match="should be a normalized quaternion"):
        data.set_dof_pos(row, free_and_hinge)
    data.low.set_dof_positions_unchecked(row)
    assert data.low.dof_positions.tolist() == row


def test_velocities_of_a_view_reach_the_whole_data(free_and_hinge):
    # The LowData of a view is that of the outermost data: its rows cover every world.
    data = SceneData(free_and_hinge, batch=[2])
    view = data[1]
    assert view.low.dof_velocities.shape == (2, 7)
    view.low.dof_velocities = np.ones((2, 7))
    assert data.dof_vel.tolist() == [[1.0] * 7] * 2
