"""Python threads stepping at once: four threads, each stepping its own one-world
SceneData, against the same work done one world after another on one thread. Prints
both wall times and the speedup (a step runs without the interpreter lock, so on
four free cores it nears 4x), once for one `step_n(data, steps)` call per world and
once for `steps` calls of `step(data)`, and checks that every world ends bit for bit
as it does alone. Then one long batch call beside a busy pure-Python thread:
`step_n(batch of 1024 worlds, 400)` on the main thread alone, on the main thread beside
the busy thread, and on a second thread while the main thread is the busy one (a long
call takes the interpreter lock back only to run a signal handler, so the busy thread
costs it nothing). Run by hand from the repository root:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_threads.py [--steps 20000] [--threads 4] [--batch 1024] [MODEL.xml]
"""

import argparse
import pathlib
import sys
import threading
import time

import numpy as np

import tarvensim

ROOT = pathlib.Path(__file__).resolve().parent.parent


def started_world(model, seed: int):
    data = tarvensim.SceneData(model)
    rng = np.random.default_rng(seed)
    data.set_dof_vel(rng.uniform(-0.5, 0.5, model.num_dof_vel).astype(np.float32))
    return data


def by_step_n(model, data, steps: int) -> None:
    model.step_n(data, steps)


def by_step_calls(model, data, steps: int) -> None:
    step = model.step
    for _ in range(steps):
        step(data)


def final_state(data) -> bytes:
    return data.dof_pos.tobytes() + data.dof_vel.tobytes()


def one_after_another(model, run, count: int, steps: int) -> tuple[float, list[bytes]]:
    worlds = [started_world(model, seed) for seed in range(count)]
    began = time.perf_counter()
    for data in worlds:
        run(model, data, steps)
    return time.perf_counter() - began, [final_state(data) for data in worlds]


def at_once(model, run, count: int, steps: int) -> tuple[float, list[bytes]]:
    worlds = [started_world(model, seed) for seed in range(count)]
    threads = [threading.Thread(target=run, args=(model, data, steps)) for data in worlds]
    began = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.perf_counter() - began, [final_state(data) for data in worlds]


def busy(stop: threading.Event) -> None:
    """Pure Python work that holds the interpreter lock whenever it runs."""
    total = 0
    while not stop.is_set():
        for k in range(1000):
            total += k * k


def timed_step_n(model, data, steps: int) -> float:
    began = time.perf_counter()
    model.step_n(data, steps)
    return time.perf_counter() - began


def batch_beside_busy_thread(model, batch: int, steps: int) -> None:
    """Prints the wall time of `step_n(batch, steps)` in the three placements."""
    data = tarvensim.SceneData(model, [batch])
    model.step_n(data, 2)
    alone = timed_step_n(model, data, steps)
    stop = threading.Event()
    worker = threading.Thread(target=busy, args=(stop,))
    worker.start()
    try:
        beside = timed_step_n(model, data, steps)
    finally:
        stop.set()
        worker.join()
    stop = threading.Event()
    result = []
    stepper = threading.Thread(target=lambda: (result.append(timed_step_n(model, data, steps)), stop.set()))
    stepper.start()
    busy(stop)
    stepper.join()
    second = result[0]
    print(f"step_n({batch} worlds, {steps}): main thread alone {alone:.2f} s, beside a busy thread {beside:.2f} s "
          f"({beside / alone:.2f}x), on a second thread beside a busy main thread {second:.2f} s "
          f"({second / alone:.2f}x)", flush=True)


def main() -> int:
    parser = argparse.ArgumentParser(description="Python threads stepping one world each")
    parser.add_argument("model", nargs="?", default=str(ROOT / "examples/humanoid.xml"))
    parser.add_argument("--steps", type=int, default=20000)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--batch", type=int, default=1024)
    parser.add_argument("--batch-steps", type=int, default=400)
    args = parser.parse_args()
    model = tarvensim._load_model_from_mjcf_urdf_file(args.model)
    model.step_n(tarvensim.SceneData(model), 2)
    print(f"{pathlib.Path(args.model).name}: {args.threads} worlds of {args.steps} steps")
    print(f"{'calls':>22} {'one thread s':>13} {'threads s':>10} {'speedup':>8} {'bit-identical':>14}")
    identical = True
    for name, run in (("step_n(data, steps)", by_step_n), ("step(data) x steps", by_step_calls)):
        serial, serial_states = one_after_another(model, run, args.threads, args.steps)
        threaded, threaded_states = at_once(model, run, args.threads, args.steps)
        same = serial_states == threaded_states
        identical = identical and same
        print(f"{name:>22} {serial:>13.2f} {threaded:>10.2f} {serial / threaded:>7.2f}x {str(same):>14}", flush=True)
    batch_beside_busy_thread(model, args.batch, args.batch_steps)
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
