"""A stack of equal 1 kg boxes (half size 0.1) laid exactly on each other on a plane, default
friction, dt 0.002: a symmetric stack stays in its column and at rest over 20 simulated
seconds under both solvers. Equal faces stacked lie on each other's side planes, and rounding
turns them about their normal by some 1e-7 rad: the face clipping kept only two corners of
such a pair, the stack stood on a diagonal for a step and leaned further every second (the
top of ten boxes 0.16 m off its column after 20 s under PGS, 0.03 m under Newton). The plane's
normal, taken in single precision from the float quaternion of its quarter turn, was
(0, −1.19e-7, 1.00000012): Newton's stack of ten leaned 0.095 mm on it. On the exact normal
Newton keeps the stack in its column to 1e-6 m."""

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

HALF = 0.1
DT = 0.002
SECONDS = 20


def stack(boxes: int, solver: str):
    bodies = "".join(f'<body pos="0 0 {HALF + 2 * HALF * k}"><freejoint/>'
                     f'<geom type="box" size="{HALF} {HALF} {HALF}" mass="1"/></body>' for k in range(boxes))
    world = vsd.from_str(f'<mujoco><option timestep="{DT}"/><worldbody><geom type="plane" size="5 5 0.1"/>'
                         f'{bodies}</worldbody></mujoco>', "mjcf")
    world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
    return vsd.build(world)


@pytest.mark.parametrize("solver", ["PGS", "Newton"])
@pytest.mark.parametrize("boxes", [2, 5, 10])
def test_a_stack_of_equal_boxes_stays_in_its_column_at_rest(boxes, solver):
    model = stack(boxes, solver)
    data = tarvensim.SceneData(model)
    off_column = 0.0
    for _ in range(SECONDS):
        model.step_n(data, round(1 / DT))
        poses = np.asarray(model.get_link_poses(data), dtype=np.float64).reshape(-1, 7)[-boxes:]
        off_column = max(off_column, np.hypot(poses[:, 0], poses[:, 1]).max())
    rest_heights = HALF + 2 * HALF * np.arange(boxes)
    speeds = np.linalg.norm(np.asarray(model.get_link_linear_velocities(data), dtype=np.float64)[-boxes:], axis=1)
    turns = np.linalg.norm(np.asarray(model.get_link_angular_velocities(data), dtype=np.float64)[-boxes:], axis=1)
    tilt = 2 * np.arcsin(np.minimum(1.0, np.linalg.norm(poses[:, 3:5], axis=1)))
    print(f"{boxes} boxes under {solver}: {1e3 * off_column:.3f} mm off the column at most, top tilted "
          f"{tilt[-1]:.2g} rad, fastest {speeds.max():.2g} m/s, {turns.max():.2g} rad/s")
    assert off_column < (1e-6 if solver == "Newton" else 1e-3)
    assert tilt.max() < 1e-3
    # Standing: each box a box's height above the one under it, less a soft contact's depth
    # (a few millimetres under the load of ten).
    heights = np.concatenate(([0.0], poses[:, 2]))
    assert (np.diff(heights) > np.diff(np.concatenate(([0.0], rest_heights))) - 5e-3).all()
    assert speeds.max() < 1e-3 and turns.max() < 1e-2
