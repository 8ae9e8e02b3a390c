"""Hashes of the state after every step, to check that a speed change keeps results bit for bit.

For each model: dof_pos and dof_vel hashed (SHA-256, first 16 hex digits) after every
step of one world from the initial state, and of a batch of 3 worlds started with
random velocities (fixed seed). The models are files of the repository and MuJoCo's, and
standing ropes of 100 and 400 links (bench/compare_mujoco.py's), whose batch swings them:
the long chains' kernels. Run before and after a change and compare the output:

    PYTHONPATH=build/python /usr/bin/python3 bench/step_hashes.py [NAME ...] > hashes.txt
"""

import hashlib
import pathlib
import sys
import tempfile

import numpy as np

import tarvensim

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
from compare_mujoco import ROPE_TIMESTEP, rope_urdf  # noqa: E402

# (name, file, steps of the one world, steps of the batch)
MODELS = [
    ("example_humanoid", ROOT / "examples/humanoid.xml", 600, 600),
    ("test_humanoid", ROOT / "testdata/mjcf/humanoid.xml", 600, 600),
    ("mujoco_humanoid", pathlib.Path("/usr/share/mujoco/model/humanoid/humanoid.xml"), 500, 500),
    ("box_pile", ROOT / "testdata/mjcf/box_pile_200.xml", 300, 150),
    ("free_sphere", ROOT / "testdata/mjcf/free_sphere.xml", 1000, 1000),
    ("equality", ROOT / "testdata/mjcf/equality_tendon_contact.xml", 600, 600),
    ("tendon_swing", ROOT / "testdata/mjcf/tendon_sensors_swing.xml", 300, 300),
]
# (name, links, steps of the one world, steps of the batch)
ROPES = [("rope_100", 100, 300, 300), ("rope_400", 400, 100, 100)]


def trajectory_hash(model, data, steps: int) -> str:
    h = hashlib.sha256()
    for _ in range(steps):
        model.step(data)
        h.update(data.dof_pos.tobytes())
        h.update(data.dof_vel.tobytes())
    return h.hexdigest()[:16]


def print_hashes(name: str, model, steps: int, batch_steps: int) -> None:
    one = trajectory_hash(model, tarvensim.SceneData(model), steps)
    batch = tarvensim.SceneData(model, [3])
    rng = np.random.default_rng(3)
    batch.set_dof_vel(rng.uniform(-0.5, 0.5, (3, model.num_dof_vel)).astype(np.float32))
    print(name, one, trajectory_hash(model, batch, batch_steps), flush=True)


def main() -> int:
    only = set(sys.argv[1:])
    for name, path, steps, batch_steps in MODELS:
        if not only or name in only:
            print_hashes(name, tarvensim._load_model_from_mjcf_urdf_file(str(path)), steps, batch_steps)
    with tempfile.TemporaryDirectory() as folder:
        for name, links, steps, batch_steps in ROPES:
            if only and name not in only:
                continue
            path = pathlib.Path(folder) / f"{name}.urdf"
            path.write_text(rope_urdf(links))
            model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
            model.options.timestep = ROPE_TIMESTEP
            print_hashes(name, model, steps, batch_steps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
