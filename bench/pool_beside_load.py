"""A batch `step_n` of humanoids beside a competing load, on the default pool (one worker
pinned to every core) and on an unpinned pool of as many workers
(`init_thread_pool(num_threads=N)`). The load is LOAD busy processes that this script
starts and ends; the pool is made once per process, so each run is a child process of
its own, pinned and unpinned alternating. Prints world steps per second of every run
with the machine's load average beside it, then the median of each placement. Run by
hand from the repository root:

    PYTHONPATH=build/python /usr/bin/python3 bench/pool_beside_load.py [--load 4] [--pairs 3] [--batch 1024] [--steps 100] [MODEL.xml]
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# One timed batch call in a fresh process; prints its world steps per second.
CHILD = """
import sys, time
import tarvensim
model_path, batch, steps, placement = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
if placement == "unpinned":
    tarvensim.init_thread_pool(num_threads=int(sys.argv[5]))
model = tarvensim._load_model_from_mjcf_urdf_file(model_path)
data = tarvensim.SceneData(model, [batch])
model.step_n(data, 5)
began = time.perf_counter()
model.step_n(data, steps)
print(batch * steps / (time.perf_counter() - began))
"""

BUSY = "while True: pass"


def load_average() -> str:
    return " ".join(f"{x:.1f}" for x in os.getloadavg())


def run(args, placement: str, workers: int) -> float:
    result = subprocess.run(
        [sys.executable, "-c", CHILD, args.model, str(args.batch), str(args.steps), placement, str(workers)],
        check=True, capture_output=True, text=True)
    return float(result.stdout.split()[-1])


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("model", nargs="?", default=str(ROOT / "examples/humanoid.xml"))
    parser.add_argument("--load", type=int, default=4, help="busy processes beside the batch (default 4)")
    parser.add_argument("--pairs", type=int, default=3, help="pinned/unpinned pairs (default 3)")
    parser.add_argument("--batch", type=int, default=1024)
    parser.add_argument("--steps", type=int, default=100)
    args = parser.parse_args()
    if min(args.pairs, args.batch, args.steps) < 1 or args.load < 0:
        parser.error("--pairs, --batch and --steps must be positive, --load not negative")
    workers = len(os.sched_getaffinity(0))
    print(f"{pathlib.Path(args.model).name}: step_n({args.batch} worlds, {args.steps}) on {workers} workers "
          f"beside {args.load} busy processes", flush=True)
    busy = [subprocess.Popen([sys.executable, "-c", BUSY]) for _ in range(args.load)]
    figures: dict[str, list[float]] = {"pinned": [], "unpinned": []}
    try:
        for pair in range(args.pairs):
            for placement in figures:
                rate = run(args, placement, workers)
                figures[placement].append(rate)
                print(f"  pair {pair + 1} {placement:>8}: {rate:10,.0f} steps/s   load average {load_average()}",
                      flush=True)
    finally:
        for process in busy:
            process.kill()
            process.wait()
    pinned, unpinned = (statistics.median(figures[p]) for p in ("pinned", "unpinned"))
    print(f"median: pinned {pinned:,.0f} steps/s, unpinned {unpinned:,.0f} steps/s ({unpinned / pinned:.2f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
