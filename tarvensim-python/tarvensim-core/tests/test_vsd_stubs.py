"""The type stubs of tarvensim.vsd: every class, listed or reached through attributes,
with its attributes' annotations and its constructors."""

import ast
import inspect
import os
import pathlib
import subprocess
import sys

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
        ("Inertia", "pos", "Optional[numpy.typing.NDArray[Any]]"),
        ("World", "hierarchy", "Hierarchy"),
        ("World", "tendon_set", "TendonSet"),
        # The docstring's head, although a read gives a pathlib.Path.
        ("World", "source_path", "Optional[str]"),
        ("Link", "children", "list[Link]"),
        ("AssetSpecs", "meshes", "dict[str, MeshAsset]"),
        ("Site", "rgba", "list[float]"),
        ("Material", "alpha_mode", "AlphaMode"),
        ("Material", "tex_repeat", "list[float]"),
        ("MeshData", "vertices", "numpy.typing.NDArray[Any]"),
        ("Visual", "ssgi", "SsgiSettings"),
    ],
)
def test_attribute_annotations(vsd_stub, cls, field, annotation):
    assert annotations(vsd_stub[cls])[field] == annotation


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
