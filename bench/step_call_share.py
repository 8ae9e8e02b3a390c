"""The rate of Python `step(data)` calls on one world of an MJCF file against `step_n`'s
per-step rate on another world of it, and the time a call takes beside its step. The two
alternate in rounds within one process (a `step_n` of STEPS steps, then STEPS calls), so
that a change in the machine's load reaches both; each figure is the median of its rounds.
Pin it to one core for figures that compare between builds:

    PYTHONPATH=build/python taskset -c 3 /usr/bin/python3 bench/step_call_share.py \
        testdata/mjcf/free_sphere.xml [--rounds 25] [--steps 20000]
"""

import argparse
import statistics
import sys
import time

import tarvensim


def step_n_rate(model, data, steps: int) -> float:
    began = time.perf_counter()
    model.step_n(data, steps)
    return steps / (time.perf_counter() - began)


def step_call_rate(model, data, calls: int) -> float:
    step = model.step
    began = time.perf_counter()
    for _ in range(calls):
        step(data)
    return calls / (time.perf_counter() - began)


def main() -> int:
    parser = argparse.ArgumentParser(description="step(data) calls against step_n's per-step rate")
    parser.add_argument("model", help="MJCF file")
    parser.add_argument("--rounds", type=int, default=25, help="alternating rounds")
    parser.add_argument("--steps", type=int, default=20000, help="steps of each round, either way")
    args = parser.parse_args()
    model = tarvensim._load_model_from_mjcf_urdf_file(args.model)
    batched, called = tarvensim.SceneData(model), tarvensim.SceneData(model)
    # Both worlds past their first steps, the pool and the scratch made.
    model.step_n(batched, 1000)
    model.step_n(called, 1000)
    rounds = [(step_n_rate(model, batched, args.steps), step_call_rate(model, called, args.steps))
              for _ in range(args.rounds)]
    steps, calls = (statistics.median(figure) for figure in zip(*rounds))
    print(f"step_n {steps:,.0f} steps/s, step(data) {calls:,.0f} calls/s: {calls / steps:.3f} of step_n's rate, "
          f"{1e6 / calls - 1e6 / steps:.3f} µs a call beside its step")
    return 0


if __name__ == "__main__":
    sys.exit(main())
