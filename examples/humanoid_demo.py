"""The main job: a batch of humanoids under random motor controls.

Loads examples/humanoid.xml, steps a batch of worlds for a few simulated seconds
on all cores while drawing fresh random controls every few steps, and reports the
model, the batch, the throughput and how the torsos fell.

    PYTHONPATH=build/python /usr/bin/python3 examples/humanoid_demo.py --batch 128 --seconds 3
"""

import argparse
import dataclasses
import pathlib
import sys
import time
import xml.etree.ElementTree

import numpy as np

import tarvensim

HUMANOID = pathlib.Path(__file__).resolve().parent / "humanoid.xml"
TORSO = "torso"
# A torso whose centre drops below this height (m) has fallen; it starts at 1.3 m.
FALLEN_HEIGHT = 0.7
# Controls are held for this many steps before new ones are drawn.
STEPS_PER_CONTROL = 10


def load_humanoid(path: pathlib.Path = HUMANOID):
    """The compiled model and its time step in seconds (from the file's <option>)."""
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    option = xml.etree.ElementTree.parse(path).getroot().find("option")
    timestep = float(option.get("timestep")) if option is not None and option.get("timestep") else 0.002
    return model, timestep


@dataclasses.dataclass
class Run:
    """What a batch run measured."""

    batch: int
    steps: int
    wall_seconds: float
    start_heights: np.ndarray  # (batch,) torso height before the first step
    final_heights: np.ndarray  # (batch,)
    fall_steps: np.ndarray  # (batch,) first step with the torso below FALLEN_HEIGHT, -1 if never
    final_up: np.ndarray  # (batch, 3) the torso's up axis at the end

    @property
    def steps_per_second(self) -> float:
        return self.batch * self.steps / self.wall_seconds if self.wall_seconds > 0 else float("inf")


def torso_poses(model, data) -> np.ndarray:
    """(batch, 7): position then quaternion (x, y, z, w) of every world's torso."""
    return model.get_link_poses(data, [model.get_link_index(TORSO)])[:, 0]


def up_axis(quaternions: np.ndarray) -> np.ndarray:
    """The body z axis in world coordinates: the third column of the rotation matrix."""
    x, y, z, w = quaternions.T.astype(np.float64)
    return np.stack([2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)], axis=1)


def control_bounds(model) -> tuple[np.ndarray, np.ndarray]:
    """Each motor's control range; [-1, 1] for a motor whose control is not limited."""
    low, high = model.actuator_ctrl_limits
    return np.where(np.isfinite(low), low, -1.0), np.where(np.isfinite(high), high, 1.0)


def run_batch(model, batch: int, steps: int, seed: int = 0, progress=None) -> Run:
    """Steps `batch` worlds `steps` times under controls drawn uniformly from each
    motor's range; `progress(done_steps)` is called after every control period."""
    rng = np.random.default_rng(seed)
    low, high = control_bounds(model)
    data = tarvensim.SceneData(model, [batch])
    tarvensim.forward_kinematic(model, data)
    start = torso_poses(model, data)
    fall_steps = np.full(batch, -1)
    done = 0
    wall = 0.0
    while done < steps:
        chunk = min(STEPS_PER_CONTROL, steps - done)
        data.actuator_ctrls = rng.uniform(low, high, (batch, model.num_actuators)).astype(np.float32)
        began = time.perf_counter()
        model.step_n(data, chunk)
        wall += time.perf_counter() - began
        done += chunk
        heights = torso_poses(model, data)[:, 2]
        fall_steps[(fall_steps < 0) & (heights < FALLEN_HEIGHT)] = done
        if progress:
            progress(done)
    end = torso_poses(model, data)
    return Run(batch, steps, wall, start[:, 2], end[:, 2], fall_steps, up_axis(end[:, 3:]))


def progress_bar(total_steps: int, timestep: float, width: int = 40, stream=sys.stdout):
    """Redraws one bar line on a terminal; elsewhere (a log, a pipe) writes a line
    at every tenth of the run."""
    interactive = stream.isatty()
    shown_tenths = [0]

    def show(done: int) -> None:
        tenths = 10 * done // total_steps
        if not interactive and tenths == shown_tenths[0]:
            return
        shown_tenths[0] = tenths
        filled = width * done // total_steps
        bar = "#" * filled + "." * (width - filled)
        line = f"  [{bar}] {100 * done // total_steps:3d}%  {done * timestep:5.2f} s simulated"
        if interactive:
            stream.write("\r" + line + ("\n" if done == total_steps else ""))
        else:
            stream.write(line + "\n")
        stream.flush()

    return show


def fall_directions(up: np.ndarray) -> dict[str, int]:
    """Counts of the direction the torso leans to at the end: the dominant horizontal
    component of its up axis (+x forward, +y left), or upright within 30 degrees."""
    upright = up[:, 2] > np.cos(np.radians(30))
    horizontal = up[:, :2]
    along_x = np.abs(horizontal[:, 0]) >= np.abs(horizontal[:, 1])
    return {
        "upright": int(upright.sum()),
        "forward": int((~upright & along_x & (horizontal[:, 0] > 0)).sum()),
        "backward": int((~upright & along_x & (horizontal[:, 0] <= 0)).sum()),
        "left": int((~upright & ~along_x & (horizontal[:, 1] > 0)).sum()),
        "right": int((~upright & ~along_x & (horizontal[:, 1] <= 0)).sum()),
    }


def report(run: Run, timestep: float) -> str:
    fallen = run.fall_steps >= 0
    lines = [
        f"throughput: {run.batch * run.steps} world steps in {run.wall_seconds:.2f} s: "
        f"{run.steps_per_second:,.0f} steps/s "
        f"({run.steps_per_second * timestep:,.1f} simulated seconds per second)",
        f"torsos: start at {np.mean(run.start_heights):.2f} m; after {run.steps * timestep:.2f} s "
        f"mean {np.mean(run.final_heights):.2f} m, lowest {np.min(run.final_heights):.2f} m, "
        f"highest {np.max(run.final_heights):.2f} m",
        f"fallen (torso below {FALLEN_HEIGHT} m): {int(fallen.sum())} of {run.batch} "
        f"({100 * fallen.mean():.0f}%)",
    ]
    if fallen.any():
        times = run.fall_steps[fallen] * timestep
        lines.append(f"time to fall: first {times.min():.2f} s, median {np.median(times):.2f} s, "
                     f"last {times.max():.2f} s")
    directions = fall_directions(run.final_up)
    lines.append("leaning at the end: " + ", ".join(f"{name} {count}" for name, count in directions.items()))
    return "\n".join(lines)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", type=int, default=128, help="number of worlds (default 128)")
    parser.add_argument("--seconds", type=float, default=3.0, help="simulated seconds (default 3)")
    parser.add_argument("--seed", type=int, default=0, help="seed of the random controls")
    args = parser.parse_args(argv)
    if args.batch < 1 or args.seconds <= 0:
        parser.error("--batch must be at least 1 and --seconds positive")

    model, timestep = load_humanoid()
    steps = max(1, round(args.seconds / timestep))
    print(f"model: {HUMANOID.name}: {model.num_links} links, {model.num_joints} joints, "
          f"{model.num_actuators} motors, {model.num_geoms} geoms, "
          f"{model.num_dof_pos} position / {model.num_dof_vel} velocity DoFs, time step {timestep * 1000:g} ms")
    print(f"batch: {args.batch} worlds, {steps * timestep:.2f} s simulated each ({steps} steps), "
          f"random controls every {STEPS_PER_CONTROL * timestep * 1000:g} ms")
    run = run_batch(model, args.batch, steps, args.seed, progress_bar(steps, timestep))
    print(report(run, timestep))
    return 0


if __name__ == "__main__":
    sys.exit(main())
