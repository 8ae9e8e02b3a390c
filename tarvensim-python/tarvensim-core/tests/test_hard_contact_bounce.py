"""A ball bouncing on a plane under the hard contact model: restitution and the
position correction (erp) do not add up, so a bounce of bounciness 1 ends where it
started at any time step, and one of bounciness 0.5 leaves at half its impact speed.

The ball enters the plane by up to one step of travel before its contact starts; a
correction erp·depth/h added to the restitution made it leave faster than it arrived
(rebounds to 1.05, 1.33 and 1.26 m from a 1 m drop at dt 0.001, 0.005 and 0.01)."""

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

DROP = 1.0
ERP = 0.2


def bounce(dt, bounciness, solver, seconds=3.0, erp=ERP):
    """Centre heights and vertical speeds of a 1 kg ball (r 0.1) dropped from DROP, after every step;
    erp None leaves `_erp` unwritten (0)."""
    written_erp = "" if erp is None else f' _erp="{erp}"'
    surface = f'_hard="true" _bounciness="{bounciness}"{written_erp}'
    world = vsd.from_str(
        f"""<mujoco><option timestep="{dt}"/><worldbody>
          <geom type="plane" size="5 5 .1" {surface}/>
          <body pos="0 0 {DROP}"><freejoint/><geom type="sphere" size=".1" mass="1" {surface}/></body>
        </worldbody></mujoco>""",
        "mjcf",
    )
    world.simulate_option.solver_type = solver
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    heights, speeds = [], []
    for _ in range(round(seconds / dt)):
        model.step(data)
        heights.append(float(data.dof_pos[2]))
        speeds.append(float(data.dof_vel[2]))
    return np.array(heights), np.array(speeds)


@pytest.fixture(params=["dense", "sparse"])
def backend(request, monkeypatch):
    monkeypatch.setenv("TARVENSIM_SOLVER_BACKEND", request.param)
    return request.param


@pytest.mark.parametrize("solver", [vsd.SolverType.PGS, vsd.SolverType.Newton], ids=["pgs", "newton"])
@pytest.mark.parametrize("dt", [0.001, 0.005, 0.01])
def test_a_bounce_never_ends_above_its_drop(backend, solver, dt):
    heights, speeds = bounce(dt, 1.0, solver)
    first_rebound = np.argmax(speeds > 0.0)
    assert first_rebound > 0
    # Three seconds hold three bounces of bounciness 1.
    assert np.count_nonzero((speeds[:-1] < 0.0) & (speeds[1:] > 0.0)) >= 3
    peak = heights[first_rebound:].max()
    print(f"dt {dt}: highest after the first rebound {peak:.6f} m")
    assert peak <= DROP + 0.005
    assert peak > DROP - 0.005

    heights, speeds = bounce(dt, 0.5, solver, seconds=1.0)
    first_rebound = np.argmax(speeds > 0.0)
    impact, rebound = -speeds[first_rebound - 1], speeds[first_rebound]
    print(f"dt {dt}: bounciness 0.5 impact {impact:.5f} m/s, rebound {rebound:.5f} m/s")
    assert rebound == pytest.approx(0.5 * impact, rel=0.05)
    assert heights[first_rebound:].max() < DROP


@pytest.mark.parametrize("solver", [vsd.SolverType.PGS, vsd.SolverType.Newton], ids=["pgs", "newton"])
@pytest.mark.parametrize("dt", [0.001, 0.005, 0.01])
@pytest.mark.parametrize("bounciness", [0.0, 0.5])
def test_without_position_correction_a_contact_never_sinks_deeper(solver, dt, bounciness):
    # With erp 0 nothing removes the depth a ball reaches in the step before its contact
    # starts, but no later step may add to it: a separating contact that still
    # penetrates keeps its row. (The ball of bounciness 0.5 sank 46 mm at dt 0.01 in
    # 4 s, 0.65 mm every other step, its row dropped whenever it rose.)
    heights, _ = bounce(dt, bounciness, solver, seconds=4.0, erp=None)
    depths = 0.1 - heights
    first = depths[np.argmax(depths > 0.0)]
    print(f"dt {dt}, bounciness {bounciness}: first depth {first * 1e3:.3f} mm, deepest {depths.max() * 1e3:.3f} mm,"
          f" last {depths[-1] * 1e3:.3f} mm")
    assert first > 0.0
    assert depths.max() <= first + 3e-5
