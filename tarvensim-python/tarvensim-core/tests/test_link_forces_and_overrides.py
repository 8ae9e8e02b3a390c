"""Per-world mass-property overrides of a Link, and the external forces and
torques a program applies to it: checked against the free motion of a block in
zero gravity and the spin of a hinged turntable."""

import math

import numpy as np
import pytest

import tarvensim

# A free block turned 90° about z (its x axis along world y, its y axis along world
# −x), a turntable on a vertical hinge with a knob welded to it at 0.5 m (merged into
# the table's low-level link), a post fixed to the world and a mocap target. Nothing
# touches anything and nothing falls.
SCENE = """
<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body name="block" pos="0 0 1" quat="0.70710678 0 0 0.70710678">
      <freejoint/>
      <geom type="box" size="0.1 0.2 0.3" mass="2"/>
    </body>
    <body name="table" pos="5 0 0">
      <joint name="turn" type="hinge" axis="0 0 1"/>
      <geom type="sphere" size="0.1" mass="1"/>
      <body name="knob" pos="0.5 0 0">
        <geom type="sphere" size="0.1" mass="1"/>
      </body>
    </body>
    <body name="post" pos="0 -5 0">
      <geom type="sphere" size="0.1" mass="1"/>
    </body>
    <body name="target" mocap="true" pos="0 5 0">
      <geom type="sphere" size="0.1" contype="0" conaffinity="0"/>
    </body>
  </worldbody>
</mujoco>
"""
DT = 0.01
MASS = 2.0
# Solid box of half sizes (0.1, 0.2, 0.3): I = m/3·(b² + c²) with half sizes b, c.
BLOCK_INERTIA = [MASS / 3 * (0.2**2 + 0.3**2), MASS / 3 * (0.1**2 + 0.3**2), MASS / 3 * (0.1**2 + 0.2**2)]
# Table and knob: solid spheres of 1 kg and r = 0.1, the knob 0.5 m off the hinge axis.
TABLE_IZ = 2 * 0.4 * 0.1**2 + 0.5**2
S = math.sqrt(0.5)


@pytest.fixture(scope="module")
def scene():
    return tarvensim.load_mjcf_str(SCENE)


@pytest.fixture(scope="module")
def links(scene):
    return {link.name: link for link in scene.links}


def worlds(scene, n=None):
    data = tarvensim.SceneData(scene) if n is None else tarvensim.SceneData(scene, [n])
    scene.forward_kinematic(data)
    return data


def step(scene, data, steps=1):
    scene.step_n(data, steps)
    scene.forward_kinematic(data)


def f32(values):
    return np.array(values, np.float32)


def test_the_block_starts_as_built(links, scene):
    data = worlds(scene)
    np.testing.assert_allclose(links["block"].get_inertia_override(data), BLOCK_INERTIA + [0, 0, 0], rtol=1e-6)
    np.testing.assert_allclose(links["block"].get_rotation_mat(data), [[0, -1, 0], [1, 0, 0], [0, 0, 1]], atol=1e-6)


def test_docstrings_open_with_the_signature():
    for name, signature in [
        ("set_center_of_mass_override", "(data, center_of_mass)"),
        ("set_inertia_override", "(data, inertia)"),
        ("set_principal_inertia_override", "(data, principal_moments, principal_axes)"),
        ("add_external_force", "(data, force, point=None, local=True)"),
        ("add_external_torque", "(data, torque, local=True)"),
    ]:
        assert getattr(tarvensim.Link, name).__doc__.splitlines()[0] == f"{name}($self, {signature[1:]}"


# ---------------------------------------------------------------- overrides


def inertia_after(links, scene, inertia):
    data = worlds(scene)
    links["block"].set_inertia_override(data, inertia)
    return links["block"].get_inertia_override(data)


@pytest.mark.parametrize("inertia, taken", [
    ([1, 1, 1, 0, 0, 0], True),
    ([1, 2, 3, 0, 0, 0], True),
    ([1, 1, 2, 0, 0, 0], True),                # equality of the triangle inequality passes
    ([2, 2, 2, 0.5, -0.25, 0.1], True),
    ([1, 1, 3, 0, 0, 0], False),               # 3 > 1 + 1
    ([1, 1, 0, 0, 0, 0], False),               # a zero eigenvalue
    ([1, 1, 1, 2, 0, 0], False),               # eigenvalues 3, 1, −1
    ([-1, -1, -1, 0, 0, 0], False),
    ([1, 1, math.nan, 0, 0, 0], False),
    ([1, 1, 1, 0, math.inf, 0], False),
    ([1e-39, 1e-39, 1e-39, 0, 0, 0], False),  # subnormal moments
])
def test_inertia_validity(links, scene, inertia, taken):
    got = inertia_after(links, scene, f32(inertia))
    np.testing.assert_allclose(got, inertia if taken else BLOCK_INERTIA + [0, 0, 0], rtol=1e-5, atol=1e-6)


def test_an_inertia_override_changes_the_spin(links, scene):
    # ω = τ/I·t about the block's own x axis (world y) with the overridden Ixx.
    data = worlds(scene, 2)
    links["block"].set_inertia_override(data[1], f32([0.5, 0.4, 0.3, 0, 0, 0]))
    links["block"].add_external_torque(data, f32([[0.2, 0, 0]] * 2))
    step(scene, data)
    np.testing.assert_allclose(links["block"].get_angular_velocity(data)[:, 1],
                               [0.2 / BLOCK_INERTIA[0] * DT, 0.2 / 0.5 * DT], rtol=1e-5)


@pytest.mark.parametrize("axes, expected", [
    ([0, 0, 0, 1], [1, 2, 3, 0, 0, 0]),
    ([0, 0, 0, 5], [1, 2, 3, 0, 0, 0]),        # normalised first
    ([0, 0, S, S], [2, 1, 3, 0, 0, 0]),        # 90° about z swaps the x and y moments
    ([0, 0, -S, -S], [2, 1, 3, 0, 0, 0]),
    ([0, 0, 0, 0], None),
    ([0, 0, 0, math.nan], None),
    ([0, 0, 1e-7, 0], None),                   # squared norm below 1e-12
    ([3e38, 0, 0, 3e38], [1, 3, 2, 0, 0, 0]),  # huge but finite: 90° about x
])
def test_principal_moments_and_axes(links, scene, axes, expected):
    data = worlds(scene)
    links["block"].set_principal_inertia_override(data, f32([1, 2, 3]), f32(axes))
    got = links["block"].get_inertia_override(data)
    np.testing.assert_allclose(got, BLOCK_INERTIA + [0, 0, 0] if expected is None else expected, rtol=1e-5, atol=1e-6)


def test_a_turned_principal_frame_gives_products_of_inertia(links, scene):
    # Moments (1, 3, 3) about axes turned 45° about z: Ixx = Iyy = 2, Ixy = (1 − 3)/2 = −1.
    data = worlds(scene)
    c, s = math.cos(math.pi / 8), math.sin(math.pi / 8)
    links["block"].set_principal_inertia_override(data, [1, 3, 3], [0, 0, s, c])
    np.testing.assert_allclose(links["block"].get_inertia_override(data), [2, 2, 3, -1, 0, 0], atol=1e-6)


def test_principal_rows_skip_exactly_their_invalid_worlds(links, scene):
    block = links["block"]
    original = BLOCK_INERTIA + [0, 0, 0]
    data = worlds(scene, 4)
    block.set_principal_inertia_override(data, f32([1, 2, 3]), f32([[0, 0, 0, 1], [0, 0, 0, 0], [0, 0, S, S],
                                                                    [math.nan, 0, 0, 1]]))
    np.testing.assert_allclose(block.get_inertia_override(data),
                               [[1, 2, 3, 0, 0, 0], original, [2, 1, 3, 0, 0, 0], original], atol=1e-6)

    # Per-world moments (one row breaking the triangle inequality, one NaN) with one quaternion.
    data = worlds(scene, 4)
    block.set_principal_inertia_override(data, f32([[1, 2, 3], [1, 1, 3], [2, 2, 2], [1, math.nan, 1]]),
                                         f32([0, 0, 0, 1]))
    np.testing.assert_allclose(block.get_inertia_override(data),
                               [[1, 2, 3, 0, 0, 0], original, [2, 2, 2, 0, 0, 0], original], atol=1e-6)

    # One invalid quaternion for all worlds: no world changes.
    data = worlds(scene, 4)
    block.set_principal_inertia_override(data, f32([[1, 2, 3]] * 4), f32([0, 0, 0, 0]))
    np.testing.assert_allclose(block.get_inertia_override(data), [original] * 4, rtol=1e-6)


def test_centre_of_mass_rows_with_nan_components_skip_their_world(links, scene):
    block = links["block"]
    data = worlds(scene, 3)
    block.set_center_of_mass_override(data, f32([[0.1, 0, 0], [0, math.nan, 0], [0, 0, 0.2]]))
    np.testing.assert_allclose(block.get_center_of_mass_override(data), [[0.1, 0, 0], [0, 0, 0], [0, 0, 0.2]],
                               atol=1e-6)
    # The mass and the inertia about the (moved) centre are kept.
    np.testing.assert_allclose(block.get_mass_override(data), [MASS] * 3, rtol=1e-6)
    np.testing.assert_allclose(block.get_inertia_override(data), [BLOCK_INERTIA + [0, 0, 0]] * 3, rtol=1e-4,
                               atol=1e-6)
    block.set_center_of_mass_override(data, [math.inf, 0, 0])
    np.testing.assert_allclose(block.get_center_of_mass_override(data)[0], [0.1, 0, 0], atol=1e-6)


def test_mass_override_keeps_the_inertia_about_a_moved_centre(links, scene):
    knob = links["knob"]
    data = worlds(scene)
    before = knob.get_inertia_override(data)
    knob.set_center_of_mass_override(data, [0.1, 0.2, -0.1])
    knob.set_mass_override(data, 3.0)
    assert knob.get_mass_override(data) == pytest.approx(3.0)
    np.testing.assert_allclose(knob.get_center_of_mass_override(data), [0.1, 0.2, -0.1], rtol=1e-6)
    np.testing.assert_allclose(knob.get_inertia_override(data), before, rtol=1e-4, atol=1e-6)
    # The model keeps its own values.
    assert knob.mass == pytest.approx(1.0)
    np.testing.assert_allclose(knob.center_of_mass, [0, 0, 0], atol=1e-7)


def test_merged_link_overrides_move_its_carrier(links, scene):
    # 2 kg more at the knob, 0.5 m off the hinge: I_z grows by 2·0.5²; ω = τ/I_z·t.
    data = worlds(scene, 2)
    links["knob"].set_mass_override(data[1], 3.0)
    links["table"].add_external_torque(data, f32([[0, 0, 1]] * 2))
    step(scene, data)
    np.testing.assert_allclose(links["table"].get_angular_velocity(data)[:, 2],
                               [DT / TABLE_IZ, DT / (TABLE_IZ + 2 * 0.5**2)], rtol=1e-5)


@pytest.mark.parametrize("name", ["post", "target"])
def test_world_fixed_and_mocap_links_ignore_overrides(links, scene, name):
    link = links[name]
    data = worlds(scene)
    mass, centre, inertia = link.get_mass_override(data), link.get_center_of_mass_override(data), \
        link.get_inertia_override(data)
    link.set_mass_override(data, 5.0)
    link.set_center_of_mass_override(data, [0.1, 0, 0])
    link.set_inertia_override(data, [1, 1, 1, 0, 0, 0])
    link.set_principal_inertia_override(data, [1, 2, 3], [0, 0, 0, 1])
    np.testing.assert_array_equal(link.get_mass_override(data), mass)
    np.testing.assert_array_equal(link.get_center_of_mass_override(data), centre)
    np.testing.assert_array_equal(link.get_inertia_override(data), inertia)


# Each setter on a batch of 4 worlds: one item for all, one row per world, and three
# rows (refused before any world changes).
SETTERS = [
    ("mass", "set_mass_override", "get_mass_override", [lambda k: 3.0 + k]),
    ("center_of_mass", "set_center_of_mass_override", "get_center_of_mass_override",
     [lambda k: [0.1 * k, 0, 0.05]]),
    ("inertia", "set_inertia_override", "get_inertia_override", [lambda k: [1, 1 + 0.1 * k, 1.5, 0, 0, 0.1]]),
    ("principal", "set_principal_inertia_override", "get_inertia_override",
     [lambda k: [1, 1 + 0.1 * k, 1.5], lambda k: [0, 0, 0, 1]]),
]


@pytest.mark.parametrize("label, setter, getter, rows", SETTERS)
def test_batch_of_four_takes_one_item_or_one_row_per_world(links, scene, label, setter, getter, rows):
    block = links["block"]
    data = worlds(scene, 4)
    getattr(block, setter)(data, *[f32(row(1)) for row in rows])
    expected_one = np.array(getattr(block, getter)(data)[0])
    for world in range(4):
        np.testing.assert_array_equal(getattr(block, getter)(data)[world], expected_one)

    data = worlds(scene, 4)
    getattr(block, setter)(data, *[f32([row(k) for k in range(4)]) for row in rows])
    per_world = getattr(block, getter)(data)
    reference = worlds(scene, 4)
    for world in range(4):
        getattr(block, setter)(reference[world], *[f32(row(world)) for row in rows])
    np.testing.assert_array_equal(per_world, getattr(block, getter)(reference))
    assert not np.array_equal(per_world[0], per_world[3])

    data = worlds(scene, 4)
    before = getattr(block, getter)(data)
    with pytest.raises(ValueError, match=r"^\w+: expected shape \(4, ?\d?\) or \(\d?,?\), got \(3,"):
        getattr(block, setter)(data, *[f32([row(k) for k in range(3)]) for row in rows])
    np.testing.assert_array_equal(getattr(block, getter)(data), before)


@pytest.mark.parametrize("layout", ["transposed", "reversed", "column of a wider array", "unaligned"])
def test_inertia_rows_are_read_through_their_strides(links, scene, layout):
    rows = f32([[1, 1 + 0.1 * k, 1.5, 0, 0, 0.1 * k] for k in range(4)])
    if layout == "transposed":
        given = np.ascontiguousarray(rows.T).T
    elif layout == "reversed":
        given = np.ascontiguousarray(rows[::-1])[::-1]
    elif layout == "column of a wider array":
        wide = np.zeros((4, 12), np.float32)
        wide[:, ::2] = rows
        given = wide[:, ::2]
    else:
        raw = np.zeros(rows.nbytes + 2, np.uint8)
        given = np.ndarray(rows.shape, np.float32, buffer=raw, offset=2)
        given[...] = rows
        assert not given.flags.aligned
    data = worlds(scene, 4)
    links["block"].set_inertia_override(data, given)
    np.testing.assert_allclose(links["block"].get_inertia_override(data), rows, rtol=1e-5, atol=1e-7)

    moments = np.ascontiguousarray(rows[:, :3].T).T
    links["block"].set_principal_inertia_override(data, moments, f32([[0, 0, 0, 1]] * 4)[:, ::1])
    np.testing.assert_allclose(links["block"].get_inertia_override(data)[:, :3], rows[:, :3], rtol=1e-5)


@pytest.mark.parametrize("call, message, error", [
    (lambda b, d: b.set_inertia_override(d, f32([[1, 1, 1, 0, 0]] * 2)),
     r"^inertia: expected shape \(2, 6\) or \(6,\), got \(2, 5\)$", ValueError),
    (lambda b, d: b.set_inertia_override(d[0], f32([[1, 1, 1, 0, 0, 0]])),
     r"^inertia: expected shape \(6,\), got \(1, 6\)$", ValueError),
    (lambda b, d: b.set_principal_inertia_override(d, [1, 2, 3], f32([[[0, 0, 0, 1]]])),
     r"^principal_axes: expected shape \(2, 4\) or \(4,\), got \(1, 1, 4\)$", ValueError),
    (lambda b, d: b.set_principal_inertia_override(d, [], [0, 0, 0, 1]),
     r"^principal_moments: expected shape \(2, 3\) or \(3,\), got \(0,\)$", ValueError),
    (lambda b, d: b.set_inertia_override(d, "heavy"), "inertia", TypeError),
    (lambda b, d: b.set_principal_inertia_override(d, [1, 2, 3], "turned"), "principal_axes", TypeError),
    (lambda b, d: b.set_principal_inertia_override(None, [1, 2, 3], [0, 0, 0, 1]), "data", TypeError),
])
def test_override_argument_errors_change_nothing(links, scene, call, message, error):
    block = links["block"]
    data = worlds(scene, 2)
    with pytest.raises(error, match=message):
        call(block, data)
    np.testing.assert_allclose(block.get_inertia_override(data), [BLOCK_INERTIA + [0, 0, 0]] * 2, rtol=1e-6)
    np.testing.assert_allclose(block.get_center_of_mass_override(data), np.zeros((2, 3)), atol=1e-7)


def test_overrides_of_another_models_data_are_refused(links, humanoid):
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        links["block"].set_inertia_override(tarvensim.SceneData(humanoid), [1, 1, 1, 0, 0, 0])


def test_reset_removes_the_overrides(links, scene):
    data = worlds(scene, 2)
    links["block"].set_principal_inertia_override(data, [1, 2, 3], [0, 0, 0, 1])
    data.reset(scene)
    np.testing.assert_allclose(links["block"].get_inertia_override(data), [BLOCK_INERTIA + [0, 0, 0]] * 2, rtol=1e-6)


# ---------------------------------------------------------- forces and torques


def test_a_constant_force_gives_uniform_acceleration(links, scene):
    # Re-applied before every step: semi-implicit Euler gives v_n = a·h·n and
    # x_n = x_0 + a·h²·n(n + 1)/2, the discrete x = a·t²/2.
    block = links["block"]
    data = worlds(scene, 2)
    n = 50
    for _ in range(n):
        block.add_external_force(data, f32([[0, 0, 4], [0, 0, -1]]), local=False)
        scene.step(data)
    scene.forward_kinematic(data)
    a = np.array([4.0, -1.0]) / MASS
    np.testing.assert_allclose(block.get_linear_velocity(data)[:, 2], a * DT * n, rtol=1e-5)
    np.testing.assert_allclose(block.get_position(data)[:, 2], 1 + a * DT**2 * n * (n + 1) / 2, rtol=1e-5)
    np.testing.assert_allclose(block.get_position(data)[:, :2], 0, atol=1e-6)
    np.testing.assert_allclose(block.get_angular_velocity(data), 0, atol=1e-6)


@pytest.mark.parametrize("torque, local, axis, moment", [
    ([0.3, 0, 0], True, 1, BLOCK_INERTIA[0]),    # the block's x axis is world y
    ([0, 0.3, 0], True, 0, BLOCK_INERTIA[1]),    # its y axis is world −x
    ([0.3, 0, 0], False, 0, BLOCK_INERTIA[1]),   # world x is its −y axis
    ([0, 0, 0.3], False, 2, BLOCK_INERTIA[2]),
])
def test_a_torque_about_a_principal_axis_gives_uniform_spin(links, scene, torque, local, axis, moment):
    # No gyroscopic coupling about a principal axis: ω = τ/I·t.
    block = links["block"]
    data = worlds(scene)
    n = 30
    for _ in range(n):
        block.add_external_torque(data, f32(torque), local=local)
        scene.step(data)
    scene.forward_kinematic(data)
    omega = block.get_angular_velocity(data)
    world_torque = links["block"].get_rotation_mat(worlds(scene)) @ torque if local else np.array(torque)
    expected = np.zeros(3)
    expected[axis] = world_torque[axis] / moment * DT * n
    np.testing.assert_allclose(omega, expected, rtol=1e-5, atol=1e-6)
    np.testing.assert_allclose(block.get_linear_velocity(data), 0, atol=1e-6)


def test_forces_add_up_within_a_step_and_are_cleared_after_it(links, scene):
    block = links["block"]
    data = worlds(scene, 2)
    block.add_external_force(data, f32([[0, 0, 1], [0, 0, 1]]), local=False)
    block.add_external_force(data[0], f32([0, 0, 1]), local=False)
    block.add_external_torque(data[1], f32([0, 0, 0.5]), local=False)
    block.add_external_torque(data[1], f32([0, 0, 0.5]), local=False)
    step(scene, data)
    v1, w1 = block.get_linear_velocity(data), block.get_angular_velocity(data)
    np.testing.assert_allclose(v1[:, 2], [2 / MASS * DT, 1 / MASS * DT], rtol=1e-5)
    np.testing.assert_allclose(w1[:, 2], [0, 1 / BLOCK_INERTIA[2] * DT], rtol=1e-5, atol=1e-7)
    step(scene, data, 10)
    np.testing.assert_allclose(block.get_linear_velocity(data), v1, rtol=1e-5, atol=1e-7)
    np.testing.assert_allclose(block.get_angular_velocity(data), w1, rtol=1e-5, atol=1e-7)


@pytest.mark.parametrize("local, direction", [(True, [0, 1, 0]), (False, [1, 0, 0])])
def test_local_forces_turn_with_the_link(links, scene, local, direction):
    block = links["block"]
    data = worlds(scene)
    block.add_external_force(data, [2, 0, 0], local=local)
    step(scene, data)
    np.testing.assert_allclose(block.get_linear_velocity(data), np.array(direction) * 2 / MASS * DT, atol=1e-7)


def test_the_point_is_in_link_coordinates_and_adds_r_cross_f(links, scene):
    block = links["block"]
    # A world force up at the block's local point (0, 0.1, 0), which lies at world
    # (−0.1, 0, 0): torque r × f = (0, 0.1·f, 0) about world y, the block's x axis.
    data = worlds(scene)
    block.add_external_force(data, [0, 0, 2], point=[0, 0.1, 0], local=False)
    step(scene, data)
    np.testing.assert_allclose(block.get_linear_velocity(data), [0, 0, 2 / MASS * DT], atol=1e-7)
    np.testing.assert_allclose(block.get_angular_velocity(data), [0, 0.2 / BLOCK_INERTIA[0] * DT, 0], rtol=1e-5,
                               atol=1e-7)
    # A point on the force's line through the origin adds no torque.
    data = worlds(scene)
    block.add_external_force(data, [1, 0, 0], point=[0.3, 0, 0])
    step(scene, data)
    np.testing.assert_allclose(block.get_angular_velocity(data), 0, atol=1e-7)
    np.testing.assert_allclose(block.get_linear_velocity(data), [0, 1 / MASS * DT, 0], atol=1e-7)


@pytest.mark.parametrize("point, spin", [(None, 0.0), ([0, 0, 0], 0.5 * 1 / TABLE_IZ * DT)])
def test_merged_link_without_a_point_pushes_at_its_carriers_origin(links, scene, point, spin):
    # The knob is welded 0.5 m from the hinge: without a point the force acts on the
    # hinge axis (the table's origin), at the knob's origin it turns the table.
    data = worlds(scene)
    links["knob"].add_external_force(data, [0, 1, 0], point=point)
    step(scene, data)
    np.testing.assert_allclose(links["table"].get_angular_velocity(data), [0, 0, spin], rtol=1e-5, atol=1e-9)


@pytest.mark.parametrize("name", ["target", "post"])
def test_mocap_and_world_fixed_links_are_not_moved_by_forces(links, scene, name):
    pushed, untouched = worlds(scene), worlds(scene)
    links[name].add_external_force(pushed, [1, 2, 3], point=[1, 0, 0])
    links[name].add_external_torque(pushed, [1, 2, 3], local=False)
    step(scene, pushed, 3)
    step(scene, untouched, 3)
    np.testing.assert_array_equal(pushed.dof_pos, untouched.dof_pos)
    np.testing.assert_array_equal(pushed.dof_vel, untouched.dof_vel)
    np.testing.assert_array_equal(links[name].get_pose(pushed), links[name].get_pose(untouched))


def test_an_empty_selection_takes_empty_rows_or_one_item(links, scene):
    block = links["block"]
    data = worlds(scene, 2)
    none = data[[False, False]]
    block.add_external_force(none, np.zeros((0, 3), np.float32), point=np.zeros((0, 3), np.float32))
    block.add_external_torque(none, np.zeros((0, 3), np.float32))
    block.set_inertia_override(none, [1, 1, 1, 0, 0, 0])
    block.set_principal_inertia_override(none, np.zeros((0, 3), np.float32), [0, 0, 0, 1])
    block.set_center_of_mass_override(none, [0.1, 0, 0])
    assert block.get_inertia_override(none).shape == (0, 6)
    np.testing.assert_allclose(block.get_inertia_override(data), [BLOCK_INERTIA + [0, 0, 0]] * 2, rtol=1e-6)


def test_force_rows_must_match_the_worlds(links, scene):
    block = links["block"]
    data = worlds(scene, 4)
    cases = [
        ((f32([0, 0, 1]),), {}),                                        # one vector serves one world only
        ((f32([[0, 0, 1]] * 4),), {"point": f32([[0, 0, 0]] * 3)}),
    ]
    for args, kwargs in cases:
        with pytest.raises(ValueError, match=r"^(force|point): expected shape \(4, 3\), got \([34],"):
            block.add_external_force(data, *args, **kwargs)
    with pytest.raises(ValueError, match=r"^torque: expected shape \(4, 3\), got \(3,\)$"):
        block.add_external_torque(data, f32([0, 0, 1]))
    step(scene, data)
    np.testing.assert_array_equal(block.get_linear_velocity(data), np.zeros((4, 3)))
    np.testing.assert_array_equal(block.get_angular_velocity(data), np.zeros((4, 3)))

    # A view of one world takes a single vector; a selection takes its own rows.
    block.add_external_force(data[2], f32([0, 0, 1]), local=False)
    block.add_external_torque(data[[True, False, False, True]], f32([[0, 0, 1], [0, 0, 2]]), local=False)
    step(scene, data)
    np.testing.assert_allclose(block.get_linear_velocity(data)[:, 2], [0, 0, DT / MASS, 0], atol=1e-7)
    np.testing.assert_allclose(block.get_angular_velocity(data)[:, 2],
                               np.array([1, 0, 0, 2]) * DT / BLOCK_INERTIA[2], rtol=1e-5)


@pytest.mark.parametrize("call, message, error", [
    (lambda b, d: b.add_external_force(d, f32([[0, 0, 1]] * 2)[None]),
     r"^force: expected shape \(2, 3\), got \(1, 2, 3\)$", ValueError),
    (lambda b, d: b.add_external_force(d[0], f32([[0, 0, 1]])),
     r"^force: expected shape \(3,\), got \(1, 3\)$", ValueError),
    (lambda b, d: b.add_external_force(d, f32([[0, 0, 1]] * 2), point=f32([1, 0])),
     r"^point: expected shape \(2, 3\), got \(2,\)$", ValueError),
    (lambda b, d: b.add_external_torque(d, f32([[0, 1]] * 2)),
     r"^torque: expected shape \(2, 3\), got \(2, 2\)$", ValueError),
    (lambda b, d: b.add_external_force(d, f32([[0, 0, 1]] * 2), local=1), "local", TypeError),
    (lambda b, d: b.add_external_torque(d, f32([[0, 0, 1]] * 2), local=None), "local", TypeError),
    (lambda b, d: b.add_external_force(d, {"x": 1}), "dict", TypeError),
    (lambda b, d: b.add_external_torque(np.zeros(3), [0, 0, 1]), "data", TypeError),
])
def test_force_argument_errors_change_nothing(links, scene, call, message, error):
    block = links["block"]
    data = worlds(scene, 2)
    with pytest.raises(error, match=message):
        call(block, data)
    step(scene, data)
    np.testing.assert_array_equal(block.get_linear_velocity(data), np.zeros((2, 3)))
    np.testing.assert_array_equal(block.get_angular_velocity(data), np.zeros((2, 3)))


def test_keyword_arguments(links, scene):
    data = worlds(scene)
    links["block"].add_external_force(data=data, force=[0, 0, 1], point=None, local=False)
    links["block"].add_external_torque(data=data, torque=[0, 0, 0], local=True)
    links["block"].set_principal_inertia_override(data=data, principal_moments=[1, 1, 1],
                                                  principal_axes=[0, 0, 0, 1])
    links["block"].set_center_of_mass_override(data=data, center_of_mass=[0, 0, 0])
    links["block"].set_inertia_override(data=data, inertia=[1, 1, 1, 0, 0, 0])
    step(scene, data)
    np.testing.assert_allclose(links["block"].get_linear_velocity(data), [0, 0, DT / MASS], atol=1e-7)
