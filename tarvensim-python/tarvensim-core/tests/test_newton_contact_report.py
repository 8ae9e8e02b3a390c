"""The contact report and touch sensors of the Newton solver give the impulses it
applied over the step: a body resting on a plane reads its weight on every step.

Before the Newton solve took its last step (the one below the tolerance, small along
the stiff contact rows while their impulses still missed the momentum by a tenth), a
resting 1 kg box read 8.58 to 11.0 N and a sphere 8.58 to 10.5 N while 9.81 N acted."""

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

DT = 0.001
WEIGHT = 9.81

SHAPES = {
    "box": '<geom type="box" size=".1 .1 .1" mass="1"/>',
    "sphere": '<geom type="sphere" size=".1" mass="1"/>',
}


def resting(shape):
    world = vsd.from_str(
        f"""<mujoco><option timestep="{DT}"/><worldbody>
          <geom type="plane" size="5 5 .1"/>
          <body pos="0 0 .1"><freejoint/>{SHAPES[shape]}
            <site name="bottom" type="box" size=".12 .12 .05" pos="0 0 -.1"/></body>
        </worldbody><sensor><touch name="touch" site="bottom"/></sensor></mujoco>""",
        "mjcf",
    )
    world.simulate_option.solver_type = vsd.SolverType.Newton
    model = vsd.build(world)
    model.reports.contact_forces = True
    data = tarvensim.SceneData(model)
    model.step_n(data, 500)  # settled
    return model, data


@pytest.mark.parametrize("backend", ["dense", "sparse"])
@pytest.mark.parametrize("shape", sorted(SHAPES))
def test_a_resting_body_reads_its_weight_every_step(monkeypatch, backend, shape):
    monkeypatch.setenv("TARVENSIM_SOLVER_BACKEND", backend)
    model, data = resting(shape)
    reported, touched, applied = [], [], []
    for _ in range(2000):
        before = float(data.dof_vel[2])
        model.step(data)
        reported.append(float(model.get_link_net_contact_forces(data)[-1][2]))
        touched.append(float(model.get_sensor_value("touch", data)[0]))
        applied.append((float(data.dof_vel[2]) - before) / DT + WEIGHT)
    for name, values in (("report", reported), ("touch", touched), ("m·(a + g)", applied)):
        values = np.array(values)
        worst = np.abs(values - WEIGHT).max()
        print(f"{shape} {backend} {name}: mean {values.mean():.5f} N, worst {worst:.5f} N off")
        assert values.mean() == pytest.approx(WEIGHT, abs=0.05)
        assert worst <= 0.005 * WEIGHT
