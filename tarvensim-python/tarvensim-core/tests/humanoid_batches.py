"""Batches of the example humanoid for the tests that step them from several threads or
stop them by a signal: the model, as a fixture a test module imports, worlds started
with random joint speeds, and the bytes of their state."""

import numpy as np
import pytest

import tarvensim
from conftest import EXAMPLE_HUMANOID


@pytest.fixture(scope="module")
def model():
    """The example humanoid, loaded once for each test module that imports this fixture."""
    return tarvensim._load_model_from_mjcf_urdf_file(str(EXAMPLE_HUMANOID))


def started_batch(model, worlds, seed):
    """`worlds` worlds at the model's initial positions, their joints turning at speeds
    drawn from [-0.5, 0.5) rad/s by a generator seeded with `seed`."""
    data = tarvensim.SceneData(model, [worlds])
    rng = np.random.default_rng(seed)
    data.set_dof_vel(rng.uniform(-0.5, 0.5, (worlds, model.num_dof_vel)).astype(np.float32))
    return data


def state_of(data):
    return data.dof_pos.tobytes() + data.dof_vel.tobytes()
