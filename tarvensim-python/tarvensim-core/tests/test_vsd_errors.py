"""Failed assignments and conversions of drafts: exact texts and paths, and the field
keeping its old content."""

import numpy as np
import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401


def joint_sensors():
    return [vsd.JointSensor(), 5]


def failing_iterator():
    yield vsd.Geometry()
    yield vsd.Geometry()
    raise ValueError("stop")


# (class, field, value, exception, message)
ASSIGNMENTS = [
    ("Inertia", "pos", [1, 2, 3, 4], TypeError, "$.pos: ValueError: Expected 3 elements, got 4"),
    ("Inertia", "mass", "x", TypeError, "$.mass: TypeError: must be real number, not str"),
    ("AssetSpecs", "meshes", [], TypeError, "$.meshes: expected dict, got list"),
    ("AssetSpecs", "meshes", {"a": vsd.MeshAsset(), 1: vsd.MeshAsset()}, TypeError,
     "$.meshes[1].<key>: TypeError: expected str, got int"),
    ("AssetSpecs", "meshes", {"box": 3}, TypeError,
     "$.meshes['box']: TypeError: 'int' object cannot be converted to 'MeshAsset'"),
    ("Hierarchy", "bodies", [vsd.Hierarchy()], TypeError,
     "$.bodies[0]: TypeError: 'Hierarchy' object cannot be converted to 'Body'"),
    ("SensorSet", "joint", joint_sensors(), TypeError,
     "$.joint[1]: TypeError: 'int' object cannot be converted to 'JointSensor'"),
    ("Joint", "pos_limit", vsd.Inertia(), TypeError,
     "$.pos_limit: TypeError: 'Inertia' object cannot be converted to 'Range'"),
    ("World", "sensors", None, TypeError,
     "$.sensors: TypeError: 'NoneType' object cannot be converted to 'SensorSet'"),
    ("Link", "geoms", 3, TypeError, "$.geoms: TypeError: 'int' object is not iterable"),
    ("Link", "geoms", [vsd.Geometry(), vsd.Geometry(), "g"], TypeError,
     "$.geoms[2]: TypeError: 'str' object cannot be converted to 'Geometry'"),
    ("Link", "geoms", "ab", TypeError, "$.geoms[0]: TypeError: 'str' object cannot be converted to 'Geometry'"),
    ("Link", "geoms", failing_iterator(), TypeError, "$.geoms: ValueError: stop"),
    ("SimulateOption", "gravity", (x for x in [1.0, 2.0, 3.0, 4.0]), ValueError,
     "$.gravity: Expected array of length 3, got 4"),
    ("Material", "tex_repeat", [1.0, 2.0, "a"], TypeError, "$.tex_repeat[2]: TypeError: must be real number, not str"),
    ("Texture", "grid_size", [1, -2], TypeError, "$.grid_size[1]: OverflowError: value must be >= 0, got -2"),
    ("CollisionIgnores", "link_pairs", [("a", 1)], TypeError,
     "$.link_pairs[0][1]: TypeError: expected str, got int"),
    ("CollisionIgnores", "link_pairs", [("a", "b", "c")], ValueError,
     "$.link_pairs[0]: Expected array of length 2, got 3"),
    ("Link", "local_rotation", [0, 0, 0, 1, 0], TypeError,
     "$.local_rotation: ValueError: quaternion (x, y, z, w) requires exactly 4 elements, got 5"),
    ("MeshData", "normal", np.zeros((4, 2)), TypeError, "$.normal: ValueError: Expected (M, 3) array, got shape [4, 2]"),
    ("MeshData", "vertices", [], TypeError, "$.vertices: ValueError: Expected (M, 3) array, got shape [0]"),
    ("Site", "rgba", [1.0, 0.0, 0.0], TypeError, "$.rgba: ValueError: expected a sequence of length 4 (got 3)"),
    ("Site", "rgba", [1.5, 0.0, 0.0, 1.0], ValueError, "Color must be in the range 0.0..=1.0:[1.5, 0.0, 0.0, 1.0]"),
    ("Site", "rgba", [0.0, 0.0, -0.5, 1.0], ValueError, "Color must be in the range 0.0..=1.0:[0.0, 0.0, -0.5, 1.0]"),
    ("Site", "rgba", [float("nan"), 0.0, 0.0, 1.0], ValueError,
     "Color must be in the range 0.0..=1.0:[NaN, 0.0, 0.0, 1.0]"),
    ("Material", "alpha_mode", 1, TypeError, "$.alpha_mode: TypeError: 'int' object cannot be converted to 'AlphaMode'"),
    ("SimulateOption", "solver_type", 0, TypeError,
     "$.solver_type: TypeError: 'int' object cannot be converted to 'SolverType'"),
    ("Link", "disable_self_collision", 1, TypeError,
     "$.disable_self_collision: TypeError: expected bool, got int"),
]


@pytest.mark.parametrize("cls, field, value, error, message", ASSIGNMENTS,
                         ids=[f"{c}.{f}-{i}" for i, (c, f, *_) in enumerate(ASSIGNMENTS)])
def test_failed_assignment_text_and_old_content(cls, field, value, error, message, probe):
    draft = getattr(vsd, cls)()
    before = probe.native_debug(draft)
    old = getattr(draft, field)
    with pytest.raises(error) as raised:
        setattr(draft, field, value)
    assert type(raised.value) is error and str(raised.value).startswith(message)
    if not message.endswith(": "):
        assert str(raised.value) == message
    assert getattr(draft, field) is old or getattr(draft, field) == old
    assert probe.native_debug(draft) == before


def test_deleting_an_attribute():
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del vsd.Inertia().mass


def test_a_dict_whose_key_repr_raises():
    class Key(str):
        def __repr__(self):
            raise RuntimeError("no repr")

    assets = vsd.AssetSpecs()
    assets.meshes = {Key("box"): vsd.MeshAsset()}
    assert list(assets.meshes) == ["box"]
    with pytest.raises(TypeError, match=r"^\$\.meshes\[<key>\]: TypeError: 'int' object cannot be converted"):
        assets.meshes = {Key("box"): 1}


def test_a_dict_changed_while_walked():
    class Key(str):
        def __repr__(self):
            table["other"] = vsd.MeshAsset()
            return "'k'"

    table = {Key("k"): vsd.MeshAsset()}
    assets = vsd.AssetSpecs()
    with pytest.raises(RuntimeError, match="^dictionary changed size during iteration$"):
        assets.meshes = table
    assert assets.meshes == {}


@pytest.mark.parametrize(
    "edit, error, message",
    [
        (lambda link: link.geoms.append(5), TypeError, "'int' object cannot be converted to 'Geometry'"),
        (lambda link: link.children.append(vsd.Geometry()), TypeError,
         "'Geometry' object cannot be converted to 'Link'"),
        (lambda link: link.local_rotation.fill(0), ValueError,
         "quaternion (x, y, z, w) requires a finite non-zero norm, got [0.0, 0.0, 0.0, 0.0]"),
        (lambda link: setattr(link, "local_rotation", [float("inf"), 0, 0, 1]), ValueError,
         "quaternion (x, y, z, w) requires a finite non-zero norm, got [inf, 0.0, 0.0, 1.0]"),
        (lambda link: link.inertial.__setattr__("pos", [1, 2, 3]) or link.inertial.pos.resize(2, refcheck=False),
         ValueError, "Expected 3 elements, got 2"),
    ],
)
def test_in_place_edits_are_caught_by_conversion_without_a_path(edit, error, message, probe):
    link = vsd.Link()
    edit(link)
    with pytest.raises(error) as raised:
        probe.native_debug(link)
    assert str(raised.value) == message


def test_edited_fixed_lists_and_vector_lists_are_caught_by_conversion(probe):
    material = vsd.Material()
    material.tex_repeat.append(1.0)
    with pytest.raises(ValueError, match=r"^Expected array of length 2, got 3$"):
        probe.native_debug(material)
    mesh = vsd.MeshData()
    mesh.vertices = np.zeros((2, 3))
    mesh.vertices.shape = (3, 2)
    with pytest.raises(ValueError, match=r"^Expected \(M, 3\) array, got shape \[3, 2\]$"):
        probe.native_debug(mesh)
    ignores = vsd.CollisionIgnores()
    ignores.link_pairs.append(("a", "b"))
    with pytest.raises(TypeError, match="^expected list, got tuple$"):
        probe.native_debug(ignores)
    assets = vsd.AssetSpecs()
    assets.meshes[1] = vsd.MeshAsset()
    with pytest.raises(TypeError, match="^expected str, got int$"):
        probe.native_debug(assets)
