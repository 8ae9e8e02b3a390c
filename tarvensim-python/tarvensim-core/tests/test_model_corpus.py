"""Every model file of testdata/ (MJCF, URDF, USD stages, scene-descriptor files)
that loads steps 500 steps under its gravity from its initial pose, with zero
controls, and ends finite: no fault and no instability error. The files the loader
refuses (fixtures of load errors, package manifests, stages without a valid body,
scenes whose assets their tests write elsewhere) are listed with the start of the
error each gives; any other load error fails."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

TESTDATA = REPO_ROOT / "testdata"
MODEL_SUFFIXES = (".xml", ".urdf", ".usd", ".usda", ".usdc", ".json")
STEPS = 500
# Fewer would mean files went missing from the search, or models stopped loading.
MIN_MODELS_STEPPED = 80

# The start of each refusal, after "failed to load scene, "; {file} stands for the
# file's absolute path, {testdata} for the folder's.
COMPILE_USD = "failed to compile USD `{file}`: "
REFUSED = {
    "mjcf/reader/broken.xml": "include element must have `file` attribute",
    "scenes/height_field.json": "Asset loading failed: read_to_buf failed: {testdata}/scenes/terrain/valley.png",
    "scenes/mesh_assets.json": "Asset loading failed: read_to_buf failed: {testdata}/scenes/meshes/bowl.obj",
    "scenes/showcase.json": "Asset loading failed: read_to_buf failed: {testdata}/scenes/meshes/shell.obj",
    "tarvenapp/loading/scenes/bad_mesh.xml": "Asset loading failed: OBJ model `unnamed_object` refers to position 2 of 1",
    "tarvenapp/loading/scenes/broken.xml": "Start-end tags mismatch at line: 4",
    "tarvenapp/loading/scenes/s.xml": "Invalid path `{testdata}/tarvenapp/loading/scenes/meshes/../a.obj`",
    "tarvenapp/loading/scenes/two_missing.json":
        "Asset loading failed: read_to_buf failed: {testdata}/tarvenapp/loading/scenes/missing/first.obj",
    "tarvenapp/view/missing_mesh.json":
        "Asset loading failed: read_to_buf failed: {testdata}/tarvenapp/view/assets/base_4.obj",
    "tarvenapp/view/missing_mesh.xml": "Invalid path `{testdata}/tarvenapp/view/assets/base_4.obj`",
    "urdf/package.xml": "unexpected root element `package`; expected <mujoco>",
    "usd/arcs/broken.usda": COMPILE_USD + "{file}:3:1: expected '}}', found end of file",
    "usd/grammar/grammar.usda": 'Dynamic link "/World" must have positive mass, got 0',
    "usd/grammar/grammar.usdc": 'Dynamic link "/World" must have positive mass, got 0',
    "usd/composition/gripper.usda": 'Dynamic link "/Gripper" must have positive mass, got 0',
    "usd/composition/gripper.usdc": 'Dynamic link "/Gripper" must have positive mass, got 0',
    "usd/scene/collection.usda": 'Dynamic link "/World/Base" must have positive mass, got 0',
    "usd/scene/collection.usdc": 'Dynamic link "/World/Base" must have positive mass, got 0',
    **{
        f"usd/composition/{name}.{kind}": COMPILE_USD + "{file}: joint " + joint + " target " + base
        + " is not a collected rigid body"
        for name, joint, base in (
            ("overrides", "/World/Robot1/Joint", "/World/Robot1/Base"),
            ("robot", "/Robot/Joint", "/Robot/Base"),
            ("scene", "/World/Robot1/Joint", "/World/Robot1/Base"),
        )
        for kind in ("usda", "usdc")
    },
    **{
        f"usd/scene/{name}.{kind}": COMPILE_USD + cause
        for name, cause in (
            ("bodies", "integer attribute /HugeCount.physxArticulation:solverPositionIterationCount is out of i64 range"),
            ("geometry", 'invalid UsdGeom axis "y" on /LowerAxis'),
            ("joints", "joint relationship /TwoBodies.physics:body0 has 2 targets"),
            ("link_tree", "failed to decompose world transform for /ShearedBody"),
            ("shading", "expected asset attribute /Shaders/BadTexture.inputs:diffuse_texture"),
        )
        for kind in ("usda", "usdc")
    },
}


def model_files():
    # Reference pictures and their notes are no models.
    return sorted(p for p in TESTDATA.rglob("*") if p.suffix in MODEL_SUFFIXES and "golden" not in p.parts)


def relative(path):
    return path.relative_to(TESTDATA).as_posix()


def test_the_refused_files_exist_and_enough_models_remain():
    names = {relative(p) for p in model_files()}
    assert sorted(set(REFUSED) - names) == []
    assert len(names - set(REFUSED)) >= MIN_MODELS_STEPPED


@pytest.mark.parametrize("path", [p for p in model_files() if relative(p) in REFUSED], ids=relative)
def test_the_loader_refuses_the_fixtures_of_load_errors(path):
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(path))
    start = "failed to load scene, " + REFUSED[relative(path)].format(file=path, testdata=TESTDATA)
    assert str(error.value).startswith(start)


@pytest.mark.parametrize("path", [p for p in model_files() if relative(p) not in REFUSED], ids=relative)
def test_model_steps_under_gravity_and_stays_finite(path):
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    data = tarvensim.SceneData(model)
    model.step_n(data, STEPS)
    assert np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()
