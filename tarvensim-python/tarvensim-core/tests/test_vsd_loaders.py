"""The loader functions of tarvensim.vsd: worlds read from files, text and MessagePack
bytes as the native loader reads them, their errors, and loaded worlds edited and built."""

import sys

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT
from tarvensim import vsd
from vsd_support import probe  # noqa: F401

TESTDATA = REPO_ROOT / "testdata"
SHOWCASE = TESTDATA / "scenes" / "showcase.json"
HUMANOID = TESTDATA / "mjcf" / "humanoid.xml"
COMPOSITION = TESTDATA / "scenes" / "composition" / "composition.vsdb"
SETTINGS = TESTDATA / "scenes" / "scene_settings.json"  # holds plug-in data
PENDULUM = """
<mujoco>
  <worldbody>
    <body name="bob" pos="0 0 1">
      <joint name="swing" type="hinge" axis="0 1 0"/>
      <geom type="capsule" fromto="0 0 0 0.5 0 0" size="0.05"/>
    </body>
  </worldbody>
</mujoco>
"""

LOADED = [
    ("showcase", lambda: vsd.from_str(SHOWCASE.read_text(), "vsd", str(SHOWCASE)), SHOWCASE),
    ("humanoid", lambda: vsd._from_mjcf_urdf_file(str(HUMANOID)), HUMANOID),
    ("humanoid-path", lambda: vsd._from_mjcf_urdf_file(HUMANOID), HUMANOID),
    ("composition-path", lambda: vsd.from_msgpack(COMPOSITION.read_bytes(), COMPOSITION), COMPOSITION),
    ("composition", lambda: vsd.from_msgpack(COMPOSITION.read_bytes(), str(COMPOSITION)), COMPOSITION),
]


@pytest.mark.parametrize("load, path", [row[1:] for row in LOADED], ids=[row[0] for row in LOADED])
def test_a_loaded_world_is_the_native_loaders(probe, load, path):
    world = load()
    native = probe.loaded_debug(str(path))
    assert probe.native_debug(world) == native
    copy = world.deepcopy()
    assert copy is not world and probe.native_debug(copy) == native
    assert world.source_path == path


def test_format_names_ignore_case(probe):
    assert probe.native_debug(vsd.from_str(PENDULUM, "MJCF")) == probe.native_debug(vsd.from_str(PENDULUM))


def test_the_submodule_is_the_one_in_the_module_table():
    assert sys.modules["tarvensim.vsd"] is tarvensim.vsd


ERRORS = [
    (lambda: vsd.from_str(PENDULUM, "xml"), RuntimeError,
     "Invalid input format:xml, only `mjcf`,`urdf`,`vsd` are allowed"),
    (lambda: vsd.from_str(PENDULUM, "Xml"), RuntimeError,
     "Invalid input format:Xml, only `mjcf`,`urdf`,`vsd` are allowed"),
    (lambda: vsd.from_str(PENDULUM, None), TypeError,
     "format: expected str, got NoneType"),
    (lambda: vsd.from_str(SHOWCASE.read_text(), "vsd"), RuntimeError,
     "Invalid path ``: loading VSD from a buffer requires a source path"),
    (lambda: vsd.from_str(b"<mujoco/>"), TypeError, "string: expected str, got bytes"),
    (lambda: vsd.from_str("<mujoco>", "mjcf"), RuntimeError, None),
    (lambda: vsd.from_msgpack(bytearray(COMPOSITION.read_bytes()), str(COMPOSITION)), TypeError,
     "data: expected bytes, got bytearray"),
    (lambda: vsd.from_msgpack(memoryview(COMPOSITION.read_bytes()), str(COMPOSITION)), TypeError,
     "data: expected bytes, got memoryview"),
    (lambda: vsd.from_msgpack(COMPOSITION.read_bytes()), TypeError, None),
    (lambda: vsd.from_msgpack(COMPOSITION.read_bytes(), None), TypeError,
     "file_path: expected str or os.PathLike, got NoneType"),
    (lambda: vsd._from_mjcf_urdf_file("nofile.Urdf"), RuntimeError, "Invalid extension: nofile.Urdf"),
    (lambda: vsd._from_mjcf_urdf_file(3), TypeError, "path: expected str or os.PathLike, got int"),
    (lambda: vsd._from_mjcf_urdf_file(str(HUMANOID) + "\0.xml"), ValueError, "embedded null byte"),
    (lambda: vsd.from_str(PENDULUM, "mjcf", b"m\0.xml"), ValueError, "embedded null byte"),
    (lambda: vsd.build(vsd.Visual()), TypeError, "argument 'world': 'Visual' object cannot be converted to 'World'"),
]


@pytest.mark.parametrize("call, error, text", ERRORS)
def test_loader_errors(call, error, text):
    with pytest.raises(error) as caught:
        call()
    if text is not None:
        assert str(caught.value).startswith(text)


def test_a_world_that_does_not_convert_is_not_built():
    world = vsd.from_str(PENDULUM)
    world.keyframes.append(1)
    with pytest.raises(TypeError, match="'int' object cannot be converted to 'Keyframe'"):
        vsd.build(world)


def test_an_edited_loaded_world_builds_with_the_edit():
    world = vsd.from_str(PENDULUM)
    world.simulate_option.gravity = [0, 0, -1.62]
    still = vsd.Keyframe()
    still.name, still.dof_pos, still.dof_vel = "tilted", [0.25], [0]
    world.keyframes.append(still)
    model = vsd.build(world)
    assert np.allclose(model.options.gravity, [0, 0, -1.62])
    (keyframe,) = model.keyframes
    assert keyframe.name == "tilted" and np.allclose(keyframe.dof_pos, [0.25])
    # The draft is unchanged by building and builds again.
    assert len(world.keyframes) == 1 and vsd.build(world).num_keyframes == 1


def test_plugin_data_survives_edits(probe):
    world = vsd.from_str(SETTINGS.read_text(), "vsd", str(SETTINGS))
    extension = repr(world).split("extension: ", 1)[1].split(", compile_options: ", 1)[0]
    assert extension.startswith('Extension { plugins: {"mujoco.elasticity.cable": Plugin {')
    world.name = "edited"
    world.simulate_option.timestep = 0.004
    world.add_ground_plane(-1)
    world.attach(vsd.from_str(PENDULUM), other_prefix="p_")
    assert extension in repr(world) and extension in repr(world.deepcopy())
    assert f"extension: {extension}" in probe.native_debug(world)
