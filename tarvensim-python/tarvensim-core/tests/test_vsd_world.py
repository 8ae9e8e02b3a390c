"""The World draft: its attributes, repr and assignment errors, and its editing methods
`attach`, `add_ground_plane` and `deepcopy`."""

import pathlib
import re

import numpy as np
import pytest

from conftest import ARM
from tarvensim import vsd
from vsd_support import probe  # noqa: F401

ADDRESS = r"Py\(0x[0-9a-f]+\)"
ROCK = """
<mujoco model="rock">
  <worldbody>
    <body name="rock" pos="0 0 1">
      <freejoint name="loose"/>
      <geom name="stone" size="0.1"/>
    </body>
  </worldbody>
</mujoco>
"""


def arm():
    return vsd.from_str(ARM)


def test_a_new_world():
    world = vsd.World()
    assert (world.name, world.source_path, world.actuators, world.keyframes) == ("", None, [], [])
    camera = world.free_camera
    assert (camera.fovy, camera.azimuth, camera.elevation) == (45.0, 90.0, -45.0)
    assert world.hierarchy is world.hierarchy
    text = repr(world)
    assert text.startswith("PyWorld { name: \"\", assets: Py(0x") and text.endswith("source_path: None }")
    fields = ["assets", "hierarchy", "actuators", "equality_constraint_set", "collision_ignores", "simulate_option",
              "visual", "free_camera", "sensors", "tendon_set", "statistic", "keyframes"]
    middle = ", ".join(f"{name}: {ADDRESS}" for name in fields)
    assert re.fullmatch(rf'PyWorld \{{ name: "", {middle}, extension: Extension \{{ plugins: \{{\}} \}}, '
                        rf"compile_options: {ADDRESS}, source_path: None \}}", text)
    assert not hasattr(world, "extension")


def test_attributes_are_shared_on_read_and_copied_on_assignment(probe):
    world = vsd.World()
    hierarchy = vsd.Hierarchy()
    world.hierarchy = hierarchy
    assert world.hierarchy is not hierarchy
    hierarchy.geoms.append(vsd.Geometry())
    assert world.hierarchy.geoms == []
    world.keyframes.append(vsd.Keyframe())
    assert "keyframes: [Keyframe {" in probe.native_debug(world)
    world.keyframes.append(1)
    with pytest.raises(TypeError, match=r"^'int' object cannot be converted to 'Keyframe'$"):
        probe.native_debug(world)
    world.source_path = "scene/model.json"
    assert world.source_path == pathlib.Path("scene/model.json") and isinstance(world.source_path, pathlib.Path)
    world.source_path = pathlib.Path("other.json")
    assert 'source_path: Some("other.json")' in repr(world)
    world.source_path = None
    assert world.source_path is None


@pytest.mark.parametrize(
    "attribute, value, message",
    [
        ("name", 1, "$.name: TypeError: expected str, got int"),
        ("assets", vsd.Visual(), "$.assets: TypeError: 'Visual' object cannot be converted to 'AssetSpecs'"),
        ("keyframes", [vsd.Keyframe(), 1], "$.keyframes[1]: TypeError: 'int' object cannot be converted to 'Keyframe'"),
        ("actuators", [1], "$.actuators[0]: TypeError: 'int' object cannot be converted to 'Actuator'"),
        ("free_camera", vsd.Camera(), "$.free_camera: TypeError: 'Camera' object cannot be converted to 'FreeCamera'"),
        ("source_path", 3, "$.source_path: TypeError: "),
    ],
)
def test_assignment_errors_keep_the_old_value(attribute, value, message):
    world = arm()
    before = repr(getattr(world, attribute))
    with pytest.raises(TypeError) as raised:
        setattr(world, attribute, value)
    assert str(raised.value).startswith(message) and repr(getattr(world, attribute)) == before
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(world, "name")
    assert world.name == "arm"


def test_attach_merges_at_the_root_and_returns_self(probe):
    world, other = arm(), vsd.from_str(ROCK)
    before = probe.native_debug(other)
    bodies = world.hierarchy.bodies
    assert world.attach(other) is world
    assert [b.link.name for b in world.hierarchy.bodies] == ["arm", "rock"]
    assert probe.native_debug(other) == before
    # The call rebuilt every slot: lists read before no longer belong to the world.
    assert world.hierarchy.bodies is not bodies and len(bodies) == 1


def test_attach_places_renames_and_normalises(probe):
    world = arm()
    world.attach(arm(), other_translation=[1, 2, 3], other_rotation=[0, 0, 0, 2], other_prefix="a_",
                 other_suffix="_b")
    placed = world.hierarchy.bodies[1].link
    assert placed.name == "a_arm_b"
    assert placed.local_translation.tolist() == [1.0, 2.0, 4.0] and placed.local_rotation.tolist() == [0, 0, 0, 1.0]
    turned = arm()
    turned.attach(arm(), other_rotation=[0, 0, 1, 0], other_prefix="t_")
    assert np.allclose(turned.hierarchy.bodies[1].link.local_rotation, [0, 0, 1, 0])
    assert [g.name for g in turned.hierarchy.geoms] == ["floor", "t_floor"]


def test_attach_under_a_link_and_a_subtree(probe):
    world = arm()
    world.attach(arm(), self_link_name="arm", other_link_name="arm", other_suffix="_2")
    (base,) = world.hierarchy.bodies
    assert [child.name for child in base.link.children] == ["arm_2"]
    itself = arm()
    itself.attach(itself, other_prefix="copy_")
    assert [b.link.name for b in itself.hierarchy.bodies] == ["arm", "copy_arm"]


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"self_link_name": "missing"}, RuntimeError, "Link 'missing' not found in the world arm"),
        ({"other_link_name": "missing"}, RuntimeError, "Link 'missing' not found in the world arm"),
        ({"other_rotation": [0, 0, 0, 0]}, ValueError, "quaternion (x, y, z, w) requires a finite non-zero norm, got [0.0, 0.0, 0.0, 0.0]"),
        ({"other_rotation": [float("nan"), 0, 0, 1]}, ValueError, "quaternion (x, y, z, w) requires a finite non-zero norm, got [NaN"),
        ({"other_rotation": [1e30, 1e30, 0, 0]}, ValueError, "quaternion (x, y, z, w) requires a finite non-zero norm, got "),
        ({"other_rotation": [0, 0, 1]}, TypeError, "argument 'other_rotation': Expected array of length 4, got 3"),
        ({"other_translation": [0, 0, 1, 0]}, TypeError,
         "argument 'other_translation': Expected array of length 3, got 4"),
        ({"other_translation": "xyz"}, TypeError, "other_translation: expected a sequence, got str"),
        ({"other_prefix": 1}, TypeError, "other_prefix: expected str, got int"),
        ({"other": 1}, TypeError, "argument 'other': 'int' object cannot be converted to 'World'"),
    ],
)
def test_a_failed_attach_leaves_the_world_unchanged(probe, kwargs, error, message):
    world = arm()
    kwargs = {"other": arm(), **kwargs}
    before, bodies = probe.native_debug(world), world.hierarchy.bodies
    with pytest.raises(error) as raised:
        world.attach(**kwargs)
    assert str(raised.value).startswith(message)
    assert probe.native_debug(world) == before and world.hierarchy.bodies is bodies


MOCAP = '<mujoco><worldbody><body name="target" mocap="true"><geom size="0.1"/></body></worldbody></mujoco>'


@pytest.mark.parametrize(
    "other, message",
    [
        (ROCK, "Body 'rock' is free and cannot be attached to a link"),
        (MOCAP, "Body 'target' is mocap and cannot be attached to a link"),
    ],
)
def test_free_and_mocap_bodies_are_not_attached_under_a_link(probe, other, message):
    world = arm()
    before = probe.native_debug(world)
    with pytest.raises(RuntimeError) as raised:
        world.attach(vsd.from_str(other), self_link_name="arm")
    assert str(raised.value) == message and probe.native_debug(world) == before


def test_ground_planes_are_numbered_by_the_world_level_geometries(probe):
    world = vsd.World()
    geoms = world.hierarchy.geoms
    world.add_ground_plane(0.25)
    world.add_ground_plane(-1)
    assert [g.name for g in geoms] == ["ground_0", "ground_1"]
    plane = geoms[0]
    assert plane.shape == vsd.ShapeType.InfinitePlane and plane.position.tolist() == [0.0, 0.0, 0.25]
    expected = vsd.Geometry()
    expected.name, expected.shape, expected.position = "ground_0", vsd.ShapeType.InfinitePlane, [0, 0, 0.25]
    assert probe.native_debug(plane) == probe.native_debug(expected)
    loaded = arm()  # one world-level geometry already
    loaded.add_ground_plane(0)
    assert [g.name for g in loaded.hierarchy.geoms] == ["floor", "ground_1"]
    with pytest.raises(TypeError, match="argument 'height'"):
        world.add_ground_plane("low")
    assert len(geoms) == 2


def test_deepcopy_is_independent(probe):
    world = arm()
    copy = world.deepcopy()
    assert probe.native_debug(copy) == probe.native_debug(world)
    copy.hierarchy.bodies[0].link.name = "changed"
    copy.simulate_option.timestep = 0.5
    copy.keyframes.append(vsd.Keyframe())
    assert world.hierarchy.bodies[0].link.name == "arm" and world.keyframes == []
    assert copy.hierarchy is not world.hierarchy and copy.visual.fog_color is not world.visual.fog_color


@pytest.mark.parametrize(
    "call, cause",
    [
        (lambda world: vsd.build(world), "RuntimeError: Already mutably borrowed"),
        (lambda world: world.attach(vsd.World()), "RuntimeError: Already mutably borrowed"),
        (lambda world: world.add_ground_plane(0), "RuntimeError: Already borrowed"),
        (lambda world: world.deepcopy(), "RuntimeError: Already mutably borrowed"),
    ],
)
def test_a_world_being_assigned_is_neither_read_nor_edited(probe, call, cause):
    world = arm()
    before = probe.native_debug(world)

    def keyframes():
        call(world)  # runs while the setter holds the world
        yield vsd.Keyframe()

    with pytest.raises(TypeError) as raised:
        world.keyframes = keyframes()
    assert str(raised.value) == f"$.keyframes: {cause}"
    assert probe.native_debug(world) == before
