"""Why an IK solve stopped: `solve_with_stop_reason` names, per world, how each solve
ended, and the name agrees with the residual it reports."""

import collections

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7, Arm7
from conftest import REPO_ROOT
from tarvensim import vsd
from tarvensim.ik import DlsSolver, GaussNewtonSolver, IkChain

REASONS = {"converged", "iteration_limit", "stalled", "at_joint_limit", "not_finite"}
PANDA = REPO_ROOT.parent / "shared/real-robots/example-robot-data/robots/panda_description/urdf/panda.urdf"
START = np.array([0.1, 0.4, -0.2, 0.8, 0.3, 0.5, 0.2], np.float32)
GOAL = np.array([0.4, 0.1, 0.2, 1.2, -0.1, 0.9, -0.3], np.float32)
# The second joint's upper bound is 1.8: this pose's hand lies behind it.
BEHIND_THE_BOUND = np.array([0, 2.2, 0, 0, 0, 0, 0], np.float32)


def posed(model, q, dof_pos_index=None):
    """Worlds at positions q ((n,) or (B, n)) of the joints at `dof_pos_index`."""
    q = np.asarray(q, np.float32)
    data = tarvensim.SceneData(model) if q.ndim == 1 else tarvensim.SceneData(model, [q.shape[0]])
    pos = np.array(data.dof_pos)
    pos[..., slice(None) if dof_pos_index is None else dof_pos_index] = q
    data.set_dof_pos(pos.astype(np.float32), model)
    tarvensim.forward_kinematic(model, data)
    return data


def check_consistent(rows, reasons, tolerance):
    """Every row names a reason; "converged" exactly where the residual is within the
    tolerance (a residual that is not a number is "not_finite")."""
    assert reasons.shape == rows.shape[:-1] and reasons.dtype == np.dtype("U15")
    assert set(reasons.ravel().tolist()) <= REASONS
    residual = rows[..., 1]
    assert np.array_equal(reasons == "not_finite", np.isnan(residual))
    assert np.array_equal(reasons == "converged", residual <= tolerance)


@pytest.fixture(scope="module")
def arm7():
    model = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    return model, IkChain(model, "hand")


@pytest.mark.parametrize(
    "solver, start, goal, reason",
    [
        (DlsSolver(max_iter=200), START, GOAL, "converged"),
        (DlsSolver(max_iter=200, adaptive_damping=False), START, GOAL, "converged"),
        (DlsSolver(max_iter=0), START, GOAL, "iteration_limit"),
        (DlsSolver(max_iter=200), np.zeros(7, np.float32), BEHIND_THE_BOUND, "at_joint_limit"),
        (GaussNewtonSolver(), START, GOAL, "converged"),
        (GaussNewtonSolver(max_iter=3), START, GOAL, "iteration_limit"),
    ],
    ids=["dls", "fixed dls", "no steps", "behind a bound", "gauss-newton", "gauss-newton budget"],
)
def test_each_way_of_stopping_is_named(arm7, solver, start, goal, reason):
    model, chain = arm7
    target = chain.get_end_effector_pose(posed(model, goal))
    data = posed(model, start)
    rows, reasons = solver.solve_with_stop_reason(chain, data, target)
    assert reasons.shape == () and str(reasons) == reason
    check_consistent(rows, reasons, 1e-3)
    # The rows are those of `solve`.
    np.testing.assert_array_equal(rows, solver.solve(chain, data, target))


# (goal, start): the goal has a joint on a bound (2.9, 1.8 or 2.0 rad), and the start
# holds a joint on a bound that the first steps push against. A joint held on its bound
# takes no part of an adaptive step, so the others still reach the target; a solve that
# let the held joint take its share ended after 9 to 22 steps, 0.008 to 0.06 short.
ON_A_BOUND = [
    ([-1.14, -0.17, -2.9, -0.48, -1.72, -0.95, 1.5], [-0.83, -0.08, -2.9, -0.79, -1.35, -1.23, 1.91]),
    ([2.42, -1.66, 0.17, -0.2, -2.54, 2.0, 2.12], [1.68, -1.8, -0.19, -0.48, -1.68, 2.0, 2.05]),
    ([-2.03, -1.8, 2.29, -0.39, 0.52, -1.9, 1.04], [-2.21, -1.8, 2.56, -0.44, 0.63, -2.0, 1.22]),
    ([-1.86, -0.37, -2.87, -1.19, -0.46, 2.0, 0.8], [-1.54, 0.05, -1.79, -0.82, -1.44, 1.52, 0.93]),
]


@pytest.mark.parametrize("goal, start", ON_A_BOUND)
def test_adaptive_damping_reaches_a_target_past_a_joint_held_on_its_bound(arm7, goal, start):
    model, chain = arm7
    target = chain.get_end_effector_pose(posed(model, goal))
    rows, reasons = DlsSolver(max_iter=200).solve_with_stop_reason(chain, posed(model, start), target)
    assert str(reasons) == "converged" and rows[1] <= 1e-3, (rows[:2], reasons)
    print(f"converged after {rows[0]:.0f} steps, residual {rows[1]:.2e}")


def test_an_unreachable_target_ends_as_stalled_not_converged(arm7):
    model, chain = arm7
    target = chain.get_end_effector_pose(posed(model, START)).copy()
    target[:3] = [5.0, 0.0, 1.0]  # 5 m away: out of the arm's reach
    rows, reasons = DlsSolver().solve_with_stop_reason(chain, posed(model, START), target)
    assert str(reasons) == "stalled" and rows[1] > 1.0


def test_a_batch_names_each_world(arm7):
    model, chain = arm7
    rng = np.random.default_rng(3)
    arm = Arm7()
    low = np.array([r[0] for r in arm.joint_ranges])
    high = np.array([r[1] for r in arm.joint_ranges])
    goals = np.clip(rng.uniform(-1.2, 1.2, (16, 7)), low + 0.1, high - 0.1)  # the last joint has no limit
    targets = chain.get_end_effector_pose(posed(model, goals))
    data = posed(model, np.tile(START, (16, 1)))
    for solver in (DlsSolver(max_iter=200), GaussNewtonSolver(max_iter=50)):
        rows, reasons = solver.solve_with_stop_reason(chain, data, targets)
        check_consistent(rows, reasons, 1e-3)
        for i in range(16):
            alone_rows, alone = solver.solve_with_stop_reason(chain, data[i], targets[i])
            assert str(alone) == reasons[i]
            np.testing.assert_array_equal(alone_rows, rows[i])


def test_the_fixed_base_panda_names_why_each_of_64_solves_stopped():
    """64 targets reached from random in-range poses, solved from other random in-range
    poses: no solve ends as converged above the tolerance, and none ends early without
    a reason (an early end is a stall, at a joint limit or not)."""
    if not PANDA.exists():
        pytest.skip(f"the real robots are not there: {PANDA} (../shared/real-robots beside the repository)")
    world = vsd._from_mjcf_urdf_file(str(PANDA))
    for body in world.hierarchy.bodies:
        body.free = None
    model = vsd.build(world)
    chain = IkChain(model, "panda_link8")
    joints = [f"panda_joint{k}" for k in range(1, 8)]
    ranges = np.array([model.get_joint(name).range[0] for name in joints])
    index = [model.get_joint(name).dof_pos_index for name in joints]
    rng = np.random.default_rng(0)
    goals = rng.uniform(ranges[:, 0], ranges[:, 1], (64, 7))
    starts = rng.uniform(ranges[:, 0], ranges[:, 1], (64, 7))
    targets = chain.get_end_effector_pose(posed(model, goals, index))
    data = posed(model, starts, index)
    for adaptive in (True, False):
        rows, reasons = DlsSolver(max_iter=200, adaptive_damping=adaptive).solve_with_stop_reason(
            chain, data, targets)
        check_consistent(rows, reasons, 1e-3)
        early = rows[:, 0] < 200
        assert set(reasons[early & (rows[:, 1] > 1e-3)].tolist()) <= {"stalled", "at_joint_limit"}
        assert set(reasons[~early].tolist()) <= {"converged", "iteration_limit"}
        print(f"adaptive damping {adaptive}: {dict(collections.Counter(reasons.tolist()))}")
