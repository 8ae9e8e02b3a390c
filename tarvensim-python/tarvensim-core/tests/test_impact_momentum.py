"""A body–body impact in zero gravity keeps the momenta: a 1 kg sphere (radius 0.1) at 2 m/s
strikes a spinning 3 kg sphere (radius 0.2) or box off-centre, μ 0.5 between them. Momentum
about the origin, L = Σ m·x × v + R·I·Rᵀ·ω over both bodies, is kept through the impact and
the second after it. A sliding row applied to the two bodies at their own surface points, a
penetration depth apart, left them the moment depth·(n × t) per unit of its impulse: L changed
by 1e-2 of itself. Where both bodies move, a sliding row now acts at one point on both, and
keeps every coefficient that is not zero to its rounding: a floor of 1e-4 took a turning
DOF's small coefficient (a lever arm along the friction direction's small part) on one body
and its moment with it, 8.5e-5 for the frictional sphere at 1 ms. Newton's free velocity went
through M₀·w and back, which rounded w at every DOF whose mass is not a power of two, at every
contact step: 4.6e-6 of the sphere's 1.03e-5 at 1 ms. What remains is the rounding of the
single-precision state, told apart by splitting each step's change of L into x × Δv +
Δ(R·I·Rᵀ·ω), what the impulses give, and Δx × v, what the position update gives. In exact
arithmetic Δx = dt·v and Δx × v = 0: that part is Σ m·δ × v over the steps, δ the rounding of
each stored coordinate, x_new − (x_old + dt·v) taken in double. For the box at 1 ms it alone
reaches 1.07e-5 under PGS and 1.82e-5 under Newton, inside its worst case Σ m·|½ ulp(x)|·|v|
(4.4e-4) and 5–12 times a random walk's 1σ (2.4e-6): a body flying free adds the same float
increment every step, so its roundings repeat rather than average out. The spin adds a part
of its own: a free joint's angular velocity is kept in the body's frame, and the float
quaternion's rounding turns R, and with it R·I·ω, by some 1e-8 rad/s each step in free
flight. So each case is asserted at 1e-5 with the positions' rounding taken out, and the total
at 1e-5 but where that rounding alone passes it."""

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

A_MASS, B_MASS = 1.0, 3.0
A_INERTIA = np.diag([0.004] * 3)  # 2/5·m·r²
B_INERTIA = {"sphere": np.diag([0.048] * 3), "box": np.diag([0.0325, 0.05, 0.0625])}  # m/12·(b² + c²), ...
B_SHAPE = {"sphere": 'type="sphere" size="0.2"', "box": 'type="box" size="0.2 0.15 0.1"'}
# The box spins about its own z, kept in the plane of the impact, so that it turns about a
# principal axis throughout: a free box tumbling off one drifts by 1e-3 a second at 1 ms from
# the explicit step of its gyroscopic term, contacts or not.
B_SPIN = {"sphere": [3.0, -2.0, 5.0], "box": [0.0, 0.0, 5.0]}


def impact(target: str, solver: str, dt: float, mu: float):
    diagonal = " ".join(str(B_INERTIA[target][k, k]) for k in range(3))
    text = f"""<mujoco><option timestep="{dt}" gravity="0 0 0"/><worldbody>
      <body pos="-0.6 0.12 0"><freejoint/><inertial pos="0 0 0" mass="{A_MASS}" diaginertia="0.004 0.004 0.004"/>
        <geom type="sphere" size="0.1" friction="{mu} 0 0"/></body>
      <body pos="0 0 0"><freejoint/><inertial pos="0 0 0" mass="{B_MASS}" diaginertia="{diagonal}"/>
        <geom {B_SHAPE[target]} friction="{mu} 0 0"/></body>
    </worldbody></mujoco>"""
    world = vsd.from_str(text, "mjcf")
    world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
    return vsd.build(world)


def launched(target: str, solver: str, dt: float, mu: float):
    """The model and its data with A moving at 2 m/s towards B, B spinning."""
    model = impact(target, solver, dt, mu)
    data = tarvensim.SceneData(model)
    velocity = np.zeros(model.num_dof_vel, dtype=np.float32)
    velocity[0] = 2.0
    velocity[9:12] = B_SPIN[target]
    data.set_dof_vel(velocity)
    model.forward_kinematic(data)
    return model, data


def state(model, data, target):
    """Positions, velocities and spin momenta R·I·Rᵀ·ω of the two bodies."""
    x = np.asarray(model.get_link_poses(data), dtype=np.float64)[..., :3].reshape(-1, 3)[-2:]
    rotations = np.asarray(model.get_link_rotation_mats(data), dtype=np.float64).reshape(-1, 3, 3)[-2:]
    v = np.asarray(model.get_link_linear_velocities(data), dtype=np.float64).reshape(-1, 3)[-2:]
    w = np.asarray(model.get_link_angular_velocities(data), dtype=np.float64).reshape(-1, 3)[-2:]
    spins = [r @ i @ r.T @ wi for r, i, wi in zip(rotations, (A_INERTIA, B_INERTIA[target]), w)]
    return x, v, np.array(spins)


MASSES = np.array([A_MASS, B_MASS])[:, None]


def momenta(model, data, target):
    """(L, p) of the two bodies."""
    x, v, spins = state(model, data, target)
    return (MASSES * np.cross(x, v)).sum(0) + spins.sum(0), (MASSES * v).sum(0)


# |ΔL|/|L0| is 1e-5 or less but where the positions' rounding alone passes it (printed:
# 2.05e-5, of which that rounding 1.82e-5).
TOTAL_BOUNDS = {("box", "Newton", 0.001): 2.5e-5}


def rounding_of_positions(model, data, target, x0, dt):
    """Σ m·δ × v of the step just taken, δ = x − (x0 + dt·v) the rounding of the stored
    positions (the position update is x += dt·v with the new velocity)."""
    x, v, _ = state(model, data, target)
    return (MASSES * np.cross(x - (x0 + dt * v), v)).sum(0), x


@pytest.mark.parametrize("dt", [0.001, 0.005, 0.01])
@pytest.mark.parametrize("solver", ["PGS", "Newton"])
@pytest.mark.parametrize("target", ["sphere", "box"])
def test_a_frictional_off_centre_impact_keeps_the_momenta(target, solver, dt):
    model, data = launched(target, solver, dt, 0.5)
    l0, p0 = momenta(model, data, target)
    x0 = state(model, data, target)[0]
    rounding = np.zeros(3)
    worst_l = worst_p = worst_unrounded = 0.0
    touched = False
    for _ in range(round(1.0 / dt)):
        model.step(data)
        touched = touched or bool(data.low.get_contacts())
        step_rounding, x0 = rounding_of_positions(model, data, target, x0, dt)
        rounding += step_rounding
        angular, linear = momenta(model, data, target)
        worst_l = max(worst_l, np.linalg.norm(angular - l0) / np.linalg.norm(l0))
        worst_unrounded = max(worst_unrounded, np.linalg.norm(angular - rounding - l0) / np.linalg.norm(l0))
        worst_p = max(worst_p, np.linalg.norm(linear - p0) / np.linalg.norm(p0))
    print(f"{target} under {solver} at dt {dt}: |ΔL|/|L0| {worst_l:.3g} ({worst_unrounded:.3g} without the"
          f" positions' rounding), |Δp|/|p0| {worst_p:.2g}")
    assert touched
    # It struck and slid: B's spin changed, and A left the line it came on.
    assert np.linalg.norm(np.asarray(model.get_link_angular_velocities(data))[-1] - B_SPIN[target]) > 0.1
    assert abs(np.asarray(model.get_link_linear_velocities(data))[-2][1]) > 0.1
    assert worst_unrounded < 1e-5
    assert worst_l < TOTAL_BOUNDS.get((target, solver, dt), 1e-5)
    assert worst_p < 1e-5


def split_change_of_momentum(model, data, target, dt):
    """Over 1 s, the largest |ΣΔL|/|L0| of (the impulses' part, the position update's part)."""
    x0, v0, spins0 = state(model, data, target)
    l0 = np.linalg.norm(momenta(model, data, target)[0])
    by_impulses, by_positions = np.zeros(3), np.zeros(3)
    worst = [0.0, 0.0]
    for _ in range(round(1.0 / dt)):
        model.step(data)
        x, v, spins = state(model, data, target)
        by_impulses += (MASSES * np.cross(x0, v - v0)).sum(0) + (spins - spins0).sum(0)
        by_positions += (MASSES * np.cross(x - x0, v)).sum(0)
        worst = [max(worst[0], np.linalg.norm(by_impulses) / l0), max(worst[1], np.linalg.norm(by_positions) / l0)]
        x0, v0, spins0 = x, v, spins
    return worst


@pytest.mark.parametrize("mu", [0.0, 0.5])
@pytest.mark.parametrize("dt", [0.001, 0.005, 0.01])
@pytest.mark.parametrize("solver", ["PGS", "Newton"])
@pytest.mark.parametrize("target", ["sphere", "box"])
def test_the_impulses_of_an_impact_keep_angular_momentum(target, solver, dt, mu):
    """The part of ΔL the contact impulses make, x × Δv + Δ(R·I·Rᵀ·ω) step by step, apart from
    the part of the position update in single precision (Δx × v)."""
    model, data = launched(target, solver, dt, mu)
    impulses, positions = split_change_of_momentum(model, data, target, dt)
    struck = np.linalg.norm(np.asarray(model.get_link_linear_velocities(data))[-2] - [2.0, 0.0, 0.0]) > 0.1
    print(f"{target} under {solver} at dt {dt}, mu {mu}: |ΔL|/|L0| by the impulses {impulses:.2g},"
          f" by the position update {positions:.2g}")
    assert struck
    assert impulses < 1e-5
