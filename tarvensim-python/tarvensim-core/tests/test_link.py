"""The Link class: its place in the tree, its model inertia, and its pose and
velocity per world on a turntable driven about a vertical hinge."""

import math

import numpy as np
import pytest

import tarvensim

# A turntable turning freely about z (no gravity, no torque, so the angular
# velocity stays put), a tip welded to it at 0.5 m along x, and a hanging arm on
# its own hinge.
TURNTABLE = """
<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body name="base" pos="0 0 1">
      <joint name="turn" type="hinge" axis="0 0 1"/>
      <geom name="disc" type="sphere" size="0.1" mass="2"/>
      <body name="tip" pos="0.5 0 0">
        <geom name="knob" type="sphere" pos="0.1 0 0" size="0.05" mass="1"/>
      </body>
      <body name="arm" pos="0 0 -0.5">
        <joint name="swing" type="hinge" axis="0 1 0"/>
        <geom name="bob" type="sphere" size="0.05" mass="1"/>
      </body>
    </body>
  </worldbody>
</mujoco>
"""
RADIUS = 0.5
GETTERS = [
    ("get_pose", (7,)),
    ("get_position", (3,)),
    ("get_rotation", (4,)),
    ("get_rotation_mat", (3, 3)),
    ("get_linear_velocity", (3,)),
    ("get_angular_velocity", (3,)),
]


@pytest.fixture(scope="module")
def table():
    return tarvensim.load_mjcf_str(TURNTABLE)


def turning(model, angles, rate):
    """Worlds with the table at `angles` (one per world) turning at `rate`, after forward kinematics."""
    data = tarvensim.SceneData(model, [len(angles)])
    data.set_dof_pos(np.array([[a, 0.0] for a in angles], np.float32), model)
    data.set_dof_vel(np.array([[rate, 0.0]] * len(angles), np.float32))
    model.forward_kinematic(data)
    return data


def z_turn(angle):
    c, s = math.cos(angle), math.sin(angle)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def quaternion_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)],
    ])


def test_tree_structure_hands_out_the_models_objects(table):
    base, tip, arm = table.links
    assert [link.name for link in table.links] == ["base", "tip", "arm"]
    assert (base.joint_indices, tip.joint_indices, arm.joint_indices) == ([0], [], [1])
    assert (base.num_joints, tip.num_joints, arm.num_joints) == (1, 0, 1)
    assert base.joints() == [table.joints[0]] and base.joints()[0] is table.joints[0]
    assert arm.get_joint(0) is table.joints[1]
    assert arm.get_joint(1) is None and tip.get_joint(0) is None
    assert base.parent is None and tip.parent is base and arm.parent is base
    assert base.children[0] is tip and base.children[1] is arm and tip.children == []
    assert [g.name for g in base.geoms + tip.geoms + arm.geoms] == ["disc", "knob", "bob"]
    assert tip.geoms[0] is table.geoms[table.get_geom_index("knob")]
    assert base.body is tip.body is arm.body is table.bodies[0]


def test_local_pose_and_model_inertia(table):
    base, tip, arm = table.links
    for link, pose in [(base, [0, 0, 1, 0, 0, 0, 1]), (tip, [RADIUS, 0, 0, 0, 0, 0, 1]), (arm, [0, 0, -0.5, 0, 0, 0, 1])]:
        assert link.local_pose.dtype == np.float32
        np.testing.assert_allclose(link.local_pose, pose, atol=1e-6)
    assert (base.mass, tip.mass, arm.mass) == pytest.approx((2.0, 1.0, 1.0))
    np.testing.assert_allclose(tip.center_of_mass, [0.1, 0, 0], atol=1e-6)
    np.testing.assert_allclose(base.center_of_mass, [0, 0, 0], atol=1e-6)


def test_mass_properties_per_world_start_from_the_model(table):
    # Solid spheres: I = 2/5·m·r² about the centre, whatever the centre's offset in the link.
    data = tarvensim.SceneData(table, [3])
    for link, mass, com, moment in [(table.links[0], 2.0, [0, 0, 0], 0.4 * 2 * 0.1**2),
                                    (table.links[1], 1.0, [0.1, 0, 0], 0.4 * 1 * 0.05**2)]:
        masses, centres, inertias = (link.get_mass_override(data), link.get_center_of_mass_override(data),
                                     link.get_inertia_override(data))
        assert masses.dtype == centres.dtype == inertias.dtype == np.float32
        assert (masses.shape, centres.shape, inertias.shape) == ((3,), (3, 3), (3, 6))
        np.testing.assert_allclose(masses, [mass] * 3, rtol=1e-6)
        np.testing.assert_allclose(centres, [com] * 3, atol=1e-6)
        np.testing.assert_allclose(inertias, [[moment] * 3 + [0, 0, 0]] * 3, rtol=1e-4, atol=1e-9)
        assert link.get_mass_override(data[1]).shape == ()


@pytest.mark.parametrize("bad", [0.0, -1.0, float("nan"), float("inf")])
def test_invalid_mass_is_ignored(table, bad):
    data = tarvensim.SceneData(table, [2])
    base = table.links[0]
    base.set_mass_override(data, bad)
    np.testing.assert_array_equal(base.get_mass_override(data), [2.0, 2.0])


def test_mass_override_keeps_the_centre_and_the_inertia_about_it(table):
    tip = table.links[1]
    data = tarvensim.SceneData(table, [4])
    centres, inertias = tip.get_center_of_mass_override(data), tip.get_inertia_override(data)
    tip.set_mass_override(data, 2.5)
    np.testing.assert_array_equal(tip.get_mass_override(data), [2.5] * 4)
    np.testing.assert_allclose(tip.get_center_of_mass_override(data), centres, atol=1e-6)
    np.testing.assert_allclose(tip.get_inertia_override(data), inertias, rtol=1e-4, atol=1e-7)
    assert tip.mass == pytest.approx(1.0)

    tip.set_mass_override(data[[False, True, False, True]], np.array([3.0, 4.0], np.float32))
    np.testing.assert_array_equal(tip.get_mass_override(data), [2.5, 3.0, 2.5, 4.0])
    untouched = tarvensim.SceneData(table, [1])
    np.testing.assert_array_equal(tip.get_mass_override(untouched), [1.0])


def test_mass_override_row_count_must_match_the_worlds(table):
    data = tarvensim.SceneData(table, [4])
    base = table.links[0]
    with pytest.raises(ValueError, match=r"^mass: expected shape \(4,\) or \(\), got \(2,\)$"):
        base.set_mass_override(data, [3.0, 4.0])
    np.testing.assert_array_equal(base.get_mass_override(data), [2.0] * 4)
    with pytest.raises(ValueError):
        base.set_mass_override(data[0], [3.0])
    with pytest.raises(TypeError, match="mass"):
        base.set_mass_override(data, "heavy")


def check_turntable(table, data, angles, rate):
    """Poses and velocities of the three links against the rigid rotation about z by each angle."""
    base, tip, arm = table.links
    for link, offset in [(base, [0, 0, 0]), (tip, [RADIUS, 0, 0]), (arm, [0, 0, -0.5])]:
        pose, position = link.get_pose(data), link.get_position(data)
        rotation, mats = link.get_rotation(data), link.get_rotation_mat(data)
        linear, angular = link.get_linear_velocity(data), link.get_angular_velocity(data)
        np.testing.assert_array_equal(pose[..., :3], position)
        np.testing.assert_array_equal(pose[..., 3:], rotation)
        for world, angle in enumerate(angles):
            r = z_turn(angle)
            np.testing.assert_allclose(position[world], [0, 0, 1] + r @ offset, atol=2e-6)
            np.testing.assert_allclose(mats[world], r, atol=2e-6)
            np.testing.assert_allclose(quaternion_matrix(rotation[world]), r, atol=2e-6)
            np.testing.assert_allclose(angular[world], [0, 0, rate], atol=2e-6)
            # v = ω × r for a point at r from the axis.
            np.testing.assert_allclose(linear[world], np.cross([0, 0, rate], r @ offset), atol=2e-6)


def test_poses_and_velocities_after_forward_kinematics(table):
    angles = [0.0, math.pi / 2, -2.0]
    check_turntable(table, turning(table, angles, 2.0), angles, 2.0)


def test_quarter_turn_about_z(table):
    data = turning(table, [math.pi / 2], 0.0)[0]
    base = table.links[0]
    s = math.sqrt(0.5)
    np.testing.assert_allclose(base.get_rotation(data), [0, 0, s, s], atol=1e-6)
    np.testing.assert_allclose(base.get_rotation_mat(data), [[0, -1, 0], [1, 0, 0], [0, 0, 1]], atol=1e-6)


def test_free_turning_over_steps(table):
    # No torque acts about the hinge: the table turns at a constant rate, θ(t) = θ0 + ω·t.
    angles, rate = [0.3, -1.0], 2.0
    data = turning(table, angles, rate)
    table.step_n(data, 50)
    table.forward_kinematic(data)
    check_turntable(table, data, [a + rate * 0.5 for a in angles], rate)


@pytest.mark.parametrize("name, row", GETTERS)
def test_shapes_views_and_out(table, name, row):
    data = turning(table, [0.1, 0.2, 0.3, 0.4], 1.0)
    get = getattr(table.links[1], name)
    full = get(data)
    assert full.dtype == np.float32 and full.shape == (4,) + row
    assert get(data[2]).shape == row and np.array_equal(get(data[2]), full[2])
    assert np.array_equal(get(data[[True, False, False, True]]), full[[0, 3]])
    assert get(tarvensim.SceneData(table, [0])).shape == (0,) + row
    out = np.full((4,) + row, np.nan, np.float32)
    assert get(data, out=out) is out and np.array_equal(out, full)


def test_errors(table, humanoid):
    link = table.links[0]
    data = tarvensim.SceneData(table, [2])
    with pytest.raises(TypeError, match="data"):
        link.get_pose(np.zeros(3))
    for get in (link.get_pose, link.get_mass_override):
        with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
            get(tarvensim.SceneData(humanoid))
    with pytest.raises(TypeError, match="data"):
        link.get_inertia_override(None)
    out = np.zeros((3, 7), np.float32)
    with pytest.raises(ValueError, match=r"^output array shape \[3, 7\] does not match expected shape \[2, 7\]$"):
        link.get_pose(data, out=out)
    assert not out.any()
    with pytest.raises(OverflowError, match="^index must be >= 0, got -1$"):
        link.get_joint(-1)
    with pytest.raises(TypeError, match="index"):
        link.get_joint("0")
    with pytest.raises(TypeError, match="No constructor defined for Link"):
        tarvensim.Link()
