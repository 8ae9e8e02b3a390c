"""Stepping speed of tarvensim against MuJoCo on the same MJCF file, in one run.

MuJoCo's figures come from its `mujoco-testspeed` sample (Debian libmujoco-samples)
with no control noise, its load time and contact counts from libmujoco through ctypes
(bench/mujoco_library.py); tarvensim runs in this process. MuJoCo reads a copy of the
file in a temporary folder, without the attributes its version 2.2.2 refuses and with
its mesh folder absolute, so a robot is taken as published. Both step from the file's
initial state:

- load and compile: the fastest of a few loads of the file;
- one world, one thread: `step_n` on one world against testspeed with one thread;
- batch: `step_n` on a batch of worlds over the shared pool (all cores) against
  testspeed with one thread per core, total steps per second;
- contacts per step: the mean over the one-world run (and over its first and last 100
  steps) of tarvensim's contact count and MuJoCo's ncon;
- for tarvensim, the fixed cost of a call: a Python loop of `step(data)` on one world
  (calls/s) and one read of `SceneData.dof_pos` (µs).

A model whose MuJoCo data does not fit in memory once per core (the box pile's njmax
gives each thread 1.2 GB) runs MuJoCo's batch with --mujoco-threads K; its figure is
then also scaled linearly to all cores, a bound it cannot exceed.

With --rope N the model is a standing rope of N links instead of a file (`rope_urdf`), a
URDF both engines read (MuJoCo takes its 1 ms step from the file's <mujoco> element, which
tarvensim's reader passes over, so its step is set after loading; MuJoCo's MJCF reader
refuses a nesting that deep); the table gives µs a step of one world, the batch rows left
out (a batch of long ropes holds n² doubles a world).

With --solver NAME tarvensim steps with that solver type instead of the file's (for
a file that names none, MuJoCo's is Newton and tarvensim's PGS: --solver Newton compares
the two Newton solvers). With --pgs, MuJoCo also runs with its PGS solver at the given iterations and
tolerance (a copy of the file with those <option> attributes). Run by hand from the
repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/compare_mujoco.py MODEL.xml [--steps N] [--repeats N] [--pgs]
    PYTHONPATH=build/python /usr/bin/python3 bench/compare_mujoco.py --rope 400 --steps 200 --repeats 5

On a shared machine give --repeats 5 or more: the two alternate and each figure is
the median of its runs.
"""

import argparse
import ctypes
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree

import tarvensim
from tarvensim import vsd
from mujoco_library import mujoco_contact_counts, mujoco_copy, mujoco_library

TESTSPEED = "mujoco-testspeed"
LOAD_REPEATS = 5
ROPE_TIMESTEP = 0.001


def rope_urdf(links: int) -> str:
    """A standing rope: the first 10 g link hinged to the world 1 m up, each next one 2 cm
    above its parent, hinges about y with damping 0.01 and limits ±3 rad, each link a sphere
    of 5 mm radius (inertia 2/5 m r²) at its joint; every joint at 0, so the rope rests."""
    mass, radius = 0.01, 0.005
    inertia = 0.4 * mass * radius * radius
    link_body = (f'<inertial><mass value="{mass}"/><inertia ixx="{inertia}" iyy="{inertia}" izz="{inertia}" '
                 f'ixy="0" ixz="0" iyz="0"/></inertial>'
                 f'<collision><geometry><sphere radius="{radius}"/></geometry></collision>')
    parts = ['<robot name="rope">', f'<mujoco><option timestep="{ROPE_TIMESTEP!r}"/></mujoco>', '<link name="world"/>']
    parts += [f'<link name="l{k}">{link_body}</link>' for k in range(links)]
    for k in range(links):
        parent, height = ("world", 1.0) if k == 0 else (f"l{k - 1}", 0.02)
        parts.append(f'<joint name="j{k}" type="revolute"><parent link="{parent}"/><child link="l{k}"/>'
                     f'<origin xyz="0 0 {height}"/><axis xyz="0 1 0"/><limit lower="-3" upper="3"/>'
                     f'<dynamics damping="0.01"/></joint>')
    parts.append("</robot>")
    return "\n".join(parts)


def testspeed(path: pathlib.Path, steps: int, threads: int) -> float:
    """Total steps per second of `threads` worlds of `steps` steps each."""
    out = subprocess.run([TESTSPEED, str(path), str(steps), str(threads), "0"], capture_output=True, text=True,
                         check=True, cwd=tempfile.gettempdir()).stdout
    rate = re.search(r"(?:Total steps|Steps) per second\s*:\s*([\d.]+)", out)
    # It prints whole steps per second: below a thousand, its time per step (in ms, four
    # decimals) is the finer figure.
    step_ms = re.search(r"(?:Total time|Time) per step\s*:\s*([\d.]+) ms", out)
    if rate is None:
        sys.exit(f"{TESTSPEED} printed no rate:\n{out}")
    figure = float(rate.group(1))
    if figure < 1000 and step_ms is not None and float(step_ms.group(1)) > 0:
        figure = 1e3 / float(step_ms.group(1))
    return figure


def mujoco_load_seconds(path: pathlib.Path) -> float:
    """The fastest of a few mj_loadXML calls (parse and compile) on the file."""
    lib = mujoco_library()
    error = ctypes.create_string_buffer(1000)
    best = float("inf")
    for _ in range(LOAD_REPEATS):
        began = time.perf_counter()
        model = lib.mj_loadXML(str(path).encode(), None, error, len(error))
        best = min(best, time.perf_counter() - began)
        if not model:
            sys.exit(f"MuJoCo cannot load {path}: {error.value.decode()}")
        lib.mj_deleteModel(model)
    return best


def tarvensim_load(path: pathlib.Path, solver: str | None = None):
    """The compiled model and the fastest of a few loads; `solver` names a solver type
    (vsd.SolverType) to use instead of the file's."""
    best = float("inf")
    for _ in range(LOAD_REPEATS):
        began = time.perf_counter()
        if solver is None:
            model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
        else:
            world = vsd._from_mjcf_urdf_file(str(path))
            world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
            model = vsd.build(world)
        best = min(best, time.perf_counter() - began)
    return model, best


def step_n_rate(model, batch: list[int], steps: int) -> float:
    """Total world steps per second of one `step_n` call from the initial state."""
    data = tarvensim.SceneData(model, batch)
    worlds = batch[0] if batch else 1
    began = time.perf_counter()
    model.step_n(data, steps)
    return worlds * steps / (time.perf_counter() - began)


def step_call_rate(model, calls: int) -> float:
    """Python calls of `step(data)` on one world per second."""
    data = tarvensim.SceneData(model)
    model.step(data)
    step = model.step
    began = time.perf_counter()
    for _ in range(calls):
        step(data)
    return calls / (time.perf_counter() - began)


def dof_pos_read_seconds(model, reads: int = 20000) -> float:
    """Seconds per read of `SceneData.dof_pos`, after one untimed read (the first
    array the module makes imports NumPy's C interface, some 50 ms once)."""
    data = tarvensim.SceneData(model)
    data.dof_pos
    began = time.perf_counter()
    for _ in range(reads):
        data.dof_pos
    return (time.perf_counter() - began) / reads


def write_pgs_copy(path: pathlib.Path, iterations: int, tolerance: float, copy: pathlib.Path) -> None:
    """Writes to `copy` the file with an <option> that selects PGS at the given
    iterations and tolerance."""
    tree = xml.etree.ElementTree.parse(path)
    root = tree.getroot()
    option = root.find("option")
    if option is None:
        option = xml.etree.ElementTree.Element("option")
        root.insert(0, option)
    option.set("solver", "PGS")
    option.set("iterations", str(iterations))
    option.set("tolerance", repr(tolerance))
    tree.write(copy)


def our_contact_counts(model, steps: int) -> list[int]:
    """tarvensim's contacts after each of `steps` steps of one world from the initial state."""
    data = tarvensim.SceneData(model)
    query = model.get_contact_query(data)
    counts = []
    for _ in range(steps):
        model.step(data)
        counts.append(int(query.num_contacts))
    return counts


def contacts_row(ours: list[int], theirs: list[int]) -> str:
    """Contacts per step over the run, and over its first and last 100 steps."""
    def figures(counts):
        mean = statistics.fmean
        return f"{mean(counts):.1f} (first 100 steps {mean(counts[:100]):.1f}, last 100 {mean(counts[-100:]):.1f})"
    ratio = statistics.fmean(ours) / max(statistics.fmean(theirs), 1e-9)
    return f"| contacts per step over {len(ours)} steps | {figures(ours)} | {figures(theirs)} | {ratio:.2f}× |"


def linear_bound(rate: float, threads: int, all_threads: int) -> float:
    """An upper bound of MuJoCo's all-thread batch figure from a run on fewer threads:
    its worlds are independent, so each added thread adds at most one thread's share
    (rate / threads). Used where all threads do not fit in memory (each holds an mjData)."""
    return rate * all_threads / threads


def row(name: str, ours: float, theirs: float, unit: str) -> str:
    ratio = ours / theirs if theirs > 0 else float("inf")
    return f"| {name} | {ours:,.0f} {unit} | {theirs:,.0f} {unit} | {ratio:.2f}× |"


def compare_rope(links: int, steps: int, repeats: int) -> int:
    """One world of the rope in both engines, alternating, in µs a step."""
    with tempfile.TemporaryDirectory() as folder:
        urdf = pathlib.Path(folder) / f"rope_{links}.urdf"
        urdf.write_text(rope_urdf(links))
        model, our_load = tarvensim_load(urdf)
        model.options.timestep = ROPE_TIMESTEP
        their_load = mujoco_load_seconds(urdf)
        runs = [(testspeed(urdf, steps, 1), step_n_rate(model, [], steps)) for _ in range(repeats)]
    one_theirs, one_ours = (statistics.median(figure) for figure in zip(*runs))
    print(f"standing rope of {links} links ({model.num_dof_vel} velocity DoFs), {steps} steps of "
          f"{ROPE_TIMESTEP * 1e3:g} ms, median of {repeats} alternating runs")
    print("| | tarvensim | MuJoCo | ratio |")
    print("| --- | --- | --- | --- |")
    print(f"| load and compile | {our_load * 1e3:.1f} ms | {their_load * 1e3:.1f} ms | "
          f"{their_load / our_load:.2f}× faster |")
    print(f"| one world, one thread | {1e6 / one_ours:,.1f} µs a step | {1e6 / one_theirs:,.1f} µs a step | "
          f"{one_ours / one_theirs:.2f}× |")
    return 0


def main() -> int:
    parser = argparse.ArgumentParser(description="tarvensim against mujoco-testspeed on one MJCF file")
    parser.add_argument("model", type=pathlib.Path, nargs="?", help="MJCF file")
    parser.add_argument("--rope", type=int, metavar="N", help="instead of a file, a standing rope of N links")
    parser.add_argument("--steps", type=int, default=2000, help="steps of the one-world runs")
    parser.add_argument("--batch", type=int, default=1024, help="worlds of tarvensim's batch")
    parser.add_argument("--batch-steps", type=int, default=200, help="steps of each world in the batch runs")
    parser.add_argument("--mujoco-threads", type=int, default=None,
                        help="threads of MuJoCo's batch run (default: all cores); each holds a full mjData. "
                             "With fewer than all, a row also gives the ratio against MuJoCo's figure scaled "
                             "linearly to all threads, an upper bound of what it would reach")
    parser.add_argument("--repeats", type=int, default=1,
                        help="alternating runs of each stepping figure; the table gives their medians")
    parser.add_argument("--calls", type=int, default=2000, help="Python step(data) calls to time")
    parser.add_argument("--solver", choices=["PGS", "PGSIMPR", "Newton"],
                        help="tarvensim's solver type instead of the file's (MuJoCo keeps the file's, "
                             "Newton unless it names another)")
    parser.add_argument("--pgs", action="store_true", help="also run MuJoCo with PGS")
    parser.add_argument("--pgs-iterations", type=int, default=100)
    parser.add_argument("--pgs-tolerance", type=float, default=1e-4)
    args = parser.parse_args()
    if (args.model is None) == (args.rope is None):
        parser.error("give an MJCF file or --rope N")
    if args.rope is not None:
        if args.rope < 1:
            parser.error("--rope needs at least one link")
        return compare_rope(args.rope, args.steps, args.repeats)
    path = args.model.resolve()
    # MuJoCo reads a copy without the attributes 2.2.2 refuses, its mesh folder absolute.
    with tempfile.TemporaryDirectory() as folder:
        return compare_file(args, path, mujoco_copy(path, pathlib.Path(folder)))


def compare_file(args, path: pathlib.Path, theirs: pathlib.Path) -> int:
    """The table for one file: `path` as tarvensim reads it, `theirs` MuJoCo's copy."""
    threads = len(os.sched_getaffinity(0))
    mujoco_threads = args.mujoco_threads or threads

    model, our_load = tarvensim_load(path, args.solver)
    their_load = mujoco_load_seconds(theirs)
    # MuJoCo and tarvensim alternate, so that a change in the machine's load between
    # runs reaches both; each figure is the median of its runs.
    runs = [(testspeed(theirs, args.steps, 1), step_n_rate(model, [], args.steps),
             testspeed(theirs, args.batch_steps, mujoco_threads), step_n_rate(model, [args.batch], args.batch_steps))
            for _ in range(args.repeats)]
    one_theirs, one_ours, batch_theirs, batch_ours = (statistics.median(figure) for figure in zip(*runs))

    print(f"{path.name}: {model.num_dof_vel} velocity DoFs; {threads} threads"
          + (f"; tarvensim with {args.solver}" if args.solver else ""))
    print("| | tarvensim | MuJoCo | ratio |")
    print("| --- | --- | --- | --- |")
    print(f"| load and compile | {our_load * 1e3:.1f} ms | {their_load * 1e3:.1f} ms | "
          f"{their_load / our_load:.2f}× faster |")
    print(row("one world, one thread", one_ours, one_theirs, "steps/s"))
    batch_label = f"batch: {args.batch} worlds on {threads} threads, MuJoCo {mujoco_threads} worlds on {mujoco_threads}"
    print(row(batch_label, batch_ours, batch_theirs, "steps/s"))
    if mujoco_threads < threads:
        print(row(f"{batch_label}, MuJoCo scaled to {threads}", batch_ours,
                  linear_bound(batch_theirs, mujoco_threads, threads), "steps/s"))
    if args.pgs:
        pgs = theirs.with_name(f"pgs_{theirs.name}")
        write_pgs_copy(theirs, args.pgs_iterations, args.pgs_tolerance, pgs)
        one_pgs = testspeed(pgs, args.steps, 1)
        batch_pgs = testspeed(pgs, args.batch_steps, mujoco_threads)
        label = f"PGS {args.pgs_iterations} iterations, tolerance {args.pgs_tolerance:g}"
        print(row(f"one world, one thread (MuJoCo {label})", one_ours, one_pgs, "steps/s"))
        print(row(f"{batch_label} (MuJoCo {label})", batch_ours, batch_pgs, "steps/s"))
        if mujoco_threads < threads:
            print(row(f"{batch_label}, MuJoCo scaled to {threads} ({label})", batch_ours,
                      linear_bound(batch_pgs, mujoco_threads, threads), "steps/s"))
    print(contacts_row(our_contact_counts(model, args.steps), mujoco_contact_counts(theirs, args.steps)))
    print(f"tarvensim Python loop of step(data) on one world: {step_call_rate(model, args.calls):,.0f} calls/s")
    print(f"tarvensim SceneData.dof_pos read on one world: {dof_pos_read_seconds(model) * 1e6:.2f} µs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
