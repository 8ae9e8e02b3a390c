"""humanoid100's arms after its landing, in tarvensim and in MuJoCo 2.2.2 on the same file:
the largest speed of an arm link's origin at given times, from the file's state and from
starts with one of the humanoid's DOFs nudged by ±CHANGE in velocity (a chaotic landing's
figures over nearby starts), and per engine and time how many starts have an arm at 0.02 m/s
or more, the median and the largest. MuJoCo runs bench/mujoco_body_speeds.c, compiled here
against Debian's libmujoco-dev. Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/humanoid100_arm_speeds.py [--change 1e-3]
        [--times 6,12]
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

import numpy as np

import tarvensim

SAMPLE = pathlib.Path("/usr/share/mujoco/model/humanoid100/humanoid100.xml")
STEPPER = pathlib.Path(__file__).resolve().parent / "mujoco_body_speeds.c"
HUMANOID_DOFS, HUMANOID_LINKS = 27, 16  # then the 100 objects
ARM_PARTS = ("upper_arm", "lower_arm", "hand")
SWINGING = 0.02


def our_speeds(model, arms, nudge, steps_at):
    data = tarvensim.SceneData(model)
    if nudge is not None:
        velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
        velocities[nudge[0]] += np.float32(nudge[1])
        data.set_dof_vel(velocities)
    speeds, done = [], 0
    for steps in steps_at:
        model.step_n(data, steps - done)
        done = steps
        model.forward_kinematic(data)
        speeds.append(float(np.linalg.norm(model.get_link_linear_velocities(data, arms), axis=-1).max()))
    return speeds


def mujoco_speeds(stepper, names, nudge, steps_at):
    dof, change = nudge if nudge is not None else (-1, 0.0)
    every = int(np.gcd.reduce(steps_at))
    out = subprocess.run([str(stepper), str(SAMPLE), str(dof), repr(change), str(steps_at[-1]), str(every), *names],
                         capture_output=True, text=True, check=True)
    rows = [float(line) for line in out.stdout.split()]
    return [rows[steps // every - 1] for steps in steps_at]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--change", type=float, default=1e-3, help="the nudge to one starting velocity")
    parser.add_argument("--times", default="6,12", help="when to read the arms (s), ascending")
    args = parser.parse_args()
    if not SAMPLE.exists():
        sys.exit(f"no sample at {SAMPLE} (Debian's libmujoco-samples)")
    model = tarvensim._load_model_from_mjcf_urdf_file(str(SAMPLE))
    dt = model.options.timestep
    steps_at = [round(float(t) / dt) for t in args.times.split(",")]
    arms = [i for i, name in enumerate(model.link_names[:HUMANOID_LINKS]) if name.endswith(ARM_PARTS)]
    names = [model.link_names[i] for i in arms]
    nudges = [None] + [(dof, sign * args.change) for sign in (1, -1) for dof in range(HUMANOID_DOFS)]
    figures = {"tarvensim": [], "MuJoCo": []}
    with tempfile.TemporaryDirectory() as folder:
        stepper = pathlib.Path(folder) / "mujoco_body_speeds"
        subprocess.run(["cc", "-O2", str(STEPPER), "-o", str(stepper), "-lmujoco", "-lm"], check=True)
        for nudge in nudges:
            ours = our_speeds(model, arms, nudge, steps_at)
            theirs = mujoco_speeds(stepper, names, nudge, steps_at)
            figures["tarvensim"].append(ours)
            figures["MuJoCo"].append(theirs)
            print(f"start {'of the file' if nudge is None else nudge}: arms at " + ", ".join(
                f"{s * dt:g} s {a:.4f} (MuJoCo {b:.4f})" for s, a, b in zip(steps_at, ours, theirs)) + " m/s",
                flush=True)
    for engine, rows in figures.items():
        speeds = np.array(rows)
        for k, steps in enumerate(steps_at):
            column = speeds[:, k]
            print(f"{engine} at {steps * dt:g} s: an arm at {SWINGING} m/s or more in {(column >= SWINGING).sum()} of "
                  f"{len(column)} starts, median {np.median(column):.4f}, largest {column.max():.4f} m/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
