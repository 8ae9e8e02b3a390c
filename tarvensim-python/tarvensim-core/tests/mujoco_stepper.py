"""MuJoCo 2.2.2 (Debian's libmujoco, a test-only reference) through bench/mujoco_library.py's
ctypes declarations: a model loaded from MJCF text, started from a given state or its own,
stepped, and its qpos and qvel read."""

import ctypes
import pathlib
import sys
import tempfile

import numpy as np

from conftest import REPO_ROOT

sys.path.insert(0, str(REPO_ROOT / "bench"))
try:
    import mujoco_library
finally:
    sys.path.remove(str(REPO_ROOT / "bench"))


def library():
    """The library, or None where it is not installed."""
    try:
        return mujoco_library.mujoco_library()
    except OSError:
        return None


def stepped_state(mjcf: str, steps: int) -> tuple[np.ndarray, np.ndarray]:
    """(qpos, qvel) after `steps` steps of the model from its initial state."""
    positions, velocities = trajectory(mjcf, steps)
    return positions[-1], velocities[-1]


def trajectory(mjcf: str, steps: int, qpos=None, qvel=None) -> tuple[np.ndarray, np.ndarray]:
    """(qpos, qvel) at the start and after each of `steps` steps, rows (steps + 1, nq) and
    (steps + 1, nv), from the model's initial state with `qpos` and `qvel` put in where given."""
    lib = library()
    error = ctypes.create_string_buffer(1000)
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "model.xml"
        path.write_text(mjcf)
        model = lib.mj_loadXML(str(path).encode(), None, error, len(error))
    assert model, error.value.decode()
    data = lib.mj_makeData(model)
    try:
        sizes = mujoco_library.ModelHead.from_address(model)
        head = mujoco_library.DataHead.from_address(data)
        positions = np.ctypeslib.as_array(head.qpos, (sizes.nq,))
        velocities = np.ctypeslib.as_array(head.qvel, (sizes.nv,))
        if qpos is not None:
            positions[:] = qpos
        if qvel is not None:
            velocities[:] = qvel
        rows = [(positions.copy(), velocities.copy())]
        for _ in range(steps):
            lib.mj_step(model, data)
            rows.append((positions.copy(), velocities.copy()))
        return np.array([q for q, _ in rows]), np.array([v for _, v in rows])
    finally:
        lib.mj_deleteData(data)
        lib.mj_deleteModel(model)
