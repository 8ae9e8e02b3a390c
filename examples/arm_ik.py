"""Inverse kinematics of a seven-joint arm on a batch of worlds.

Draws random joint positions of the arm of testdata/mjcf/arm7.xml, takes the hand poses
they give (forward kinematics) as targets, so that every target is reachable, and
solves for joint positions reaching them with `tarvensim.ik` in all worlds of a batch
at once, and says why the first solve of each world stopped. A solve that ends without
converging (a 7-joint arm started far from its goal can stall) is started again from
fresh random positions, in that world only. Every
solution is checked by forward kinematics: the printed errors are between the target
and the hand pose the solved joint positions give.

    PYTHONPATH=build/python /usr/bin/python3 examples/arm_ik.py --batch 64
"""

import argparse
import collections
import pathlib
import sys
import time

import numpy as np

import tarvensim
from tarvensim.ik import DlsSolver, GaussNewtonSolver, IkChain

ARM7 = pathlib.Path(__file__).resolve().parents[1] / "testdata" / "mjcf" / "arm7.xml"
HAND = "hand"
# Every world starts from this bent pose (radians); a stretched arm is singular.
HOME = [0.0, 0.5, 0.0, 1.0, 0.0, 0.5, 0.0]
# A solve has converged when its residual (the pose error it minimises) is at most this.
TOLERANCE = 1e-3
SOLVERS = {"dls": DlsSolver, "gauss-newton": GaussNewtonSolver}


def joint_bounds(model) -> tuple[np.ndarray, np.ndarray]:
    """Each joint's range; an unlimited hinge turns through (-pi, pi)."""
    low, high = model.joint_limits
    return np.where(np.isfinite(low), low, -np.pi), np.where(np.isfinite(high), high, np.pi)


def posed(model, q: np.ndarray):
    """A batch of worlds at joint positions q (one row per world), kinematics computed."""
    data = tarvensim.SceneData(model, [len(q)])
    data.set_dof_pos(np.ascontiguousarray(q, np.float32), model)
    tarvensim.forward_kinematic(model, data)
    return data


def rotation_angle(a: np.ndarray, b: np.ndarray) -> np.ndarray:
    """Angle (rad) of the rotation between orientations a and b, quaternions (x, y, z, w)
    per row: 2 atan2(|v|, |w|) of a b^-1, accurate for small angles too."""
    a, b = a.astype(np.float64), b.astype(np.float64)
    av, aw, bv, bw = a[:, :3], a[:, 3], -b[:, :3], b[:, 3]
    w = aw * bw - np.sum(av * bv, axis=1)
    v = aw[:, None] * bv + bw[:, None] * av + np.cross(av, bv)
    return 2 * np.arctan2(np.linalg.norm(v, axis=1), np.abs(w))


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", type=int, default=64, help="worlds, one target each (default 64)")
    parser.add_argument("--solver", choices=sorted(SOLVERS), default="dls", help="IK solver (default dls)")
    parser.add_argument("--restarts", type=int, default=20,
                        help="rounds of random restarts for unconverged worlds (default 20)")
    parser.add_argument("--seed", type=int, default=0, help="seed of the random targets and restarts")
    args = parser.parse_args(argv)
    if args.batch < 1 or args.restarts < 0:
        parser.error("--batch must be at least 1 and --restarts not negative")

    model = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    chain = IkChain(model, HAND)  # from the arm's root link to the hand
    solver = SOLVERS[args.solver]()
    rng = np.random.default_rng(args.seed)
    low, high = joint_bounds(model)

    def random_positions(count: int) -> np.ndarray:
        # Kept 10 % inside the ranges: targets on a limit are reachable but slow to solve.
        return rng.uniform(0.9 * low, 0.9 * high, (count, model.num_dof_pos)).astype(np.float32)

    # Reachable targets: the hand poses (x, y, z, qx, qy, qz, qw) of random joint positions.
    targets = chain.get_end_effector_pose(posed(model, random_positions(args.batch)))
    data = posed(model, np.tile(HOME, (args.batch, 1)))

    began = time.perf_counter()
    # Each row: iterations, residual, then the solved joint positions; the worlds are left
    # unchanged. Beside the rows, why each world's solve stopped ("converged", "stalled", ...).
    rows, reasons = solver.solve_with_stop_reason(chain, data, targets)
    first_stops = collections.Counter(reasons.tolist())
    restarted = 0
    for _ in range(args.restarts):
        unconverged = rows[:, 1] > TOLERANCE
        if not unconverged.any():
            break
        restarted += int(unconverged.sum())
        worlds = data[unconverged]  # a view: writes reach those worlds of `data`
        worlds.set_dof_pos(random_positions(int(unconverged.sum())), model)
        tarvensim.forward_kinematic(model, worlds)
        rows[unconverged] = solver.solve(chain, worlds, np.ascontiguousarray(targets[unconverged]))
    seconds = time.perf_counter() - began

    converged = rows[:, 1] <= TOLERANCE
    reached = chain.get_end_effector_pose(posed(model, rows[:, 2:]))
    position_error = np.linalg.norm(reached[:, :3].astype(np.float64) - targets[:, :3], axis=1)
    orientation_error = rotation_angle(reached[:, 3:], targets[:, 3:])

    print(f"model: {ARM7.name}: chain of {chain.num_links} links, {chain.num_dof_pos} joints, end link '{HAND}'")
    print(f"batch: {args.batch} worlds, random reachable targets (seed {args.seed}), "
          f"solver {type(solver).__name__}, tolerance {TOLERANCE:g}")
    print(f"solve: {seconds * 1000:.1f} ms, {restarted} restarted solves, "
          f"iterations of the last solve: median {np.median(rows[:, 0]):.0f}, max {rows[:, 0].max():.0f}")
    print("first solve stopped: " + ", ".join(f"{name} {count}" for name, count in sorted(first_stops.items())))
    print(f"converged: {int(converged.sum())} of {args.batch}")
    print(f"position error (m, by forward kinematics): mean {position_error.mean():.2e}, "
          f"max {position_error.max():.2e}")
    print(f"orientation error (rad, by forward kinematics): mean {orientation_error.mean():.2e}, "
          f"max {orientation_error.max():.2e}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
