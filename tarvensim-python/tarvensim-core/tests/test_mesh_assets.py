"""An MJCF scene whose body collides through a mesh asset loads, cooks its mesh
and steps: the block falls onto the floor and stays there."""

import pytest

import tarvensim
from conftest import REPO_ROOT

MESH_BLOCK = REPO_ROOT / "testdata" / "mjcf" / "mesh_block.xml"


def test_mesh_block_falls_and_rests_on_its_face():
    model = tarvensim._load_model_from_mjcf_urdf_file(str(MESH_BLOCK))
    assert model.link_names == ["block"]
    data = tarvensim.SceneData(model)
    # Dropped from 0.3, the cube of half size 0.1 first falls freely until it touches
    # the floor at z = 0.1; semi-implicit Euler from rest: z_n = z0 − g·dt²·n(n+1)/2.
    dt, n = 0.005, 20
    model.step_n(data, n)
    assert data.dof_pos[2] == pytest.approx(0.3 - 9.81 * dt * dt * n * (n + 1) / 2, abs=1e-4)
    # After two simulated seconds it rests on a face, upright and still.
    model.step_n(data, 380)
    assert data.dof_pos[2] == pytest.approx(0.1, abs=5e-3)
    assert abs(data.dof_pos[0]) < 5e-3 and abs(data.dof_pos[1]) < 5e-3
    assert max(abs(v) for v in data.dof_vel) < 1e-2
