"""What the module holds and in which order; the vsd submodule; the type stubs."""

import ast
import importlib
import inspect
import os
import pathlib
import subprocess
import sys

import pytest

import tarvensim
from conftest import needs_rendering

REPO_ROOT = pathlib.Path(__file__).resolve().parents[3]

# The documented order of the module's functions, classes, exception types and
# submodules, as far as they exist.
DOCUMENTED_ORDER = [
    "_load_model_from_mjcf_urdf_file", "load_mjcf_str", "step", "forward_kinematic", "real_dtype",
    "init_thread_pool",
    "coacd",
    "SceneModel", "ReportFlags", "SceneData", "Options", "Body", "Link", "Geom", "GeomSphere", "GeomCapsule",
    "GeomCylinder", "GeomCuboid", "GeomEllipsoid", "GeomPlane", "GeomMesh", "GeomSDF", "GeomHField",
    "GeomInfinitePlane", "HField", "FloatingBase", "Joint", "Keyframe", "Actuator", "PositionActuator",
    "VelocityActuator", "GeneralActuator", "MotorActuator", "AdhesionActuator",
    "ActuatorOverrideError", "ActuatorOverrideInvalidValueError", "ActuatorOverrideUnsupportedTypeError",
    "ActuatorOverrideDampingTypeError",
    "Site", "SiteShape", "ContactQuery", "Mocap", "Shape", "TerrainScanner", "DisjointIndices",
    "vsd",
    "NameIndexError", "NameValueError",
    "CameraMgr", "Camera",
    "low", "ik", "osc", "planner",
]
# With the viewer stack: the bake functions after `init_thread_pool`, the launcher last.
if hasattr(tarvensim, "render"):
    DOCUMENTED_ORDER[6:6] = ["_run_gs_ibl_baker", "_bake_ibl_map"]
    DOCUMENTED_ORDER.append("_run_with_render_main_thread")


def test_module_body_adds_everything_in_the_documented_order():
    names = list(vars(tarvensim))
    assert all(name in names for name in DOCUMENTED_ORDER)
    assert [n for n in names if n in DOCUMENTED_ORDER] == DOCUMENTED_ORDER


@pytest.mark.parametrize("name", ["coacd", "vsd", "low", "ik", "osc", "planner"])
def test_submodules_import_by_dotted_name(name):
    submodule = importlib.import_module(f"tarvensim.{name}")
    assert submodule is getattr(tarvensim, name) and sys.modules[f"tarvensim.{name}"] is submodule
    assert submodule.__name__ == f"tarvensim.{name}"


def test_damping_type_members():
    from tarvensim.vsd import DampingType

    assert DampingType.__module__ == "tarvensim.vsd" and DampingType.__doc__ is None
    kv, ratio = DampingType.Kv, DampingType.Dampratio
    assert (repr(kv), int(kv), repr(ratio), int(ratio)) == ("DampingType.Kv", 0, "DampingType.Dampratio", 1)
    assert kv == 0 and ratio == 1 and ratio == True and kv != 1 and ratio != 0  # noqa: E712
    assert kv == DampingType.Kv and kv != ratio and bool(kv)
    # Only integers and members compare: a float or a name never equals a member.
    assert kv != 0.0 and kv != "Kv"


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda d: hash(d.Kv), TypeError, "^unhashable type"),
        (lambda d: d.Kv < d.Dampratio, TypeError, "'<' not supported"),
        (lambda d: d.Kv >= 0, TypeError, "'>=' not supported"),
        (lambda d: d(), TypeError, "No constructor defined for DampingType"),
        (lambda d: [0, 1][d.Dampratio], TypeError, "list indices must be integers or slices"),
    ],
    ids=["hash", "order", "order-int", "construct", "index"],
)
def test_damping_type_refuses(call, error, message):
    with pytest.raises(error, match=message):
        call(tarvensim.vsd.DampingType)


@pytest.fixture(scope="module")
def stubs(tmp_path_factory):
    out = tmp_path_factory.mktemp("stubs")
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(pathlib.Path(tarvensim.__file__).parent)] + sys.path)
    result = subprocess.run([sys.executable, str(REPO_ROOT / "scripts" / "generate-stubs"), "--out", str(out)],
                            env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    package = out / "tarvensim"

    def dotted(path: pathlib.Path) -> str:
        # tarvensim/render/widgets.pyi is "render.widgets", tarvensim/render/__init__.pyi "render".
        parts = path.relative_to(package).with_suffix("").parts
        return ".".join(parts[:-1] if len(parts) > 1 and parts[-1] == "__init__" else parts)

    return {dotted(path): ast.parse(path.read_text()) for path in package.rglob("*.pyi")}


FUNCTIONS = {
    "tarvensim": [
        ("_load_model_from_mjcf_urdf_file", ["path"], [], "SceneModel"),
        ("load_mjcf_str", ["mjcf"], [], "SceneModel"),
        ("step", ["model", "data"], [], "None"),
        ("forward_kinematic", ["model", "data"], [], "None"),
        ("real_dtype", [], [], "str"),
        ("init_thread_pool", ["num_threads", "core_ids"], ["None", "None"], "None"),
    ],
    "tarvensim.vsd": [
        ("_from_mjcf_urdf_file", ["path"], [], "World"),
        ("from_str", ["string", "format", "file_path"], ["'mjcf'", "None"], "World"),
        ("from_msgpack", ["data", "file_path"], [], "World"),
        ("build", ["world"], [], "tarvensim.SceneModel"),
    ],
}
if hasattr(tarvensim, "render"):
    FUNCTIONS["tarvensim"].append(("_run_with_render_main_thread", ["script_path", "args"], [], "None"))
MODULES = {"tarvensim": tarvensim, "tarvensim.vsd": tarvensim.vsd}
# `viewer` exists only in builds with the viewer stack.
if hasattr(tarvensim, "viewer"):
    FUNCTIONS["tarvensim.viewer"] = [("launch", ["model", "data", "callback", "play"], ["None", "None", "None", "False"], "None")]
    MODULES["tarvensim.viewer"] = tarvensim.viewer


def test_function_records_match_the_functions():
    records = tarvensim._function_stubs()
    assert sorted((r["module"], r["name"]) for r in records) == sorted(
        (module, f[0]) for module, functions in FUNCTIONS.items() for f in functions)
    for record in records:
        function = getattr(MODULES[record["module"]], record["name"])
        assert record["doc"] == function.__doc__
        params = ", ".join(n if d is None else f"{n}={d}" for n, d in record["arguments"])
        assert function.__doc__.splitlines()[0] == f"{record['name']}({params})"


@pytest.mark.parametrize("module, stub", [("tarvensim", "__init__"), ("tarvensim.vsd", "vsd")])
def test_stubs_hold_the_function_signatures(stubs, module, stub):
    # `render` exists only in builds with the viewer stack.
    optional = {"render", "render.widgets", "render._exper"} if hasattr(tarvensim, "render") else set()
    optional |= {"viewer"} if hasattr(tarvensim, "viewer") else set()
    assert set(stubs) == {"__init__", "coacd", "vsd", "low", "ik", "osc", "planner"} | optional
    defs = {node.name: node for node in stubs[stub].body if isinstance(node, ast.FunctionDef)}
    for name, args, defaults, returns in FUNCTIONS[module]:
        node = defs[name]
        assert [a.arg for a in node.args.args] == args
        assert [ast.unparse(d) for d in node.args.defaults] == defaults
        assert ast.unparse(node.returns) == returns
        described = getattr(MODULES[module], name).__doc__.split("\n", 1)[1]
        assert ast.get_docstring(node) == inspect.cleandoc(described)
    # A submodule's stub imports the parent whose classes it names.
    imported = [alias.name for node in stubs[stub].body if isinstance(node, ast.Import) for alias in node.names]
    assert ("tarvensim" in imported) == (module != "tarvensim")


def test_stubs_hold_the_classes_with_their_signatures(stubs):
    classes = {node.name: node for node in stubs["__init__"].body if isinstance(node, ast.ClassDef)}
    assert [ast.unparse(b) for b in classes["PositionActuator"].bases] == ["Actuator"]
    assert [ast.unparse(b) for b in classes["ActuatorOverrideInvalidValueError"].bases] == ["ActuatorOverrideError"]
    members = {node.name: node for node in classes["Actuator"].body if isinstance(node, ast.FunctionDef)}
    assert [a.arg for a in members["set_ctrl"].args.args] == ["self", "data", "ctrl"]
    assert ast.unparse(members["damping_type"].returns) == "tarvensim.vsd.DampingType"
    vsd_classes = {node.name: node for node in stubs["vsd"].body if isinstance(node, ast.ClassDef)}
    members = [ast.unparse(n) for n in vsd_classes["DampingType"].body if isinstance(n, ast.AnnAssign)]
    assert members == ["Kv: DampingType", "Dampratio: DampingType"]


@needs_rendering
@pytest.mark.parametrize("stub, classes", [("render.widgets", {"CameraViewport", "ImageWidget"}),
                                           ("render._exper", {"Tensor"})])
def test_nested_submodules_get_stubs_of_their_own(stubs, stub, classes):
    assert classes <= {node.name for node in stubs[stub].body if isinstance(node, ast.ClassDef)}
    parent = stubs["render"].body
    assert any(isinstance(node, ast.ImportFrom) and node.module is None and node.level == 1
               and [a.name for a in node.names] == [stub.split(".")[1]] for node in parent)
