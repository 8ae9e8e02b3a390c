"""A robot stepped from its initial pose with zero controls, in tarvensim and in MuJoCo
on the same MJCF file, in one run: the worst joint speed (the DOFs after a free root),
which joint and at which step, the final base height, and the worst speed of a link's
origin over the last second of the run (a robot at rest stays below 0.1 m/s) with that
link.

tarvensim runs the file under its own solver settings and under PGS and Newton; a run
that becomes unstable prints the step and DOF it names. MuJoCo runs the small stepper
bench/mujoco_landing.c, compiled here against Debian's libmujoco-dev, on a copy of the
file with the attributes its version 2.2.2 does not know removed and the mesh folder
made absolute. Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/landing_mujoco.py [MODEL.xml] [--steps N]

Without a model it takes the humanoid with two hands of ../shared/real-robots.
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

import numpy as np

import tarvensim
from mujoco_library import mujoco_copy
from tarvensim import vsd

ROOT = pathlib.Path(__file__).resolve().parent.parent
HUMANOID = ROOT.parent / "shared/real-robots/unitree_ros/robots/h1_2_description/h1_2.xml"
STEPPER = ROOT / "bench/mujoco_landing.c"
SOLVERS = {"own settings": None, "PGS": vsd.SolverType.PGS, "Newton": vsd.SolverType.Newton}


def dof_names(model) -> dict[int, str]:
    names = {}
    for name, first, count in zip(model.joint_names, model.joint_dof_vel_indices, model.joint_dof_vel_nums):
        for k in range(count):
            names[first + k] = name
    return names


def run_tarvensim(path: pathlib.Path, solver, steps: int) -> str:
    world = vsd._from_mjcf_urdf_file(str(path))
    if solver is not None:
        world.simulate_option.solver_type = solver
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    first = 6 if model.num_dof_vel > model.num_dof_pos - 1 else 0
    last_second = round(1.0 / model.options.timestep)
    worst, worst_dof, worst_step = 0.0, -1, 0
    settled, settled_link = 0.0, -1
    for step in range(1, steps + 1):
        try:
            model.step(data)
        except RuntimeError as error:
            return f"{error}"
        v = np.abs(np.asarray(data.dof_vel)[first:])
        k = int(v.argmax())
        if v[k] > worst:
            worst, worst_dof, worst_step = float(v[k]), k + first, step
        if step > steps - last_second:
            speeds = np.linalg.norm(model.get_link_linear_velocities(data), axis=1)
            if speeds.max() > settled:
                settled, settled_link = float(speeds.max()), int(speeds.argmax())
    name = dof_names(model).get(worst_dof, "-")
    link = model.link_names[settled_link] if settled_link >= 0 else "-"
    return (f"worst joint speed {worst:8.1f} rad/s ({name}, step {worst_step}), base z {data.dof_pos[2]:.3f} m, "
            f"last second's worst link speed {settled:.3f} m/s ({link})")


def run_mujoco(path: pathlib.Path, steps: int) -> str:
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        stepper = folder / "mujoco_landing"
        subprocess.run(["cc", "-O2", str(STEPPER), "-o", str(stepper), "-lmujoco", "-lm"], check=True)
        out = subprocess.run([str(stepper), str(mujoco_copy(path, folder)), str(steps)], capture_output=True,
                             text=True)
        if out.returncode != 0:
            return f"failed: {out.stderr.strip()}"
        worst, _, joint, step, z, settled, body = out.stdout.split()
        return (f"worst joint speed {float(worst):8.1f} rad/s ({joint}, step {step}), base z {float(z):.3f} m, "
                f"last second's worst link speed {float(settled):.3f} m/s ({body})")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("model", nargs="?", type=pathlib.Path, default=HUMANOID)
    parser.add_argument("--steps", type=int, default=2000)
    args = parser.parse_args()
    if not args.model.exists():
        sys.exit(f"no model file at {args.model}")
    print(f"{args.model.name}, {args.steps} steps from the initial pose, zero controls")
    for label, solver in SOLVERS.items():
        print(f"  tarvensim ({label}): {run_tarvensim(args.model, solver, args.steps)}", flush=True)
    print(f"  MuJoCo 2.2.2:            {run_mujoco(args.model, args.steps)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
