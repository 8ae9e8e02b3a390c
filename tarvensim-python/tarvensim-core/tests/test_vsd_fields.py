"""Draft attributes by field kind: what a read returns, what an assignment stores,
what is shared and what is copied, and the texts of failed assignments."""

import inspect
import pathlib

import numpy as np
import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401

# (class, field, assigned value, value read back); one row per field kind.
KINDS = [
    ("Inertia", "mass", 2.5, 2.5),
    ("Link", "disable_self_collision", True, True),
    ("Link", "disable_self_collision", np.bool_(True), True),
    ("HFieldSource", "ncol", 7, 7),
    ("World", "name", "robot", "robot"),
    ("World", "source_path", "scenes/a.json", pathlib.Path("scenes/a.json")),
    ("SimulateOption", "solver_type", vsd.SolverType.Newton, vsd.SolverType.Newton),
    ("Material", "alpha_mode", vsd.AlphaMode.mask(0.25), vsd.AlphaMode.mask(0.25)),
    ("Site", "rgba", (1.0, 0.5, 0.0, 1.0), [1.0, 0.5, 0.0, 1.0]),
    ("Material", "tex_repeat", (0.5, 2), [0.5, 2.0]),
    ("SimulateOption", "gravity", (x for x in [0.0, 0.0, -1.0]), [0.0, 0.0, -1.0]),
    ("Texture", "grid_size", [2, 3], [2, 3]),
    ("CollisionIgnores", "link_pairs", [("a", "b"), "cd"], [["a", "b"], ["c", "d"]]),
    ("Texture", "grid_layout", (vsd.SkyboxLayout.Up,), [vsd.SkyboxLayout.Up]),
]

ARRAYS = [
    ("Link", "local_translation", [1, 2, 3], np.float32, (3,)),
    ("Link", "local_rotation", [0, 0, 0, 2], np.float32, (4,)),
    ("Keyframe", "ctrl", np.arange(4, dtype=np.float64), np.float32, (4,)),
    ("MeshData", "vertices", [[0, 0, 0], [1, 0, 0]], np.float32, (2, 3)),
    ("MeshData", "texcoord", np.zeros((3, 2), dtype=np.float64), np.float32, (3, 2)),
    ("MeshData", "tangents", np.zeros((1, 4)), np.float32, (1, 4)),
    ("MeshData", "triangles", [[0, 1, 2]], np.uint32, (1, 3)),
]


@pytest.mark.parametrize("cls, field, value, expected", KINDS, ids=[f"{c}.{f}" for c, f, _, _ in KINDS])
def test_assignment_and_read_by_kind(cls, field, value, expected):
    draft = getattr(vsd, cls)()
    setattr(draft, field, value)
    assert getattr(draft, field) == expected


@pytest.mark.parametrize("cls, field, value, dtype, shape", ARRAYS, ids=[f"{c}.{f}" for c, f, *_ in ARRAYS])
def test_arrays_are_new_owned_copies_shared_on_read(cls, field, value, dtype, shape):
    draft = getattr(vsd, cls)()
    setattr(draft, field, value)
    stored = getattr(draft, field)
    assert stored is getattr(draft, field) and stored is not value
    assert (stored.dtype, stored.shape, stored.flags.c_contiguous, stored.flags.owndata) == (dtype, shape, True, True)
    np.testing.assert_array_equal(stored, np.asarray(value, dtype=dtype))


def test_inline_values_are_new_objects_on_every_read():
    site, material = vsd.Site(), vsd.Material()
    colour = site.rgba
    colour[0] = 0.0
    assert site.rgba != colour and site.rgba is not site.rgba
    assert material.alpha_mode is not material.alpha_mode


def test_containers_and_nested_drafts_are_shared_on_read(probe):
    world = vsd.World()
    hierarchy = world.hierarchy
    body = vsd.Body()
    hierarchy.bodies.append(body)
    assert world.hierarchy is hierarchy and world.hierarchy.bodies[-1] is body
    assert "bodies: [Body {" in probe.native_debug(world)


def test_assignment_stores_a_deep_copy():
    world, hierarchy = vsd.World(), vsd.Hierarchy()
    world.hierarchy = hierarchy
    hierarchy.bodies.append(vsd.Body())
    assert world.hierarchy is not hierarchy and world.hierarchy.bodies == []
    link, geometry = vsd.Link(), vsd.Geometry()
    link.geoms = [geometry, geometry]
    assert link.geoms[0] is not geometry and link.geoms[0] is not link.geoms[1]
    geometry.name = "changed"
    assert link.geoms[0].name != "changed"
    before = link.geoms
    link.geoms = before
    assert link.geoms is not before and link.geoms[0] is not before[0]


def test_an_array_read_and_written_in_place_reaches_the_record(probe):
    inertia = vsd.Inertia()
    inertia.pos = [1, 2, 3]
    inertia.pos[0] = 5.0
    assert "pos: Some([[5.0, 2.0, 3.0]])" in probe.native_debug(inertia)


def test_float32_rounding_and_quaternion_normalised_when_read_back(probe):
    material = vsd.Material()
    material.tex_repeat = (0.1, 0.2)
    assert material.tex_repeat == [float(np.float32(0.1)), float(np.float32(0.2))] != [0.1, 0.2]
    link = vsd.Link()
    link.local_rotation = [0, 0, 0, 2]
    assert link.local_rotation.tolist() == [0.0, 0.0, 0.0, 2.0]
    assert "local_rotation: [0.0, 0.0, 0.0, 1.0]" in probe.native_debug(link)


@pytest.mark.parametrize(
    "cls, field",
    [("Inertia", "mass"), ("Joint", "spring_damper"), ("Texture", "grid_layout"), ("MeshData", "normal")],
)
def test_none_clears_an_optional_field(cls, field):
    draft = getattr(vsd, cls)()
    setattr(draft, field, None)
    assert getattr(draft, field) is None


def test_a_keyword_camera_and_its_defaults(probe):
    default = vsd.Camera()
    assert probe.native_debug(default) == probe.native_debug(vsd.Camera(position=None, orientation=None))
    camera = vsd.Camera("eye", [0, 0, 2], orientation=(0, 0, 0, 2), fovy=60, resolution_x=640)
    assert (camera.name, camera.position.tolist(), camera.orientation.tolist()) == ("eye", [0, 0, 2], [0, 0, 0, 1])
    assert (camera.fovy, camera.resolution_x, camera.resolution_y) == (60.0, 640, 1)
    assert str(inspect.signature(vsd.Camera)).startswith("(name=None, position=None, orientation=None,")


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"position": [0, 2]}, TypeError, "$.position: ValueError: Expected 3 elements, got 2"),
        ({"orientation": [0, 0, 0, 0]}, TypeError,
         "$.orientation: ValueError: quaternion (x, y, z, w) requires a finite non-zero norm, got [0.0, 0.0, 0.0, 0.0]"),
        ({"orientation": [0, 0, 1]}, TypeError,
         "$.orientation: ValueError: quaternion (x, y, z, w) requires exactly 4 elements, got 3"),
        ({"position_track": None}, TypeError,
         "argument 'position_track': 'NoneType' object cannot be converted to 'PositionTrack'"),
        ({"resolution_x": -1}, OverflowError, None),
        ({"fov": 1.0}, TypeError, "Camera() got an unexpected keyword argument 'fov'"),
    ],
)
def test_camera_constructor_refusals(kwargs, error, message):
    with pytest.raises(error) as raised:
        vsd.Camera(**kwargs)
    if message is not None:
        assert str(raised.value) == message
