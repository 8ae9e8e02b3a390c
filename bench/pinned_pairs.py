"""Time per step of two builds of the module on one core, in alternating pairs of runs, for
judging a speed change on a shared machine (where the host's speed drifts between runs).

Each run is a fresh process pinned to the given core that takes the best of a few fresh
one-world runs of the given steps; a pair is one run of each build, the before build first.
Prints each pair (µs a step, before ÷ after) and the median ratio with the pairs the after
build won. Run by hand from the repository root:

    /usr/bin/python3 bench/pinned_pairs.py BEFORE_DIR AFTER_DIR MODEL.xml [--steps N] [--pairs N] [--core N]

BEFORE_DIR and AFTER_DIR each hold a tarvensim module (e.g. a copy of build/python).
TARVEN_BENCH_NUDGE=DOF:CHANGE adds CHANGE to one starting velocity, as in
bench/step_instructions.sh, for a chaotic model timed over a few nearby starts.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys

# Best µs a step over fresh one-world runs: sys.argv = model, steps, runs.
RUN = """
import os, sys, time, numpy, tarvensim
model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
steps, runs = int(sys.argv[2]), int(sys.argv[3])
nudge = os.environ.get("TARVEN_BENCH_NUDGE")
best = float("inf")
for _ in range(runs):
    data = tarvensim.SceneData(model)
    if nudge:
        dof, change = nudge.split(":")
        velocities = numpy.array(data.dof_vel, dtype=numpy.float32).reshape(-1)
        velocities[int(dof)] += numpy.float32(change)
        data.set_dof_vel(velocities)
    began = time.perf_counter()
    model.step_n(data, steps)
    best = min(best, (time.perf_counter() - began) / steps)
print(best * 1e6)
"""


def microseconds_per_step(module_dir: pathlib.Path, model: pathlib.Path, steps: int, runs: int, core: int) -> float:
    env = dict(os.environ, PYTHONPATH=str(module_dir))
    out = subprocess.run([sys.executable, "-c", RUN, str(model), str(steps), str(runs)], env=env, check=True,
                         capture_output=True, text=True, preexec_fn=lambda: os.sched_setaffinity(0, {core})).stdout
    return float(out.split()[-1])


def main() -> int:
    parser = argparse.ArgumentParser(description="alternating pinned timing of two module builds")
    parser.add_argument("before", type=pathlib.Path, help="folder of the before build's module")
    parser.add_argument("after", type=pathlib.Path, help="folder of the after build's module")
    parser.add_argument("model", type=pathlib.Path, help="MJCF file")
    parser.add_argument("--steps", type=int, default=200, help="steps of each one-world run")
    parser.add_argument("--runs", type=int, default=20, help="one-world runs per process (the best counts)")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--core", type=int, default=0, help="the core every run is pinned to")
    args = parser.parse_args()
    ratios = []
    for _ in range(args.pairs):
        before, after = (microseconds_per_step(build.resolve(), args.model.resolve(), args.steps, args.runs, args.core)
                         for build in (args.before, args.after))
        ratios.append(before / after)
        print(f"{before:8.2f} µs {after:8.2f} µs {before / after:.4f}", flush=True)
    faster = sum(ratio > 1.0 for ratio in ratios)
    print(f"median ratio {statistics.median(ratios):.4f}, after faster in {faster} of {len(ratios)} pairs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
