"""Contact queries on a box resting on a plane, report switches and sensor readout."""

import numpy as np
import pytest

import tarvensim

# A unit-mass box on the floor with a touch site under it, and a ball fixed in the
# air that touches nothing. Geometries: floor 0, box 1, ball 2.
BOX_ON_PLANE = """
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom name="floor" type="plane" size="5 5 0.1"/>
    <body name="box" pos="0 0 0.1">
      <freejoint/>
      <geom name="box" type="box" size="0.1 0.1 0.1" mass="1"/>
      <site name="bottom" pos="0 0 -0.1" size="0.12 0.12 0.02" type="box"/>
    </body>
    <body name="ball" pos="2 0 1">
      <geom name="ball" type="sphere" size="0.1" mass="1"/>
    </body>
  </worldbody>
  <sensor>
    <touch name="touch" site="bottom"/>
    <framepos name="ball_pos" objtype="body" objname="ball"/>
  </sensor>
</mujoco>
"""

PAIRS = np.array([[0, 1], [1, 0], [0, 2], [1, 2]], dtype=np.uint32)


@pytest.fixture
def model():
    return tarvensim.load_mjcf_str(BOX_ON_PLANE)


@pytest.fixture
def settled(model):
    """The model with the contacting-geoms report on, and two worlds after half a second."""
    model.reports.contacting_geoms = True
    data = tarvensim.SceneData(model, batch=[2])
    model.step_n(data, 100)
    return data


def test_contacts_before_any_step(model):
    data = tarvensim.SceneData(model, batch=[2])
    query = model.get_contact_query(data)
    np.testing.assert_array_equal(query.num_contacts, [0, 0])
    assert query.num_contacts.dtype == np.uint32
    np.testing.assert_array_equal(query.is_colliding(PAIRS), np.zeros((2, 4), dtype=bool))
    assert model.get_contact_query(tarvensim.SceneData(model)).num_contacts.shape == ()


def test_box_rests_on_the_plane(model, settled):
    query = model.get_contact_query(settled)
    assert np.all(query.num_contacts > 0)
    colliding = query.is_colliding(PAIRS)
    assert colliding.dtype == np.bool_ and colliding.shape == (2, 4)
    np.testing.assert_array_equal(colliding, [[True, True, False, False]] * 2)
    # One geometry named twice never collides with itself.
    np.testing.assert_array_equal(query.is_colliding(np.array([[1, 1], [0, 0]], dtype=np.uint32)), [[False] * 2] * 2)
    assert query.is_colliding(np.zeros((0, 2), dtype=np.uint32)).shape == (2, 0)
    # Pairs in another layout are read as their values.
    np.testing.assert_array_equal(query.is_colliding(np.ascontiguousarray(PAIRS.T).T), colliding)
    # The same query object reads the worlds afresh after a reset.
    settled.reset(model)
    np.testing.assert_array_equal(query.num_contacts, [0, 0])


def test_contacting_geoms(model, settled):
    one = model.get_contact_query(settled[1])
    floor = model.get_geom("floor")
    for geom, expected in [("floor", [1]), (0, [1]), (floor, [1]), ("box", [0]), (1, [0]), ("ball", [])]:
        got = one.contacting_geoms(geom)
        assert got.dtype == np.uint32
        np.testing.assert_array_equal(got, expected)


def test_contacting_geoms_needs_the_report(model):
    data = tarvensim.SceneData(model)
    model.step_n(data, 100)
    query = model.get_contact_query(data)
    assert query.contacting_geoms("floor").shape == (0,)
    model.reports.contacting_geoms = True
    # The report appears from the next step on.
    assert query.contacting_geoms("floor").shape == (0,)
    model.step(data)
    np.testing.assert_array_equal(query.contacting_geoms("floor"), [1])


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda q: q.is_colliding(np.array([0, 1, 2], dtype=np.uint32)), ValueError,
         "geom_pairs must be a 2D array, got shape [3]"),
        (lambda q: q.is_colliding(np.zeros((3, 3), dtype=np.uint32)), ValueError,
         "The last dimension of geom_pairs must be 2, got [3, 3]"),
        (lambda q: q.is_colliding(np.zeros((3, 2), dtype=np.float32)), TypeError,
         "geom_pairs: expected an (N, 2) array of geom indices (ints), got numpy.ndarray of float32"),
        (lambda q: q.is_colliding("01"), TypeError, "geom_pairs: expected an (N, 2) array of geom indices, got str"),
        (lambda q: q.is_colliding(np.array([[0, 3]], dtype=np.uint32)), ValueError, "geom index out of range: 3"),
        (lambda q: q.is_colliding([[0, -1]]), ValueError, "geom index out of range: -1"),
        (lambda q: q.contacting_geoms("wall"), ValueError, "unknown geom name: wall"),
        (lambda q: q.contacting_geoms(3), ValueError, "geom index out of range: 3"),
        (lambda q: q.contacting_geoms(2**70), ValueError, f"geom index out of range: {2**70}"),
        (lambda q: q.contacting_geoms(-1), TypeError, "geom must be a Geom object, index or name"),
        (lambda q: q.contacting_geoms(1.0), TypeError, "geom must be a Geom object, index or name"),
    ],
)
def test_query_errors(model, call, error, text):
    query = model.get_contact_query(tarvensim.SceneData(model))
    with pytest.raises(error) as caught:
        call(query)
    assert str(caught.value).startswith(text)


def test_query_refuses_batches_and_other_models(model):
    batch = tarvensim.SceneData(model, batch=[1])
    with pytest.raises(IndexError, match="^This API is not supported in batched data$"):
        model.get_contact_query(batch).contacting_geoms(0)
    assert model.get_contact_query(batch[0]).contacting_geoms(0).shape == (0,)
    other = tarvensim.SceneData(tarvensim.load_mjcf_str(BOX_ON_PLANE))
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        model.get_contact_query(other)
    with pytest.raises(TypeError, match="^argument 'data': "):
        model.get_contact_query(None)
    foreign = tarvensim.load_mjcf_str(BOX_ON_PLANE).get_geom("floor")
    with pytest.raises(ValueError, match="^geom belongs to another SceneModel$"):
        model.get_contact_query(tarvensim.SceneData(model)).contacting_geoms(foreign)


def test_report_switches(model):
    first, second = model.reports, model.reports
    assert first is not second
    assert (first.contact_forces, first.contacting_geoms) == (False, False)
    first.contact_forces = True
    second.contacting_geoms = True
    assert (second.contact_forces, first.contacting_geoms) == (True, True)
    first.contacting_geoms = False
    assert second.contacting_geoms is False
    with pytest.raises(TypeError, match="^value: expected bool, got int$"):
        first.contact_forces = 1
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del first.contacting_geoms
    assert first.contact_forces is True


def test_sensor_readout(model, settled):
    touch = model.get_sensor_value("touch", settled)
    assert touch.dtype == np.float32 and touch.shape == (2, 1)
    # The resting box presses on its touch site with its weight.
    np.testing.assert_allclose(touch, [[9.81]] * 2, rtol=1e-3)
    values = model.get_sensor_values(["ball_pos", "touch", "ball_pos"], settled)
    assert values.shape == (2, 7)
    np.testing.assert_allclose(values[:, :3], [[2, 0, 1]] * 2, atol=1e-6)
    np.testing.assert_array_equal(values[:, 3:4], touch)
    np.testing.assert_array_equal(values[:, 4:], values[:, :3])
    assert model.get_sensor_values([], settled).shape == (2, 0)
    np.testing.assert_array_equal(model.get_sensor_values(np.array(["ball_pos", "touch"]), settled), values[:, :4])
    assert model.get_sensor_value("touch", settled[0]).shape == (1,)


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda m, d: m.get_sensor_value("nose", d), KeyError, "\"sensor 'nose' not found\""),
        (lambda m, d: m.get_sensor_values(["touch", "nose", "ear"], d), KeyError, "\"sensor 'nose' not found\""),
        (lambda m, d: m.get_sensor_values("touch", d), TypeError, "names: expected list[str], got str"),
        (lambda m, d: m.get_sensor_values(["touch", 1], d), TypeError, "names[1]: expected str, got int"),
        (lambda m, d: m.get_sensor_values(d, d), TypeError, "names: expected list[str], got SceneData"),
        (lambda m, d: m.get_sensor_value(1, d), TypeError, "id: expected str, got int"),
        (lambda m, d: m.get_sensor_value("touch", None), TypeError, "argument 'data': "),
    ],
)
def test_sensor_errors(model, call, error, text):
    with pytest.raises(error) as caught:
        call(model, tarvensim.SceneData(model))
    assert str(caught.value).startswith(text)


def test_link_net_contact_forces(model):
    data = tarvensim.SceneData(model, batch=[2])
    out = np.full((2, 2, 6), 7.0, dtype=np.float32)
    disabled = "^contact force report is disabled; enable it via `model.reports.contact_forces = True`"
    with pytest.raises(RuntimeError, match=disabled):
        model.get_link_net_contact_forces(data, out=out)
    assert np.all(out == 7.0)
    model.reports.contact_forces = True
    # Switched on but not stepped since: zeros.
    np.testing.assert_array_equal(model.get_link_net_contact_forces(data), np.zeros((2, 2, 6)))
    model.step_n(data, 100)
    # The floor carries the box's weight through its centre: no net moment. The ball touches
    # nothing. A step's forces carry the solver tolerance's noise (a few 1e-4 N); their mean
    # over half a second is the weight (the box's momentum hardly changes).
    window = []
    for _ in range(100):
        model.step(data)
        window.append(model.get_link_net_contact_forces(data))
    forces = window[-1]
    assert forces.shape == (2, 2, 6) and forces.dtype == np.float32
    np.testing.assert_allclose(np.mean(window, axis=0)[:, 0], [[0, 0, 9.81, 0, 0, 0]] * 2, atol=1e-4)
    np.testing.assert_allclose(forces[:, 0], [[0, 0, 9.81, 0, 0, 0]] * 2, atol=1e-3)
    np.testing.assert_array_equal(forces[:, 1], np.zeros((2, 6)))
    reordered = model.get_link_net_contact_forces(data, indices=[1, 0])
    np.testing.assert_array_equal(reordered, forces[:, ::-1])
    assert model.get_link_net_contact_forces(data, out=out) is out
    np.testing.assert_array_equal(out, forces)
    assert model.get_link_net_contact_forces(data[0], indices=[0]).shape == (1, 6)
    with pytest.raises(ValueError, match=r"^link index 2 is out of range \(num_links = 2\)$"):
        model.get_link_net_contact_forces(data, indices=[2])


def test_disabled_contacts_produce_no_reports(model):
    model.reports.contacting_geoms = True
    model.reports.contact_forces = True
    model.options.disable_contacts = True
    data = tarvensim.SceneData(model)
    model.step_n(data, 100)
    assert model.get_contact_query(data).contacting_geoms("floor").shape == (0,)
    np.testing.assert_array_equal(model.get_link_net_contact_forces(data), np.zeros((2, 6)))
    # Nothing holds the box up.
    assert data.dof_pos[2] < 0.0


def test_a_link_asked_for_twice_gets_its_wrench_in_both_rows(model):
    model.reports.contact_forces = True
    data = tarvensim.SceneData(model, batch=[2])
    model.step_n(data, 100)
    once = model.get_link_net_contact_forces(data)
    repeated = model.get_link_net_contact_forces(data, indices=[0, 1, 0, 0])
    np.testing.assert_array_equal(repeated, once[:, [0, 1, 0, 0]])
    assert np.all(repeated[:, 0, 2] > 9.0)  # the box's weight, in every row that names it
