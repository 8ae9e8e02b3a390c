"""Whether a resting model's step costs the same every time: the spread of single steps of
a standing rope at rest (`compare_mujoco.rope_urdf`, every velocity 0).

For each rope length, RUNS runs of STEPS single `step(data)` calls, each timed alone, each
run in a fresh process pinned to one core (so that every run meets its own memory layout);
for each run the median step, the mean, the slowest, and the share of steps over 1.5 times
the median (a steady step keeps that under 1 %), with the share of those during which the
kernel did not preempt the process (no involuntary context switch, `ru_nivcsw`): on a
shared machine another process given the core shows as slow steps too, and those are
the slow steps the step itself makes; the share of steps that took a page fault
(`ru_minflt`), memory the step touched anew; and, of the slow steps, the share beside which
a reference of fixed work (a SHA-256 of 16 KiB, timed right after the step, in the L1 and
touching nothing of the step's) was slow as well: a core slowed by its host (its clock, a
busy sibling thread) slows both, a step doing more slows only itself; and the local timer
interrupts the core took during the run (`/proc/interrupts`' LOC row), as a share of the
steps: a step that a tick lands in is slowed by what the tick costs, so where a tick costs
more than half a step, that share is a floor for the slow steps. After its steps, each run
keeps its core busy for a second and counts the times it was taken away for over 5 µs (a
tick, or the host's own work, which the guest does not see): that rate times the median
step is the share of steps a pause would land in, which the slow steps come to where a
pause costs a step more than half its length. The host's load is printed beside every run.

With --mujoco, each run of ours is followed by one of MuJoCo's `mj_step` on the same URDF
(libmujoco through ctypes, one call a step, as ours is one Python call), measured alike
but for the rest check, which reads no MuJoCo state: what the host makes of a step of
the same length is then seen beside what it makes of ours (MuJoCo's 50-link step takes
about as long as our 100-link one).

With --fixed-work, each run of ours is followed by one of a fixed work as long as its
median step: a SHA-256 of a block sized from the run's own reference (the 16 KiB one,
scaled by the median step over the reference's median), timed alike. It touches no memory
but its block and does the same operations every time, so its share of slow iterations is
what the host alone makes of work of that length: about the least that any step of that
length can have there.

    PYTHONPATH=build/python /usr/bin/python3 bench/rope_step_spread.py [--links 100 200] [--runs 5]
        [--steps 1000] [--core K] [--mujoco] [--fixed-work]
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

BENCH = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH))
from compare_mujoco import ROPE_TIMESTEP, rope_urdf  # noqa: E402

SLOW = 1.5
# The reference work's block, a SHA-256 of which is timed after every step.
REFERENCE_BYTES = 16384

COLUMNS = ["engine", "run", "median µs", "mean µs", "slowest µs", f"steps over {SLOW}× median",
           "of them not preempted", "steps with a page fault", "of them with the reference slow too",
           "timer ticks on the core", "pauses of the busy core a second", "steps a pause would land in",
           "at rest", "load (1 min)"]

# Each engine's set-up: a `step` taking no argument and a `resting()` (None where unknown).
OURS = """
import tarvensim
model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
model.options.timestep = float(sys.argv[3])
data = tarvensim.SceneData(model)
step = functools.partial(model.step, data)
def resting():
    return bool(abs(data.dof_vel).max() == 0.0)
"""

MUJOCO = f"""
import ctypes
sys.path.insert(0, {str(BENCH)!r})
from mujoco_library import mujoco_library
lib = mujoco_library()
error = ctypes.create_string_buffer(1000)
mj_model = lib.mj_loadXML(sys.argv[1].encode(), None, error, len(error))
if not mj_model:
    sys.exit(f"MuJoCo refused {{sys.argv[1]}}: {{error.value.decode()}}")
mj_data = lib.mj_makeData(mj_model)
if not mj_data:
    sys.exit("MuJoCo could not make the data of its model")
step = functools.partial(lib.mj_step, mj_model, mj_data)
def resting():
    return None
"""

# A SHA-256 of a block of sys.argv[4] bytes a step: work of a fixed length.
FIXED_WORK = """
import hashlib
block = bytes(int(sys.argv[4]))
def step():
    hashlib.sha256(block).digest()
def resting():
    return None
"""

CHILD = """
import array, functools, hashlib, json, os, resource, statistics, sys, time
%s
def timer_ticks():
    # The local timer interrupts this process's core has taken; None where not readable.
    core = min(os.sched_getaffinity(0))
    try:
        for line in open("/proc/interrupts").read().splitlines()[1:]:
            fields = line.split()
            if fields and fields[0] == "LOC:":
                return int(fields[1 + core])
    except (OSError, IndexError, ValueError):
        pass
    return None
def core_pauses(seconds=1.0, over_ns=5000):
    # How often a core kept busy is taken away for over 5 µs (a tick, the host's work), a second.
    count = 0
    last = time.perf_counter_ns()
    end = last + int(seconds * 1e9)
    while last < end:
        now = time.perf_counter_ns()
        count += now - last > over_ns
        last = now
    return count / seconds
reference = bytes(%d)
# Every result has its place before the first step: a list grown as the run goes (or the
# integers it keeps) would have the loop touch fresh pages, counted as the steps' faults.
steps = int(sys.argv[2])
times = array.array("q", bytes(8 * steps))
references = array.array("q", bytes(8 * steps))
switched = [False] * steps
faulted = [False] * steps
ticks_before = timer_ticks()
for k in range(steps):
    before = resource.getrusage(resource.RUSAGE_THREAD)
    began = time.perf_counter_ns()
    step()
    ended = time.perf_counter_ns()
    after = resource.getrusage(resource.RUSAGE_THREAD)
    reference_began = time.perf_counter_ns()
    hashlib.sha256(reference).digest()
    references[k] = time.perf_counter_ns() - reference_began
    times[k] = ended - began
    switched[k] = after.ru_nivcsw != before.ru_nivcsw
    faulted[k] = after.ru_minflt != before.ru_minflt
ticks_after = timer_ticks()
ticks = None if ticks_before is None or ticks_after is None else ticks_after - ticks_before
pauses = core_pauses()
median = statistics.median(times)
slow = [t > %r * median for t in times]
reference_median = statistics.median(references)
host_slow = [s and r > %r * reference_median for s, r in zip(slow, references)]
print(json.dumps({"median": median, "reference_median": reference_median, "mean": statistics.mean(times),
                  "max": max(times),
                  "slow": sum(slow) / len(times),
                  "slow_unswitched": sum(s and not w for s, w in zip(slow, switched)) / len(times),
                  "faulting": sum(faulted) / len(times),
                  "reference_slow": sum(host_slow) / max(1, sum(slow)),
                  "ticks": None if ticks is None else ticks / len(times),
                  "pauses": pauses, "paused": min(1.0, pauses * median / 1e9),
                  "resting": resting()}))
"""


def ticks_text(share) -> str:
    return "n/a" if share is None else f"{share * 100:.1f} %"


def resting_text(resting) -> str:
    return "n/a" if resting is None else ("yes" if resting else "no")


def one_run(engine: str, urdf: pathlib.Path, steps: int, core: int, *more: str) -> dict:
    child = CHILD % (engine, REFERENCE_BYTES, SLOW, SLOW)
    done = subprocess.run(["taskset", "-c", str(core), sys.executable, "-c", child, str(urdf), str(steps),
                           repr(ROPE_TIMESTEP), *more], capture_output=True, text=True)
    if done.returncode != 0:
        how = f"signal {-done.returncode}" if done.returncode < 0 else f"exit status {done.returncode}"
        sys.exit(f"a run failed ({how}):\n{done.stderr}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def fixed_work_bytes(figures: dict) -> int:
    """The block whose SHA-256 takes as long as the run's median step, in whole 64-byte blocks."""
    blocks = REFERENCE_BYTES / 64 * figures["median"] / figures["reference_median"]
    return 64 * max(1, round(blocks))


def row(name: str, run: int, figures: dict) -> str:
    return (f"| {name} | {run} | {figures['median'] / 1e3:.1f} | {figures['mean'] / 1e3:.1f} | "
            f"{figures['max'] / 1e3:.1f} | {figures['slow'] * 100:.1f} % | {figures['slow_unswitched'] * 100:.1f} % | "
            f"{figures['faulting'] * 100:.1f} % | {figures['reference_slow'] * 100:.0f} % | "
            f"{ticks_text(figures['ticks'])} | {figures['pauses']:.0f} | {figures['paused'] * 100:.1f} % | "
            f"{resting_text(figures['resting'])} | {os.getloadavg()[0]:.1f} |")


def main() -> int:
    parser = argparse.ArgumentParser(description="spread of single steps of a resting rope")
    parser.add_argument("--links", type=int, nargs="+", default=[100, 200])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--steps", type=int, default=1000)
    parser.add_argument("--core", type=int, default=min(os.sched_getaffinity(0)))
    parser.add_argument("--mujoco", action="store_true", help="follow each run with one of MuJoCo's")
    parser.add_argument("--fixed-work", action="store_true",
                        help="follow each run of ours with one of a fixed work as long as its median step")
    args = parser.parse_args()
    others = [("MuJoCo", MUJOCO)] if args.mujoco else []
    with tempfile.TemporaryDirectory() as folder:
        for links in args.links:
            urdf = pathlib.Path(folder) / f"rope_{links}.urdf"
            urdf.write_text(rope_urdf(links))
            print(f"rope of {links} links, {args.steps} single steps a run, core {args.core}")
            print("| " + " | ".join(COLUMNS) + " |")
            print("|" + " --- |" * len(COLUMNS))
            for run in range(1, args.runs + 1):
                ours = one_run(OURS, urdf, args.steps, args.core)
                print(row("tarvensim", run, ours), flush=True)
                for name, engine in others:
                    print(row(name, run, one_run(engine, urdf, args.steps, args.core)), flush=True)
                if args.fixed_work:
                    work = one_run(FIXED_WORK, urdf, args.steps, args.core, str(fixed_work_bytes(ours)))
                    print(row("fixed work", run, work), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
