"""USD stages through the model loader: the robot fixture against the same robot
written in MJCF, its binary twin, compositions and references, and the load errors."""

import json

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

USD = REPO_ROOT / "testdata" / "usd"
# USD link path -> MJCF body name.
LINKS = {
    "/World/box": "box",
    "/World/robot/base": "base",
    "/World/robot/upper_arm": "upper_arm",
    "/World/robot/forearm": "forearm",
}
STEPS_PER_SECOND = 500


def load(path):
    return tarvensim._load_model_from_mjcf_urdf_file(str(path))


@pytest.fixture(scope="module")
def usd_robot():
    return load(USD / "robot.usda")


@pytest.fixture(scope="module")
def mjcf_robot():
    return load(USD / "robot_twin.xml")


def link_poses(model, data, names):
    links = {link.name: link for link in model.links}
    return np.array([links[name].get_pose(data) for name in names])


def same_orientation(a, b):
    """Quaternions (x, y, z, w) of equal rotations may differ in sign."""
    sign = np.sign(np.sum(a * b, axis=-1, keepdims=True))
    return a * sign


def assert_same_poses(usd_model, usd_data, mjcf_model, mjcf_data, atol=1e-5):
    usd = link_poses(usd_model, usd_data, LINKS.keys())
    mjcf = link_poses(mjcf_model, mjcf_data, LINKS.values())
    np.testing.assert_allclose(usd[..., :3], mjcf[..., :3], atol=atol)
    np.testing.assert_allclose(same_orientation(usd[..., 3:], mjcf[..., 3:]), mjcf[..., 3:], atol=atol)


def test_the_usd_robot_has_the_twins_structure(usd_robot, mjcf_robot):
    assert usd_robot.link_names == list(LINKS)
    assert mjcf_robot.link_names == list(LINKS.values())
    assert usd_robot.num_dof_pos == mjcf_robot.num_dof_pos == 9
    usd_joints = [(j.name, j.dof_pos_index) for j in usd_robot.joints]
    assert usd_joints == [("/World/robot/shoulder", 7), ("/World/robot/slide", 8)]
    assert [j.dof_pos_index for j in mjcf_robot.joints] == [7, 8]
    for usd_actuator, mjcf_actuator in zip(usd_robot.actuators, mjcf_robot.actuators, strict=True):
        assert usd_actuator.name == "/World/robot/" + mjcf_actuator.name
        assert usd_actuator.ctrl_range == mjcf_actuator.ctrl_range


@pytest.mark.parametrize("shoulder, slide", [(0.0, 0.0), (0.7, 0.1), (-1.2, -0.02)])
def test_link_poses_agree_after_forward_kinematics(usd_robot, mjcf_robot, shoulder, slide):
    datas = []
    for model in (usd_robot, mjcf_robot):
        data = tarvensim.SceneData(model, [1])
        pos = np.array(data.dof_pos, np.float32)
        pos[:, 7:9] = [shoulder, slide]
        data.set_dof_pos(pos, model)
        model.forward_kinematic(data)
        datas.append(data)
    assert_same_poses(usd_robot, datas[0], mjcf_robot, datas[1])


def stepped(model, seconds=1.0):
    """One world after `seconds` with the shoulder driven to 0.5 rad and the slide at 0.05 m/s."""
    data = tarvensim.SceneData(model, [1])
    shoulder, slide = model.actuators
    shoulder.set_ctrl(data, 0.5)
    slide.set_ctrl(data, 0.05)
    for _ in range(round(seconds * STEPS_PER_SECOND)):
        tarvensim.step(model, data)
    model.forward_kinematic(data)
    return data


def test_link_poses_agree_after_one_second_of_stepping(usd_robot, mjcf_robot):
    usd_data, mjcf_data = stepped(usd_robot), stepped(mjcf_robot)
    assert_same_poses(usd_robot, usd_data, mjcf_robot, mjcf_data)
    # The drive moved the arm towards its target.
    assert 0.3 < usd_data.dof_pos[0, 7] < 0.7


def test_the_free_box_comes_to_rest_on_the_ground(usd_robot):
    data = stepped(usd_robot)
    box = usd_robot.links[0]
    position = box.get_position(data)[0]
    assert position[:2] == pytest.approx([2.0, 0.0], abs=1e-4)
    assert position[2] == pytest.approx(0.1, abs=2e-3)
    assert np.linalg.norm(box.get_linear_velocity(data)[0]) < 1e-2


def test_the_crate_twin_steps_like_the_text_stage(usd_robot):
    crate = load(USD / "robot.usdc")
    assert crate.link_names == usd_robot.link_names
    text_data, crate_data = stepped(usd_robot, 0.2), stepped(crate, 0.2)
    np.testing.assert_array_equal(crate_data.dof_pos, text_data.dof_pos)


def test_a_composition_file_merges_an_included_stage(tmp_path):
    composition = tmp_path / "scene.json"
    composition.write_text(json.dumps({
        "includes": [{"path": str(USD / "robot.usda"), "name": "robot", "position": [0, 3, 0]}],
        "vsd": {"name": "scene"},
    }))
    model = load(composition)
    assert model.link_names == [name + "//robot" for name in LINKS]
    data = tarvensim.SceneData(model, [1])
    model.forward_kinematic(data)
    np.testing.assert_allclose(model.links[1].get_position(data)[0], [0, 3, 1], atol=1e-6)


def test_two_references_of_the_robot_give_two_robots(tmp_path):
    stage = tmp_path / "two_robots.usda"
    stage.write_text(
        "#usda 1.0\n"
        f'def Xform "Left" ( prepend references = @{USD / "robot.usda"}@ ) {{\n'
        "    double3 xformOp:translate = (0, -3, 0)\n"
        '    uniform token[] xformOpOrder = ["xformOp:translate"]\n}\n'
        f'def Xform "Right" ( prepend references = @{USD / "robot.usda"}@ ) {{\n'
        "    double3 xformOp:translate = (0, 3, 0)\n"
        '    uniform token[] xformOpOrder = ["xformOp:translate"]\n}\n')
    model = load(stage)
    assert model.link_names == [name.replace("/World", side) for side in ("/Left", "/Right") for name in LINKS]
    assert [j.name for j in model.joints] == [
        "/Left/robot/shoulder", "/Left/robot/slide", "/Right/robot/shoulder", "/Right/robot/slide"]
    data = tarvensim.SceneData(model, [1])
    model.forward_kinematic(data)
    np.testing.assert_allclose(model.links[1].get_position(data)[0], [0, -3, 1], atol=1e-6)
    np.testing.assert_allclose(model.links[5].get_position(data)[0], [0, 3, 1], atol=1e-6)


# Crate files written by public tools (testdata/usd/real/): file, its root prim, its meshes.
REAL_CRATES = [
    ("surfaces_fixed.usd", "/Surfaces", ["mesh_d0a294a5_df57_48a3_950f_b8df583f5069",
                                         "mesh_d5e61067_93d0_4f01_b1ea_1b139c135ff5"]),
    ("surfaces_prismatic.usd", "/Surfaces", ["mesh_122df4b1_cd46_4c84_a96f_2395e0d850b8",
                                             "mesh_e0ffd775_eb65_4519_ad6c_5723142200de"]),
    ("curved_surface.usd", "/root", ["cloth"]),
]


@pytest.mark.parametrize("name, root, meshes", REAL_CRATES, ids=[c[0] for c in REAL_CRATES])
def test_crate_files_of_public_tools_load_alone_and_referenced_and_step(tmp_path, name, root, meshes):
    path = USD / "real" / name
    stage = tmp_path / "stage.usda"
    stage.write_text(f'#usda 1.0\ndef Xform "Asset" ( prepend references = @{path}@<{root}> ) {{\n}}\n')
    for model, prefix in [(load(path), root), (load(stage), "/Asset")]:
        assert sorted(model.geom_names) == [f"{prefix}/{mesh}" for mesh in meshes]
        data = tarvensim.SceneData(model, [1])
        for _ in range(10):
            tarvensim.step(model, data)
        assert data.dof_pos.shape == (1, 0)


def test_malformed_stages_fail_with_the_cause(tmp_path):
    syntax = tmp_path / "syntax.usda"
    syntax.write_text('#usda 1.0\ndef Xform "A" {\n')
    truncated = tmp_path / "truncated.usdc"
    truncated.write_bytes((USD / "robot.usdc").read_bytes()[:100])
    unconvertible = tmp_path / "joint.usda"
    unconvertible.write_text(
        '#usda 1.0\ndef Xform "a" ( prepend apiSchemas = ["PhysicsRigidBodyAPI"] ) {}\n'
        'def PhysicsRevoluteJoint "j" {\n    rel physics:body0 = </a>\n    rel physics:body1 = </x>\n}\n')
    for path, cause in [
        (syntax, f"{syntax}:3:1: expected '}}', found end of file"),
        (truncated, f"{truncated}: invalid USD crate file: "),
        (unconvertible, f"{unconvertible}: joint /j target /x is not a collected rigid body"),
    ]:
        with pytest.raises(RuntimeError) as error:
            load(path)
        assert str(error.value).startswith(f"failed to load scene, failed to compile USD `{path}`: {cause}")
