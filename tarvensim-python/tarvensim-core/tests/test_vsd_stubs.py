"""The type stubs of tarvensim.vsd: every class, listed or reached through attributes,
with its attributes' annotations and its constructors."""

import ast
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
    listed = [name for name in vars(vsd) if not name.startswith("__")]
    assert list(vsd_stub)[:114] == listed
    assert set(vsd_stub) - set(listed) == {"TendonSet", "SsgiSettings", "ImpedanceDamping"}


@pytest.mark.parametrize(
    "cls, field, annotation",
    [
        ("Inertia", "mass", "typing.Optional[float]"),
        ("Inertia", "pos", "typing.Optional[numpy.ndarray]"),
        ("World", "hierarchy", "Hierarchy"),
        ("World", "tendon_set", "TendonSet"),
        ("World", "source_path", "typing.Optional[pathlib.Path]"),
        ("Link", "children", "list[Link]"),
        ("AssetSpecs", "meshes", "builtins.dict[str, MeshAsset]"),
        ("Site", "rgba", "list[float]"),
        ("Material", "alpha_mode", "AlphaMode"),
        ("Material", "tex_repeat", "builtins.list[float]"),
        ("MeshData", "vertices", "numpy.ndarray"),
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
