"""Coulomb friction against its analytic answers: a box sliding to a stop on the
floor, and boxes on slopes that hold or slide, under the default solver and under
Newton, on the dense and the sparse backend; a box sliding and a ball rolling under
each friction pyramid (models 2 to 5).

A sliding box keeps to the floor: a friction model that couples the normal and
friction rows in one convex cost lifts a sliding contact at μ times its slip
speed, which the one-step case catches."""

import math

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

GRAVITY = 9.81
MU = 0.5
DT = 0.002


def model_of(slope_degrees, solver="pgs", friction_model=2, body='type="box" size=".1 .1 .1"'):
    """A body whose lowest face lies 0.1 below its centre, standing on a plane tilted about y."""
    text = f"""<mujoco><option timestep="{DT}"/><worldbody>
      <geom type="plane" size="20 20 .1" euler="0 {slope_degrees} 0" friction="{MU} 0.005 0.0001"/>
      <body pos="{0.1 * math.sin(math.radians(slope_degrees))} 0 {0.1 * math.cos(math.radians(slope_degrees))}"
            euler="0 {slope_degrees} 0">
        <freejoint/><geom {body} friction="{MU} 0.005 0.0001"/>
      </body></worldbody></mujoco>"""
    world = vsd.from_str(text, "mjcf")
    world.simulate_option.friction_model = friction_model
    if solver == "newton":
        world.simulate_option.solver_type = vsd.SolverType.Newton
    return vsd.build(world)


def downhill(slope_degrees):
    """The plane's own x axis: down the slope for a positive angle."""
    t = math.radians(slope_degrees)
    return np.array([math.cos(t), 0.0, -math.sin(t)])


def box_velocity(model, data):
    return np.asarray(model.get_link_linear_velocities(data))[-1]


@pytest.fixture(params=["dense", "sparse"])
def backend(request, monkeypatch):
    monkeypatch.setenv("TARVENSIM_SOLVER_BACKEND", request.param)
    return request.param


SOLVERS = ["pgs", "newton"]


def settled_on_the_floor(solver, friction_model=2):
    model = model_of(0, solver, friction_model)
    data = tarvensim.SceneData(model)
    model.step_n(data, 50)  # settled on its four corners
    return model, data


def set_sliding(data, speed, heading_degrees=0.0):
    vel = np.asarray(data.dof_vel).copy()
    vel[:] = 0
    vel[0] = speed * math.cos(math.radians(heading_degrees))
    vel[1] = speed * math.sin(math.radians(heading_degrees))
    data.set_dof_vel(vel.astype(np.float32))


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("speed", [0.5, 2.0])
def test_one_step_of_sliding_loses_mu_g_h_and_lifts_nothing(backend, solver, speed):
    model, data = settled_on_the_floor(solver)
    set_sliding(data, speed)
    model.step(data)
    v = np.asarray(data.dof_vel)
    assert v[0] == pytest.approx(speed - MU * GRAVITY * DT, abs=1e-4)
    assert abs(v[2]) < 1e-3


@pytest.mark.parametrize("solver", SOLVERS)
def test_a_sliding_box_slows_at_mu_g_and_stops(backend, solver):
    model, data = settled_on_the_floor(solver)
    v0 = 2.0
    set_sliding(data, v0)
    for t in (0.1, 0.2, 0.3):
        model.step_n(data, round(0.1 / DT))
        v = box_velocity(model, data)
        assert v[0] == pytest.approx(v0 - MU * GRAVITY * t, rel=0.02), f"t {t}: {v}"
        assert abs(v[1]) < 1e-3 and abs(v[2]) < 1e-2
    # v0/(μ·g) = 0.41 s to a stop, then at rest.
    model.step_n(data, round(0.3 / DT))
    assert np.linalg.norm(box_velocity(model, data)) < 1e-3


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("slope", [10, 20, 25])
def test_a_box_rests_on_a_slope_below_its_friction_angle(backend, solver, slope):
    assert math.tan(math.radians(slope)) < MU
    model = model_of(slope, solver)
    data = tarvensim.SceneData(model)
    model.step_n(data, 100)
    model.step_n(data, 500)  # one second
    assert np.linalg.norm(box_velocity(model, data)) < 1e-3


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("slope", [0, 8.5, 20])
@pytest.mark.parametrize("body", ['type="box" size=".1 .1 .1"', 'type="cylinder" size=".08 .1"'],
                         ids=["box", "cylinder"])
def test_a_flat_bottomed_body_comes_to_rest_on_a_slope(solver, slope, body):
    # An upright cylinder stood on one rim point and rocked from rim to rim, never at
    # rest on 8.5° (0.035 m/s, 0.71 rad/s); MuJoCo's creeps at 1e-3 m/s.
    model = model_of(slope, solver, body=body)
    data = tarvensim.SceneData(model)
    model.step_n(data, round(5.0 / DT))
    speeds, spins = [], []
    for _ in range(round(5.0 / DT / 10)):
        model.step_n(data, 10)
        speeds.append(np.linalg.norm(box_velocity(model, data)))
        spins.append(np.linalg.norm(np.asarray(model.get_link_angular_velocities(data))[-1]))
    height = np.asarray(model.get_link_poses(data))[-1][:3] @ np.cross(downhill(slope), [0, 1, 0])
    print(f"{body} on {slope}°: speed ≤ {max(speeds):.2e} m/s, spin ≤ {max(spins):.2e} rad/s,"
          f" centre {height:.5f} m above the plane")
    assert max(speeds) < 2e-3 and max(spins) < 2e-2
    assert height == pytest.approx(0.1, abs=1e-3)


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("slope", [30, 40])
def test_a_box_slides_down_a_steep_slope_at_g_sin_minus_mu_cos(backend, solver, slope):
    t = math.radians(slope)
    assert math.tan(t) > MU
    model = model_of(slope, solver)
    data = tarvensim.SceneData(model)
    model.step_n(data, 50)
    v1 = box_velocity(model, data) @ downhill(slope)
    model.step_n(data, 250)  # half a second
    v2 = box_velocity(model, data) @ downhill(slope)
    expected = GRAVITY * (math.sin(t) - MU * math.cos(t))
    assert (v2 - v1) / 0.5 == pytest.approx(expected, rel=0.02)


# Friction model n > 1 bounds each of its n rows, π/n apart in the floor's plane (the
# first along y), by μN·tan(π/2n): together they bound the friction to the regular
# 2n-gon circumscribed about the Coulomb circle |f| ≤ μN (for n = 2 the square
# |f_x|, |f_y| ≤ μN). A sliding box decelerates at μg when its velocity points at a
# face of the polygon, at μg·sec(π/2n) towards a corner, and keeps its heading where
# the polygon is symmetric about it. Without the share the rows of model n summed to
# up to n·μg, enough to trip this cube over its leading edge (above 1·g).
# (model, heading in degrees, deceleration / μg, heading kept)
SLIDING_PYRAMIDS = [
    (2, 0.0, 1.0, True),
    (2, 22.5, math.sqrt(2.0), False),
    (2, 45.0, math.sqrt(2.0), True),
    (3, 0.0, 1.0, True),
    (3, 22.5, 1.0 / math.cos(math.pi / 6), False),
    (3, 45.0, 1.0 / math.cos(math.pi / 6), False),
    (4, 0.0, 1.0, True),
    (4, 22.5, 1.0 / math.cos(math.pi / 8), True),
    (4, 45.0, 1.0, True),
    (5, 0.0, 1.0, True),
    (5, 22.5, 1.0 / math.cos(math.pi / 10), False),
    (5, 45.0, 1.0 / math.cos(math.pi / 10), False),
]


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("friction_model,heading,deceleration,kept", SLIDING_PYRAMIDS)
def test_a_box_sliding_under_each_pyramid_decelerates_within_its_bound(backend, solver, friction_model, heading,
                                                                        deceleration, kept):
    model, data = settled_on_the_floor(solver, friction_model)
    v0 = 3.0
    set_sliding(data, v0, heading)
    start = np.asarray(data.dof_vel)[:3].copy()
    window = 0.1
    model.step_n(data, round(window / DT))
    v = np.asarray(data.dof_vel)[:3]
    measured = np.linalg.norm((v - start)[:2]) / window / (MU * GRAVITY)
    turned = math.degrees(math.atan2(v[1], v[0])) - heading
    print(f"model {friction_model} at {heading}°: {measured:.4f} μg, heading turned {turned:+.2f}°")
    assert 0.7 <= measured <= 1.42
    assert measured == pytest.approx(deceleration, rel=0.01)
    assert abs(v[2]) < 1e-2 and np.linalg.norm(np.asarray(data.dof_vel)[3:]) < 0.05  # slides flat
    if kept:
        assert abs(turned) < 0.05


# The rolling rows of a pyramid take the same share: a ball rolling without slip
# at speed v turns at ω = n × v / r and rolling friction μ_r·N, bounded by the same
# polygon about ω's direction (heading + 90°), slows it at 5/7·g·μ_r/r times the
# polygon's factor: 1 where ω points at a face, sec(π/2n) elsewhere.
# (model, heading in degrees, deceleration / (5/7·g·μ_r/r))
ROLLING_PYRAMIDS = [
    (2, 0.0, 1.0),
    (2, 45.0, math.sqrt(2.0)),
    (3, 0.0, 1.0 / math.cos(math.pi / 6)),
    (3, 45.0, 1.0 / math.cos(math.pi / 6)),
    (4, 0.0, 1.0),
    (4, 45.0, 1.0),
    (5, 0.0, 1.0 / math.cos(math.pi / 10)),
    (5, 45.0, 1.0 / math.cos(math.pi / 10)),
]


@pytest.mark.parametrize("solver", SOLVERS)
@pytest.mark.parametrize("friction_model,heading,deceleration", ROLLING_PYRAMIDS)
def test_a_ball_rolling_under_each_pyramid_slows_within_its_bound(solver, friction_model, heading, deceleration):
    radius, rolling = 0.1, 0.02
    text = f"""<mujoco><option timestep="{DT}"/><worldbody>
      <geom type="plane" size="20 20 .1" condim="6" friction="1 0.005 {rolling}"/>
      <body pos="0 0 {radius}"><freejoint/>
        <geom type="sphere" size="{radius}" condim="6" friction="1 0.005 {rolling}"/></body>
      </worldbody></mujoco>"""
    world = vsd.from_str(text, "mjcf")
    world.simulate_option.friction_model = friction_model
    if solver == "newton":
        world.simulate_option.solver_type = vsd.SolverType.Newton
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    model.step_n(data, 50)
    t = math.radians(heading)
    vel = np.zeros(6, np.float32)
    vel[:2] = math.cos(t), math.sin(t)
    vel[3:5] = -vel[1] / radius, vel[0] / radius
    data.set_dof_vel(vel)
    window = 0.1
    model.step_n(data, round(window / DT))
    v = np.asarray(data.dof_vel)
    measured = np.linalg.norm((v - vel)[:2]) / window / (5.0 / 7.0 * GRAVITY * rolling / radius)
    print(f"model {friction_model} at {heading}°: {measured:.4f} of 5/7·g·μ_r/r")
    assert measured == pytest.approx(deceleration, rel=0.01)
