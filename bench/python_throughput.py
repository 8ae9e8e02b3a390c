"""Batch stepping throughput from Python: world steps per second for 1, 64 and
1024 example humanoids under random controls, the rate of single `step(data)`
calls on one free sphere (the fixed cost of a call: argument checks, guards and the
lock), and the rate of `get_link(name)` lookups on the humanoid, with the link held
elsewhere (the living handle is handed out) and with every result dropped (a new
handle each time). Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_throughput.py [--seconds 1.0]
"""

import argparse
import pathlib
import sys
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples"))
import humanoid_demo  # noqa: E402
import tarvensim  # noqa: E402

BATCHES = (1, 64, 1024)
FREE_SPHERE = '<mujoco><worldbody><body><freejoint/><geom type="sphere" size="0.1"/></body></worldbody></mujoco>'


def measure(model, batch: int, steps: int, seed: int) -> float:
    """World steps per second over `steps` steps of `batch` worlds, after a short
    warm-up (the pool and the per-worker scratch are built on first use)."""
    rng = np.random.default_rng(seed)
    low, high = humanoid_demo.control_bounds(model)
    data = tarvensim.SceneData(model, [batch])
    model.step_n(data, 2)
    wall = 0.0
    done = 0
    while done < steps:
        chunk = min(humanoid_demo.STEPS_PER_CONTROL, steps - done)
        data.actuator_ctrls = rng.uniform(low, high, (batch, model.num_actuators)).astype(np.float32)
        began = time.perf_counter()
        model.step_n(data, chunk)
        wall += time.perf_counter() - began
        done += chunk
    return batch * steps / wall


def best_rate(call, argument, calls: int, rounds: int = 5) -> float:
    """The best rate of `calls` calls `call(argument)` over `rounds` rounds."""
    best = 0.0
    for _ in range(rounds):
        began = time.perf_counter()
        for _ in range(calls):
            call(argument)
        best = max(best, calls / (time.perf_counter() - began))
    return best


def step_calls_per_second(calls: int) -> float:
    """The best rate of `calls` single `step(data)` calls."""
    model = tarvensim.load_mjcf_str(FREE_SPHERE)
    data = tarvensim.SceneData(model)
    step = model.step
    for _ in range(calls // 10):
        step(data)
    return best_rate(step, data, calls)


def get_link_calls_per_second(model, calls: int, held: bool) -> float:
    """The best rate of `calls` lookups `model.get_link(name)` of the last link by name,
    with that link held elsewhere or not."""
    name = model.link_names[-1]
    kept = model.get_link(name) if held else None
    rate = best_rate(model.get_link, name, calls)
    del kept
    return rate


def main() -> int:
    parser = argparse.ArgumentParser(description="Python batch stepping throughput")
    parser.add_argument("--seconds", type=float, default=1.0, help="simulated seconds per batch")
    args = parser.parse_args()
    # First, while the pool's workers sleep: under `taskset -c K` they share the core.
    rate = step_calls_per_second(200_000)
    print(f"step(data) on one free sphere: {rate:,.0f} calls/s ({1e6 / rate:.2f} us a call)")
    model, timestep = humanoid_demo.load_humanoid()
    steps = max(1, round(args.seconds / timestep))
    for held in (True, False):
        rate = get_link_calls_per_second(model, 200_000, held)
        print(f"get_link(name), link {'held' if held else 'dropped'}: {rate:,.0f} calls/s ({1e9 / rate:.0f} ns a call)")
    print(f"humanoid: {model.num_dof_vel} DoFs, {steps} steps of {timestep * 1000:g} ms per batch")
    print(f"{'worlds':>8} {'steps/s':>14} {'simulated s/s':>14}")
    for batch in BATCHES:
        rate = measure(model, batch, steps, seed=batch)
        print(f"{batch:>8} {rate:>14,.0f} {rate * timestep:>14,.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
