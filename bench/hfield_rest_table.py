"""Flat-bottomed bodies at rest on height fields: the whole table of cases.

A box, an upright cylinder, a hexagonal-prism hull and a lying capsule (as in
tarvensim-python/tarvensim-core/tests/test_hfield_rest.py, whose scenes it builds) on
flat, ramped (slope 0.15) and bumpy fields of 11, 41 and 81 samples a side, under PGS
and Newton: 72 cases, each 10 s at dt 0.002. For each it prints the lowest point's
range over the terrain from 5 s on, the largest speed and spin there, and whether the
case rests (lowest point within 0.5 mm, every speed under 1e-3 m/s); then the count. A
lying capsule on the bumps off the hollow's bottom line cannot rest: it counts when it rolls
as energy allows (`rolls_across_its_axis` in the test, whose comment gives the argument).
The test holds three of the nine fields; this runs all nine, and `--shift DX,DY` moves
every body's spot, so that a rule tuned to the test's spots shows what it does elsewhere,
and `--sides 15,21,31` resamples the fields at other resolutions.
`--mujoco` also steps each scene's file in MuJoCo 2.2.2 (bench/mujoco_rest.c, compiled
here against Debian's libmujoco-dev) and prints its largest speed and spin from 5 s on.

    PYTHONPATH=build/python /usr/bin/python3 bench/hfield_rest_table.py [--shift DX,DY]
        [--sides N,N,...] [--jobs N] [--mujoco] [WORD ...]

WORDs keep the cases naming each of them (a shape, "flat", "41", "pgs", ...).
"""

import argparse
import itertools
import multiprocessing
import pathlib
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tarvensim-python/tarvensim-core/tests"))
from test_hfield_rest import (  # noqa: E402
    FLAT_BOTTOMS, GROUNDS, capsule_roll_speed, resampled, rolls_across_its_axis, settle_on_field)
from tarvensim import vsd  # noqa: E402

SIDES = (11, 41, 81)
STEPPER = pathlib.Path(__file__).resolve().parent / "mujoco_rest.c"
SOLVERS = {"pgs": vsd.SolverType.PGS, "newton": vsd.SolverType.Newton}


def fields(sides=SIDES):
    """The test's terrains, heights and spots at every resolution of `sides`."""
    return {f"{name.split()[0]} {side} x {side}": resampled(name, side) for name in GROUNDS for side in sides}


def mujoco(stepper, scene):
    """MuJoCo's largest speed and spin of the scene's body, sampled as the table's are."""
    out = subprocess.run([str(stepper), str(scene), "5000", "2500", "10"], capture_output=True, text=True)
    if out.returncode != 0:
        return f"; MuJoCo failed: {out.stderr.strip()}"
    speed, spin = (float(v) for v in out.stdout.split())
    return f"; MuJoCo {speed:.2e} m/s, {spin:.2e} rad/s"


def run(case):
    shape, name, sides, solver, shift, stepper = case
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        gaps, speeds, spins = settle_on_field(folder, shape, name, fields(sides)[name], SOLVERS[solver], shift)
        rolling = shape == "capsule" and name.startswith("bumps")
        roll_speed = capsule_roll_speed(folder, shift) if rolling else 0.0
        reference = mujoco(stepper, folder / "scene.xml") if stepper else ""
    rests = bool(np.all(np.abs(gaps) < 5e-4) and speeds.max() < 1e-3)
    rolls = not rests and rolling and rolls_across_its_axis(gaps, speeds, spins, roll_speed)
    verdict = "rests" if rests else "rolls" if rolls else "MISS "
    roll = f" (v_roll {roll_speed:.2e})" if rolling else ""
    return (f"{verdict} {solver:6} {shape:8} on {name}: lowest point"
            f" {gaps.min() * 1e3:.3f} … {gaps.max() * 1e3:.3f} mm, speed ≤ {speeds.max():.2e} m/s{roll},"
            f" spin ≤ {spins.max():.2e} rad/s{reference}"), rests or rolls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shift", default="0,0", help="DX,DY added to every body's spot (m)")
    parser.add_argument("--sides", default=",".join(map(str, SIDES)), help="samples a side of the fields")
    parser.add_argument("--jobs", type=int, default=3, help="cases run at once (processes)")
    parser.add_argument("--mujoco", action="store_true", help="print MuJoCo 2.2.2's speeds beside each case")
    parser.add_argument("words", nargs="*", help="keep the cases naming each of these")
    args = parser.parse_args()
    shift = tuple(float(v) for v in args.shift.split(","))
    sides = tuple(int(v) for v in args.sides.split(","))
    with tempfile.TemporaryDirectory() as build:
        stepper = pathlib.Path(build) / "mujoco_rest" if args.mujoco else None
        if stepper:
            subprocess.run(["cc", "-O2", str(STEPPER), "-o", str(stepper), "-lmujoco", "-lm"], check=True)
        cases = [(shape, name, sides, solver, shift, stepper)
                 for shape, name, solver in itertools.product(FLAT_BOTTOMS, fields(sides), SOLVERS)
                 if all(word in (shape, solver, *name.split()) for word in args.words)]
        # Spawned, not forked: a forked child must not inherit the engine's worker pool.
        with ProcessPoolExecutor(args.jobs, mp_context=multiprocessing.get_context("spawn")) as pool:
            results = list(pool.map(run, cases))
    for line, _ in results:
        print(line)
    print(f"{sum(fine for _, fine in results)} of {len(results)} rest or roll as energy allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
