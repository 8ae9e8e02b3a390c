"""Bodies tumbling fast enough for their velocity products to be taken implicitly, each
moving exactly as it would alone: the implicit products of one articulation read no other."""

import numpy as np
import pytest

import tarvensim

BODY = """
    <body name="{name}" pos="{x} 0 0">
      <freejoint/>
      <geom type="box" size="0.1 0.2 0.3" mass="{mass}" contype="0" conaffinity="0"/>
      <body pos="0 0 0.4">
        <joint type="hinge" axis="1 0 0" damping="0.01"/>
        <geom type="capsule" fromto="0 0 0 0 0 0.3" size="0.05" mass="0.3" contype="0" conaffinity="0"/>
      </body>
    </body>"""

# Spins of 15–25 rad/s turn a link by more than 0.1 rad in a 10 ms step.
SPIN = np.array([0.1, -0.2, 0.3, 15.0, 25.0, -5.0, 3.0], dtype=np.float32)


def model_of(bodies: int):
    worldbody = "".join(BODY.format(name=f"b{k}", x=3 * k, mass=1 + k) for k in range(bodies))
    text = f"""<mujoco><option timestep="0.01" gravity="0 0 0"/>
      <worldbody>{worldbody}</worldbody></mujoco>"""
    return tarvensim.load_mjcf_str(text)


def trajectory(bodies: int, steps: int = 200):
    model = model_of(bodies)
    data = tarvensim.SceneData(model)
    assert model.num_dof_vel == 7 * bodies
    data.set_dof_vel(np.tile(SPIN, bodies) * np.repeat(np.arange(1, bodies + 1), 7).astype(np.float32))
    positions, velocities = [], []
    for _ in range(steps):
        model.step(data)
        positions.append(data.dof_pos[:8].copy())
        velocities.append(data.dof_vel[:7].copy())
    return np.array(positions), np.array(velocities)


@pytest.mark.parametrize("bodies", [2, 6])
def test_a_tumbling_body_among_others_moves_bit_for_bit_as_alone(bodies):
    alone_pos, alone_vel = trajectory(1)
    among_pos, among_vel = trajectory(bodies)
    # The first body keeps turning fast throughout, so every step takes its products implicitly.
    assert np.min(np.max(np.abs(alone_vel[:, 3:6]), axis=1)) * 0.01 > 0.1
    assert np.array_equal(alone_pos, among_pos)
    assert np.array_equal(alone_vel, among_vel)
    assert np.all(np.isfinite(alone_vel))
