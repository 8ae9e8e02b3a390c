"""Coulomb friction against its analytic answers: a box sliding to a stop on the
floor, and boxes on slopes that hold or slide, under the default solver and under
Newton, on the dense and the sparse backend.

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


def model_of(slope_degrees, solver="pgs"):
    text = f"""<mujoco><option timestep="{DT}"/><worldbody>
      <geom type="plane" size="20 20 .1" euler="0 {slope_degrees} 0" friction="{MU} 0.005 0.0001"/>
      <body pos="{0.1 * math.sin(math.radians(slope_degrees))} 0 {0.1 * math.cos(math.radians(slope_degrees))}"
            euler="0 {slope_degrees} 0">
        <freejoint/><geom type="box" size=".1 .1 .1" friction="{MU} 0.005 0.0001"/>
      </body></worldbody></mujoco>"""
    world = vsd.from_str(text, "mjcf")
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


def settled_on_the_floor(solver):
    model = model_of(0, solver)
    data = tarvensim.SceneData(model)
    model.step_n(data, 50)  # settled on its four corners
    return model, data


def set_sliding(data, speed):
    vel = np.asarray(data.dof_vel).copy()
    vel[:] = 0
    vel[0] = speed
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
