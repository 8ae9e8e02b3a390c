"""The type stubs of tarvensim.vsd: every class, listed or reached through attributes,
with its attributes' annotations and its constructors."""

import ast
import inspect
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

import tarvensim
from conftest import REPO_ROOT
from tarvensim import vsd


@pytest.fixture(scope="module")
def vsd_stub(tmp_path_factory):
    out = tmp_path_factory.mktemp("stubs")
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(pathlib.Path(tarvensim.__file__).parent)] + sys.path)
    result = subprocess.run([sys.executable, str(REPO_ROOT / "scripts" / "generate-stubs"), "--out", str(out)],
                            env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    tree = ast.parse((out / "tarvensim" / "vsd.pyi").read_text())
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}


def annotations(node: ast.ClassDef) -> dict:
    # Hand-written properties whose docstring names no type have no annotation.
    return {f.name: ast.unparse(f.returns) if f.returns else None for f in node.body
            if isinstance(f, ast.FunctionDef) and f.decorator_list and ast.unparse(f.decorator_list[0]) == "property"}


def test_every_class_has_a_stub(vsd_stub):
    listed = [name for name, value in vars(vsd).items() if inspect.isclass(value)]
    assert list(vsd_stub)[:114] == listed
    assert set(vsd_stub) - set(listed) == {"TendonSet", "SsgiSettings", "ImpedanceDamping"}


@pytest.mark.parametrize(
    "cls, field, annotation",
    [
        ("Inertia", "mass", "Optional[float]"),
        # A stored array's dtype from the field's type, where the docstring says "numpy.ndarray".
        ("Inertia", "pos", "Optional[numpy.typing.NDArray[numpy.float32]]"),
        ("World", "hierarchy", "Hierarchy"),
        ("World", "tendon_set", "TendonSet"),
        # The docstring's head, although a read gives a pathlib.Path.
        ("World", "source_path", "Optional[str]"),
        ("Link", "children", "list[Link]"),
        ("AssetSpecs", "meshes", "dict[str, MeshAsset]"),
        ("Site", "rgba", "list[float]"),
        ("Material", "alpha_mode", "AlphaMode"),
        ("Material", "tex_repeat", "list[float]"),
        ("MeshData", "vertices", "numpy.typing.NDArray[numpy.float32]"),
        ("MeshData", "triangles", "Optional[numpy.typing.NDArray[numpy.uint32]]"),
        ("GeneralParam", "dynprm", "numpy.typing.NDArray[numpy.float32]"),
        # A variant's data: None, the datum, a tuple, or a dict by field.
        ("AlphaMode", "value", "None | float"),
        ("ContactMatch", "value", "tuple[str, str]"),
        ("ConnectConstraintType", "value",
         "dict[str, str | None | numpy.typing.NDArray[numpy.float32]] | dict[str, str]"),
        ("Visual", "ssgi", "SsgiSettings"),
    ],
)
def test_attribute_annotations(vsd_stub, cls, field, annotation):
    assert annotations(vsd_stub[cls])[field] == annotation


def setter_types(node: ast.ClassDef) -> dict:
    return {f.name: ast.unparse(f.args.args[1].annotation) for f in node.body
            if isinstance(f, ast.FunctionDef) and f.decorator_list and ast.unparse(f.decorator_list[0]).endswith(".setter")}


@pytest.mark.parametrize(
    "cls, field, annotation",
    [
        # A stored array is assigned from any array-like.
        ("Geometry", "position", "numpy.typing.ArrayLike"),
        ("Inertia", "pos", "Optional[numpy.typing.ArrayLike]"),
        ("Geometry", "size", "list[float]"),
    ],
)
def test_assigned_types(vsd_stub, cls, field, annotation):
    assert setter_types(vsd_stub[cls])[field] == annotation


def parameters(node: ast.ClassDef, method: str) -> dict:
    function = {f.name: f for f in node.body if isinstance(f, ast.FunctionDef)}[method]
    return {a.arg: ast.unparse(a.annotation) for a in function.args.args if a.annotation is not None}


@pytest.mark.parametrize(
    "cls, method, expected",
    [
        ("LidarPattern", "grid",
         {"vscan": "int", "hrange": "Sequence[float]", "vrange": "Sequence[float]", "hscan": "Optional[int]"}),
        ("LidarPattern", "rings",
         {"elevations": "numpy.typing.ArrayLike", "hrange": "Sequence[float]", "hscan": "Optional[int]"}),
        ("LidarPattern", "explicit", {"beams": "Sequence[Sequence[float]]"}),
        ("ConnectConstraintType", "link_anchor",
         {"link_a": "str", "anchor": "numpy.typing.ArrayLike", "link_b": "Optional[str]"}),
        ("HFieldSourceType", "path",
         {"path": "str | bytes | os.PathLike[str] | os.PathLike[bytes]", "content_type": "Optional[str]"}),
        ("MeshSource", "path",
         {"path": "str | bytes | os.PathLike[str] | os.PathLike[bytes]", "using_meshes": "Optional[set[str]]"}),
        ("AlphaMode", "mask", {"value": "float"}),
        ("SpringDampCoeff", "stiffness_damping", {"value": "StiffnessDamping"}),
        ("ContactMatch", "geom_pair", {"value_0": "str", "value_1": "str"}),
        # Keyword constructors take what their fields are assigned from.
        ("Camera", "__init__", {"name": "Optional[str]", "position": "Optional[numpy.typing.ArrayLike]",
                                "fovy": "float", "resolution_x": "int"}),
        ("Range", "__init__", {"lower": "float", "upper": "float"}),
    ],
)
def test_constructor_parameter_types(vsd_stub, cls, method, expected):
    found = parameters(vsd_stub[cls], method)
    assert {name: found[name] for name in expected} == expected


# What each variant constructor's annotations let through: tuples for sequences and
# array-likes, bytes for a path.
@pytest.mark.parametrize(
    "make, value",
    [
        (lambda: vsd.LidarPattern.grid(4, (0.0, 90.0), (0, 10)), {"hscan": None, "vscan": 4, "hrange": [0.0, 90.0],
                                                                 "vrange": [0.0, 10.0]}),
        (lambda: vsd.LidarPattern.explicit(((0.0, 1.0),)), {"beams": [[0.0, 1.0]]}),
        (lambda: vsd.ConnectConstraintType.link_anchor("a", (0, 0, 1)), {"link_a": "a", "link_b": None,
                                                                          "anchor": [0.0, 0.0, 1.0]}),
        (lambda: vsd.MeshSource.path(b"parts/x.obj"), {"path": pathlib.Path("parts/x.obj"), "using_meshes": set()}),
    ],
)
def test_variant_constructors_take_what_their_annotations_say(make, value):
    got = make().value
    assert {k: v.tolist() if hasattr(v, "tolist") else v for k, v in got.items()} == value


def read_type_holds(annotation: str, value, names: dict) -> bool:
    """Whether `value` is of the type text `annotation` (the forms the draft fields use)."""
    tree = ast.parse(annotation, mode="eval").body

    def holds(node, v) -> bool:
        if isinstance(node, ast.Subscript):
            base = ast.unparse(node.value)
            if base == "Optional":
                return v is None or holds(node.slice, v)
            if base == "numpy.typing.NDArray":
                return isinstance(v, numpy.ndarray) and v.dtype == numpy.dtype(ast.unparse(node.slice).split(".")[1])
            if base in ("list", "set"):
                return isinstance(v, {"list": list, "set": set}[base]) and all(holds(node.slice, e) for e in v)
            if base == "dict":
                key, item = node.slice.elts
                return isinstance(v, dict) and all(holds(key, k) and holds(item, e) for k, e in v.items())
        name = ast.unparse(node)
        if name == "pathlib.Path":
            return isinstance(v, pathlib.PurePath)
        builtin = {"bool": bool, "int": int, "float": float, "str": str}
        if name in builtin:
            return type(v) is builtin[name]
        return type(v) is names[name]

    return holds(tree, value)


def draft_classes() -> list:
    classes = {name: value for name, value in vars(vsd).items() if inspect.isclass(value)}
    found = list(classes.values())
    for cls in found:
        if "__annotations__" not in vars(cls) or getattr(cls, "__text_signature__", None) != "()":
            continue
        for field in vars(cls)["__annotations__"]:
            held = type(getattr(cls(), field))
            if held.__module__ == "tarvensim.vsd" and held not in found:
                found.append(held)
    return [c for c in found if "__annotations__" in vars(c)]


def test_each_field_annotation_names_what_a_read_gives():
    classes = draft_classes()
    names = {c.__name__: c for c in classes} | {n: v for n, v in vars(vsd).items() if inspect.isclass(v)}
    checked = 0
    for cls in classes:
        declared = vars(cls)["__annotations__"]
        attributes = [k for k, v in vars(cls).items() if inspect.isgetsetdescriptor(v)]
        assert list(declared) == attributes, cls.__name__
        if getattr(cls, "__text_signature__", None) != "()":
            continue
        obj = cls()
        for field, annotation in declared.items():
            value = getattr(obj, field)
            assert read_type_holds(annotation, value, names), (cls.__name__, field, annotation, value)
            checked += 1
    print(f"{checked} field reads checked in {len(classes)} classes")
    assert checked > 300


def test_constructors(vsd_stub):
    init = {f.name: f for f in vsd_stub["Geometry"].body if isinstance(f, ast.FunctionDef)}["__init__"]
    assert [a.arg for a in init.args.args] == ["self"]
    assert ast.get_docstring(init) == "Create a new instance with default values."
    camera = {f.name: f for f in vsd_stub["Camera"].body if isinstance(f, ast.FunctionDef)}["__init__"]
    assert [a.arg for a in camera.args.args][:4] == ["self", "name", "position", "orientation"]
    grid = {f.name: f for f in vsd_stub["LidarPattern"].body if isinstance(f, ast.FunctionDef)}["grid"]
    assert [a.arg for a in grid.args.args] == ["vscan", "hrange", "vrange", "hscan"]
    members = [ast.unparse(n) for n in vsd_stub["SolverType"].body if isinstance(n, ast.AnnAssign)]
    assert members == ["PGS: SolverType", "PGSIMPR: SolverType", "Newton: SolverType"]


def member_docstrings(node: ast.ClassDef) -> dict:
    """Each member annotation of an enumeration's stub, with the docstring that follows it."""
    out = {}
    for index, item in enumerate(node.body):
        if isinstance(item, ast.AnnAssign):
            following = node.body[index + 1] if index + 1 < len(node.body) else None
            text = following.value.value if isinstance(following, ast.Expr) and isinstance(
                following.value, ast.Constant) else None
            out[item.target.id] = inspect.cleandoc(text) if text else text
    return out


@pytest.mark.parametrize(
    "cls, docs",
    [
        ("JointType", {
            "Revolute": "Revolute (hinge) joint with 1 DoF rotation around axis.",
            "Slide": "Slide (prismatic) joint with 1 DoF translation along axis.",
            "Ball": "Ball joint with 3 DoF rotation (quaternion representation uses 4 DoF in position).",
        }),
        ("CoACDPreprocessMode", {
            "Auto": "Let `CoACD` choose whether preprocessing is needed.",
            "On": "Force `CoACD` preprocessing on.",
            "Off": "Disable `CoACD` preprocessing.",
        }),
        ("CoACDApxMode", {"Ch": "Build convex hull approximations.", "Box": "Build box approximations."}),
        ("LidarExclude", {
            "None_": "Do not filter self.",
            "ParentBody": "Exclude colliders on the sensor site's own link.",
            "ParentSubtree": "Exclude colliders on the sensor site's link subtree. Strengthens\n"
                             "[`ParentBody`](Self::ParentBody) for cases where multi-link mounts\n"
                             "would otherwise self-hit.",
        }),
        ("MeshCollisionCookPolicy", {
            "Default": "Use the engine default convex cooking path: single-convex with AABB convex fallback.",
            "ConvexDecomposition": "Try convex decomposition first, then fall back to the default convex cooking "
                                   "path.",
            "Sdf": "Use mesh-to-SDF cooking by default.",
        }),
        ("PositionTrack", {
            "Free": "Free to move in all directions",
            "FixedLocal": "Fixed the relative position to parent in local frame",
            "FixedWorld": "Fixed the relative position to parent in world frame",
        }),
        ("RotationTrack", {
            "Free": "Free to rotate",
            "FixedLocal": "Fixed the relative rotation to parent in  local frame",
            "FixedWorld": "Fixed the relative rotation to parent in world frame",
            "LookAtLink": "Always look at the target link",
        }),
        ("SolverType", {"PGS": None, "PGSIMPR": None, "Newton": None}),
        ("ContactSensorReduce", {"None_": None, "MinDist": None, "MaxForce": None, "NetForce": None}),
        ("ShapeFit", {"Aabb": None, "InertiaBox": None}),
    ],
)
def test_enumeration_member_docstrings(vsd_stub, cls, docs):
    assert member_docstrings(vsd_stub[cls]) == docs


def test_world_methods_and_free_camera(vsd_stub):
    methods = {f.name: f for f in vsd_stub["World"].body if isinstance(f, ast.FunctionDef)}
    attach = methods["attach"]
    assert [a.arg for a in attach.args.args] == ["self", "other", "self_link_name", "other_link_name",
                                                 "other_translation", "other_rotation", "other_prefix", "other_suffix"]
    assert ast.get_docstring(attach).startswith("Attach another world into this world.\n\nThe base directory")
    assert [a.arg for a in methods["add_ground_plane"].args.args] == ["self", "height"]
    assert ast.get_docstring(methods["deepcopy"]) == "Deep copy this world."
    assert ast.get_docstring(methods["__init__"]) == "Create a new instance with default values."
    free = {f.name: f for f in vsd_stub["FreeCamera"].body if isinstance(f, ast.FunctionDef)}
    assert ast.get_docstring(free["__init__"]) == "Create a new instance with default values."
    assert annotations(vsd_stub["FreeCamera"])["fovy"] == "float"


def test_member_records_name_their_module_and_class():
    records = {r["class"]: r for r in tarvensim._member_stubs()}
    assert records["JointType"]["module"] == "tarvensim.vsd"
    assert [name for name, _ in records["JointType"]["members"]] == ["Revolute", "Slide", "Ball"]
    assert "SolverType" not in records
