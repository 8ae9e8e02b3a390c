"""Where a batch's rate a thread goes: the same world steps run four ways, each figure as
world steps per second of wall time and per CPU second of its process (user + system
time), the second moved less by other processes on a shared machine:

- alone: one process, its pool of one worker, on one core;
- worlds on one thread: one process stepping a thread's share of the batch (WORLDS / cores)
  on a pool of one worker, in rounds of --steps-in-a-row steps a world, as a batch's tasks
  are;
- side by side: one such process on every core of the pool at once, each pinned to its
  own (their median): what the machine itself (shared caches, clocks) costs a thread;
- batch: one `step_n` of WORLDS worlds on the pool (all cores, or --cores).

Every run starts from the file's state and takes --steps steps a world. Run by hand from
the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/batch_thread_rate.py [MODEL.xml] [--worlds 1024]
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import time

HUMANOID = pathlib.Path("/usr/share/mujoco/model/humanoid/humanoid.xml")

# One process's run: sys.argv = model, worlds, steps, steps in a row, pool cores (comma-
# separated), start time (a shared instant, 0 for at once). Prints wall and CPU rates.
RUN = r"""
import resource, sys, threading, time
import tarvensim
path, worlds, steps, in_a_row = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cores, start = [int(c) for c in sys.argv[5].split(",")], float(sys.argv[6])
tarvensim.init_thread_pool(num_threads=len(cores), core_ids=cores)
model = tarvensim._load_model_from_mjcf_urdf_file(path)
data = tarvensim.SceneData(model, [worlds]) if worlds > 1 else tarvensim.SceneData(model)
def cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime
def run():
    while time.time() < start:
        time.sleep(0.0005)
    began_cpu, began = cpu(), time.perf_counter()
    if len(cores) > 1:
        model.step_n(data, steps)
    else:
        # From a thread other than the main one a call is one round of all its steps.
        for _ in range(steps // in_a_row):
            model.step_n(data, in_a_row)
    wall, used = time.perf_counter() - began, cpu() - began_cpu
    taken = worlds * (steps if len(cores) > 1 else steps // in_a_row * in_a_row)
    print(taken / wall, taken / used)
# The batch runs on the main thread, as a user's call does.
if len(cores) > 1:
    run()
else:
    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
"""


def start(model: pathlib.Path, worlds: int, steps: int, in_a_row: int, cores: list[int], at: float):
    return subprocess.Popen(
        [sys.executable, "-c", RUN, str(model), str(worlds), str(steps), str(in_a_row),
         ",".join(map(str, cores)), str(at)],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def rates(process) -> tuple[float, float]:
    wall, cpu = process.communicate()[0].split()
    return float(wall), float(cpu)


def row(name: str, wall: float, cpu: float, threads: int) -> str:
    return (f"| {name} | {wall:,.0f} | {wall / threads:,.0f} | {cpu:,.0f} | "
            f"{os.getloadavg()[0]:.1f} |")


def main() -> int:
    parser = argparse.ArgumentParser(description="a batch's rate a thread, against the same steps run apart")
    parser.add_argument("model", type=pathlib.Path, nargs="?", default=HUMANOID)
    parser.add_argument("--worlds", type=int, default=1024)
    parser.add_argument("--steps", type=int, default=1000)
    parser.add_argument("--steps-in-a-row", type=int, default=20,
                        help="steps a world takes in a row on one thread (a batch's rounds take 20 where they fit)")
    parser.add_argument("--cores", help="comma-separated cores of the pool (default: all the process may use)")
    args = parser.parse_args()
    cores = [int(c) for c in args.cores.split(",")] if args.cores else sorted(os.sched_getaffinity(0))
    share = max(1, args.worlds // len(cores))
    model = args.model.resolve()
    print(f"{model.name}: {args.worlds} worlds on {len(cores)} cores ({share} a core), {args.steps} steps a world")
    print("| run | world steps/s | a thread | per CPU second | load |")
    print("| --- | --- | --- | --- | --- |")
    print(row("alone, one world", *rates(start(model, 1, args.steps, args.steps_in_a_row, cores[:1], 0)), 1))
    print(row(f"{share} worlds on one thread",
              *rates(start(model, share, args.steps, args.steps_in_a_row, cores[:1], 0)), 1))
    # They load the model first, then all begin at once.
    at = time.time() + 5.0
    processes = [start(model, share, args.steps, args.steps_in_a_row, [core], at) for core in cores]
    side = [rates(process) for process in processes]
    wall = statistics.median(w for w, _ in side)
    print(row(f"{len(cores)} such processes side by side (median)", wall * len(cores),
              statistics.median(c for _, c in side), len(cores)))
    print(row(f"batch of {args.worlds}", *rates(start(model, args.worlds, args.steps, args.steps_in_a_row, cores, 0)),
              len(cores)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
