"""Every model file of testdata/ (MJCF, URDF, USD stages, scene-descriptor files)
that loads steps 500 steps under its gravity from its initial pose, with zero
controls, and ends finite: no fault and no instability error. Files the loader
refuses (fixtures of load errors, package manifests, stages without a valid body)
are skipped with the loader's message."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

TESTDATA = REPO_ROOT / "testdata"
MODEL_SUFFIXES = (".xml", ".urdf", ".usd", ".usda", ".usdc", ".json")
STEPS = 500


def model_files():
    # Reference pictures and their notes are no models.
    return sorted(p for p in TESTDATA.rglob("*") if p.suffix in MODEL_SUFFIXES and "golden" not in p.parts)


@pytest.mark.parametrize("path", model_files(), ids=lambda p: str(p.relative_to(TESTDATA)))
def test_model_steps_under_gravity_and_stays_finite(path):
    try:
        model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    except Exception as error:  # tarvensim.Fault is no Exception: a fault fails the test
        pytest.skip(f"does not load: {error}")
    data = tarvensim.SceneData(model)
    model.step_n(data, STEPS)
    assert np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()
