"""Loading models by file extension (MJCF, URDF, JSON and MessagePack scene
descriptions) and from MJCF text, and the load errors."""

import pathlib

import pytest

import tarvensim
from conftest import HUMANOID, REPO_ROOT

TESTDATA = REPO_ROOT / "testdata"

# (file, link names, number of DoF positions)
FORMATS = [
    ("mjcf/humanoid.xml", ["torso", "upper_arm", "hand", "thigh"], 10),
    ("urdf/two_link.urdf", ["base", "arm"], 8),
    ("scenes/double_pendulum.json", ["upper", "lower"], 2),
    ("scenes/composition/composition.json", ["pole//pendulum", "upper//arm", "base//robot", "arm//robot"], 10),
    ("scenes/composition/composition.vsdb", ["upper//arm"], 1),
]


@pytest.mark.parametrize("relative, links, num_dof_pos", FORMATS)
def test_each_format_loads_and_steps(relative, links, num_dof_pos):
    model = tarvensim._load_model_from_mjcf_urdf_file(str(TESTDATA / relative))
    assert model.link_names == links
    assert model.num_dof_pos == num_dof_pos
    data = tarvensim.SceneData(model, [2])
    assert tarvensim.step(model, data) is None
    assert data.dof_pos.shape == (2, num_dof_pos)


def test_relative_path_loads_like_the_absolute_one(monkeypatch):
    monkeypatch.chdir(TESTDATA)
    relative = tarvensim._load_model_from_mjcf_urdf_file("scenes/double_pendulum.json")
    absolute = tarvensim._load_model_from_mjcf_urdf_file(str(TESTDATA / "scenes/double_pendulum.json"))
    assert relative.link_names == absolute.link_names


def test_every_load_is_a_new_model():
    path = str(TESTDATA / "scenes/double_pendulum.json")
    first = tarvensim._load_model_from_mjcf_urdf_file(path)
    second = tarvensim._load_model_from_mjcf_urdf_file(path)
    with pytest.raises(ValueError, match="scene data belongs to another SceneModel"):
        second.step(tarvensim.SceneData(first))


@pytest.mark.parametrize(
    "name, text, message",
    [
        ("missing.xml", None, "failed to load scene, read_to_buf failed: "),
        ("missing.json", None, "failed to load scene, read_to_buf failed: "),
        ("notes.txt", "plain text", "failed to load scene, Invalid extension: "),
        ("no_extension", "<mujoco/>", "failed to load scene, Invalid extension: "),
        ("cut.xml", "<mujoco><worldbody>", "failed to load scene, Start-end tags mismatch"),
        ("bad.json", "{", "failed to load scene, "),
        ("bad.urdf", "<robot name='r'><link/></robot>", "failed to load scene, "),
        ("stage.usda", "#usda 1.0\ndef Xform \"A\" {", "failed to load scene, failed to compile USD "),
    ],
)
def test_load_errors(tmp_path, name, text, message):
    path = tmp_path / name
    if text is not None:
        path.write_text(text)
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(path))
    assert str(error.value).startswith(message)


@pytest.mark.parametrize(
    "root, text",
    [
        ("robot", "<?xml version='1.0'?><robot name='r'><link name='base'/></robot>"),
        ("html", "<html><body><p>a model</p></body></html>"),
        ("package", "<package format='2'><name>robot_description</name></package>"),
    ],
)
def test_an_xml_file_whose_root_is_not_mujoco_is_refused(tmp_path, root, text):
    path = tmp_path / f"{root}.xml"
    path.write_text(text)
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(path))
    assert str(error.value) == (
        f"failed to load scene, unexpected root element `{root}`; expected <mujoco> at line: 1 in: {path}"
    )


def test_a_folder_is_refused(tmp_path):
    with pytest.raises(RuntimeError, match="^failed to load scene, Invalid extension: "):
        tarvensim._load_model_from_mjcf_urdf_file(str(tmp_path))


@pytest.mark.parametrize("path", [None, 3, ["model.xml"]])
def test_the_path_must_be_path_like(path):
    with pytest.raises(TypeError, match=f"^path: expected str or os.PathLike, got {type(path).__name__}$"):
        tarvensim._load_model_from_mjcf_urdf_file(path)


def test_path_objects_and_bytes_are_loaded_and_a_nul_byte_is_refused():
    for path in [pathlib.Path(HUMANOID), str(HUMANOID).encode()]:
        assert tarvensim._load_model_from_mjcf_urdf_file(path).num_links > 0
    for path in [str(HUMANOID) + "\0.xml", str(HUMANOID).encode() + b"\0"]:
        with pytest.raises(ValueError, match="^embedded null byte$"):
            tarvensim._load_model_from_mjcf_urdf_file(path)


def test_mjcf_text_loads():
    model = tarvensim.load_mjcf_str(
        '<mujoco><worldbody><body name="ball" pos="0 0 1"><freejoint/>'
        '<geom type="sphere" size="0.1"/></body></worldbody></mujoco>'
    )
    assert model.link_names == ["ball"] and model.num_dof_pos == 7


def test_assets_without_names_do_not_collide():
    # Two of each: meshes and materials with empty names, skyboxes without one.
    model = tarvensim.load_mjcf_str(
        '<mujoco><asset><mesh name="" vertex="0 0 0 1 0 0 0 1 0 0 0 1"/>'
        '<mesh name="" vertex="0 0 0 2 0 0 0 2 0 0 0 2"/>'
        '<texture type="skybox" builtin="flat" width="8"/><texture type="skybox" builtin="gradient" width="8"/>'
        '<material name=""/><material name=""/></asset>'
        '<worldbody><body name="ball"><freejoint/><geom type="sphere" size="0.1"/></body></worldbody></mujoco>'
    )
    assert model.link_names == ["ball"]


@pytest.mark.parametrize(
    "text, message",
    [
        ("<mujoco><worldbody>", "failed to load scene, Start-end tags mismatch"),
        ("<robot name='r'/>", "failed to load scene, unexpected root element `robot`; expected <mujoco> at line: 1"),
        # Without a source path a relative asset file has nothing to resolve against.
        ('<mujoco><asset><mesh file="no_such_mesh.obj"/></asset><worldbody>'
         '<geom type="mesh" mesh="no_such_mesh"/></worldbody></mujoco>',
         "failed to load scene, Invalid path `no_such_mesh.obj`"),
    ],
)
def test_mjcf_text_errors(text, message):
    with pytest.raises(RuntimeError) as error:
        tarvensim.load_mjcf_str(text)
    assert str(error.value).startswith(message)


def test_mjcf_text_must_be_a_str():
    with pytest.raises(TypeError, match="^mjcf: expected str, got bytes$"):
        tarvensim.load_mjcf_str(b"<mujoco/>")
