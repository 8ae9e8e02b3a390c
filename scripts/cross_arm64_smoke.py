"""The arm64 module's smoke run, under the arm64 interpreter that scripts/cross-arm64 runs in
qemu: MuJoCo's humanoid, a URDF arm (the panda of ../shared/real-robots when it is beside
the repository, else the two-link arm of testdata/) and a standing rope of 300 links, each
loaded and stepped from its initial state. A model whose state stops being finite fails
the run. Prints a line a model: its name, degrees of freedom, steps and the state's sum."""

import math
import pathlib
import sys
import tempfile

import numpy as np

import tarvensim

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
from compare_mujoco import ROPE_TIMESTEP, rope_urdf  # noqa: E402

HUMANOID = pathlib.Path("/usr/share/mujoco/model/humanoid/humanoid.xml")
PANDA = ROOT.parent / "shared/real-robots/example-robot-data/robots/panda_description/urdf/panda.urdf"
TWO_LINK = ROOT / "testdata/urdf/two_link.urdf"
ROPE_LINKS = 300
STEPS = 200


def step(name: str, path: pathlib.Path, timestep: float | None = None) -> bool:
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    if timestep is not None:
        model.options.timestep = timestep
    data = tarvensim.SceneData(model)
    for _ in range(STEPS):
        model.step(data)
    state = np.concatenate([data.dof_pos.ravel(), data.dof_vel.ravel()])
    total = float(state.sum(dtype=np.float64))
    print(f"smoke: {name}: {model.num_dof_vel} velocity DoFs, {STEPS} steps, state sum {total!r}", flush=True)
    return math.isfinite(total)


def main() -> int:
    arm = PANDA if PANDA.is_file() else TWO_LINK
    finite = [step("MuJoCo's humanoid", HUMANOID), step(f"URDF arm {arm.name}", arm)]
    with tempfile.TemporaryDirectory() as folder:
        rope = pathlib.Path(folder) / f"rope_{ROPE_LINKS}.urdf"
        rope.write_text(rope_urdf(ROPE_LINKS))
        finite.append(step(f"rope of {ROPE_LINKS} links", rope, ROPE_TIMESTEP))
    if not all(finite):
        print("smoke: a model's state is not finite", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
