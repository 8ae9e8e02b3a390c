"""Inverse-kinematics throughput from Python: DlsSolver solves per second on the
seven-joint arm of testdata/mjcf/arm7.xml for 1, 64 and 1024 worlds, default
settings, each target the hand pose of the world's start configuration moved by
up to 0.5 rad per joint. Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/ik_batch.py [--seconds 1.0]
"""

import argparse
import pathlib
import time

import numpy as np

import tarvensim
from tarvensim.ik import DlsSolver, IkChain

ARM7 = pathlib.Path(__file__).resolve().parents[1] / "testdata" / "mjcf" / "arm7.xml"
BATCHES = (1, 64, 1024)
START = np.array([0.3, 0.3, -0.2, 1.8, 0.1, 0.9, 0.0], dtype=np.float32)


def problem(model, chain, batch, rng):
    """Worlds at their starts and one target per world."""
    starts = (START + rng.uniform(-0.3, 0.3, (batch, 7))).astype(np.float32)
    goals = (starts + rng.uniform(-0.5, 0.5, starts.shape)).astype(np.float32)
    probe = tarvensim.SceneData(model, [batch])
    probe.set_dof_pos(goals, model)
    tarvensim.forward_kinematic(model, probe)
    targets = chain.get_end_effector_pose(probe)
    data = tarvensim.SceneData(model, [batch])
    data.set_dof_pos(starts, model)
    return data, targets


def measure(model, chain, batch, seconds, rng):
    data, targets = problem(model, chain, batch, rng)
    solver = DlsSolver()
    rows = solver.solve(chain, data, targets)  # warm-up: the pool and its scratch
    calls, began = 0, time.perf_counter()
    while time.perf_counter() - began < seconds:
        rows = solver.solve(chain, data, targets)
        calls += 1
    wall = time.perf_counter() - began
    return batch * calls / wall, float(np.mean(rows[:, 1] <= 1e-3)), float(np.mean(rows[:, 0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=1.0, help="timed duration per batch size")
    args = parser.parse_args()
    model = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    chain = IkChain(model, "hand")
    rng = np.random.default_rng(0)
    for batch in BATCHES:
        rate, converged, iterations = measure(model, chain, batch, args.seconds, rng)
        print(f"{batch:5d} worlds: {rate:12.0f} solves/s  converged {converged:6.1%}  mean iterations {iterations:.1f}")


if __name__ == "__main__":
    main()
