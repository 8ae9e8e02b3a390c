"""The type stubs of the built module under `mypy --strict`: the stubs themselves, the
README's Python calls, and calls the signatures must refuse."""

import ast
import os
import re
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "scripts" / "generate-stubs"


def readme_scripts() -> dict[str, str]:
    """README.md's Python blocks as scripts: the headless capture, in builds with the
    viewer stack, and the others in order as one script (the copy example goes on with
    the names of "Python in ten lines")."""
    blocks = re.findall(r"^```python\n(.*?)^```", (ROOT / "README.md").read_text(), re.M | re.S)
    capture = [b for b in blocks if "from tarvensim import render" in b]
    return {"readme.py": "".join(b for b in blocks if b not in capture), "capture.py": "".join(capture)}


# Mistakes the stubs let mypy see: each line, and a part of the error mypy reports on it.
MISTAKES = [
    ('tarvensim.SceneData(model, [64], 3)', "Too many arguments"),
    ('tarvensim.planner.MotionPlanner(chain, max_velocity="fast")', 'incompatible type "str"'),
    ('tarvensim.osc.OscSolver(control_ori=1.5)', 'incompatible type "float"'),
    ('name: str = model.num_actuators', 'expression has type "int"'),
    ('low_data: int = data.low', 'expression has type "LowData"'),
    ('tarvensim.load_mjcf_str()', "Missing positional argument"),
    ('tarvensim.step(data, model)', 'incompatible type "SceneData"; expected "SceneModel"'),
    ('model.step_n(data, 2.5)', 'incompatible type "float"; expected "int"'),
    ('data.reset(model, forward_kinematic="yes")', 'incompatible type "str"; expected "bool"'),
    ('data.set_dof_pos([0.0, 0.0, 1.0])', 'Missing positional argument "model"'),
    ('tarvensim.SceneData(model, 64)', 'incompatible type "int"; expected "Sequence[int]"'),
    # A state array is written whole through its setter: the property has none.
    ('data.dof_pos = data.dof_pos', 'is read-only'),
    # Scene-descriptor variants: their constructors' arguments, and a draft field's array.
    ('tarvensim.vsd.LidarPattern.grid("4", [0.0, 90.0], [0.0, 10.0])', 'incompatible type "str"; expected "int"'),
    ('tarvensim.vsd.AlphaMode.mask("half")', 'incompatible type "str"; expected "float"'),
    ('mask: tarvensim.vsd.Range = tarvensim.vsd.CollisionMask.collide_with_all()', 'expression has type "CollisionMask"'),
    ('position: list[float] = tarvensim.vsd.Geometry().position', 'expression has type "ndarray['),
]
RENDER_MISTAKES = [
    ('tarvensim.render.RenderApp(headles=True)', 'Unexpected keyword argument "headles"'),
    ('tarvensim.render.RenderApp().ui.add_toggle("grid", True, lambda: None)',
     'expected "Callable[[bool], None]"'),
    ('tarvensim.render.RenderApp().set_all_scene_vis("yes")', 'incompatible type "str"; expected "bool"'),
    # A camera of a model not yet launched is None.
    ('tarvensim.render.RenderApp().get_camera(0).capture()', 'Item "None" of "Optional[RenderCamera]"'),
]


@pytest.fixture(scope="module")
def stubs(tmp_path_factory) -> Path:
    out = tmp_path_factory.mktemp("stubs")
    result = subprocess.run([sys.executable, str(GENERATOR), "--out", str(out)], capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stderr
    # Every type a docstring states names a Python type.
    assert result.stderr == ""
    return out


def test_another_run_writes_the_same_stubs(stubs, tmp_path):
    # The classes a module does not list are found from the listed ones: in the module's
    # order, never in an order that follows where the interpreter put them in memory.
    again = tmp_path / "again"
    for _ in range(2):
        result = subprocess.run([sys.executable, str(GENERATOR), "--out", str(again)], capture_output=True,
                                text=True, timeout=300)
        assert result.returncode == 0, result.stderr
        written = sorted(path.relative_to(again) for path in again.rglob("*.pyi"))
        assert written == sorted(path.relative_to(stubs) for path in stubs.rglob("*.pyi"))
        for path in written:
            assert (again / path).read_text() == (stubs / path).read_text(), path


def mypy(stubs: Path, tmp_path: Path, *targets: str) -> subprocess.CompletedProcess:
    env = dict(os.environ, MYPYPATH=str(stubs))
    return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
                           "--show-error-codes", *targets], cwd=tmp_path, env=env, capture_output=True, text=True,
                          timeout=600)


def test_the_stubs_pass_mypy_strict(stubs, tmp_path):
    result = mypy(stubs, tmp_path, "-p", "tarvensim")
    written = len(list((stubs / "tarvensim").rglob("*.pyi")))
    assert result.returncode == 0, result.stdout + result.stderr
    # Every stub was checked, so none of another tarvensim.
    assert f"Success: no issues found in {written} source files" in result.stdout


def with_render(stubs: Path) -> bool:
    return (stubs / "tarvensim" / "render").is_dir()


def test_the_readme_holds_the_python_start_the_copy_example_and_the_capture():
    scripts = readme_scripts()
    for call in ["tarvensim.SceneData(model, [64])", "model.step_n(data, 200)", "data.dof_pos[2] = 9",
                 "data.set_dof_pos(pos, model)", "batch.actuator_ctrls = ctrls"]:
        assert call in scripts["readme.py"], call
    assert "image.save_to_disk(" in scripts["capture.py"]


def test_the_readme_calls_pass_mypy_strict(stubs, tmp_path):
    scripts = readme_scripts()
    if not with_render(stubs):
        del scripts["capture.py"]
    for name, text in scripts.items():
        (tmp_path / name).write_text(text)
    result = mypy(stubs, tmp_path, *scripts)
    assert result.returncode == 0, result.stdout + result.stderr
    assert f"no issues found in {len(scripts)} source files" in result.stdout


def test_mypy_refuses_the_calls_the_signatures_refuse(stubs, tmp_path):
    head = textwrap.dedent("""\
        import tarvensim

        model = tarvensim.load_mjcf_str("<mujoco/>")
        data = tarvensim.SceneData(model)
        chain = tarvensim.ik.IkChain(model, "hand")
        """)
    mistakes = MISTAKES + (RENDER_MISTAKES if with_render(stubs) else [])
    (tmp_path / "mistakes.py").write_text(head + "".join(line + "\n" for line, _ in mistakes))
    result = mypy(stubs, tmp_path, "mistakes.py")
    for number, (line, error) in enumerate(mistakes, start=head.count("\n") + 1):
        reported = re.findall(rf"^mistakes\.py:{number}: error: (.*)$", result.stdout, re.M)
        assert any(error in m for m in reported), (line, reported, result.stdout)


def stub_class(stubs: Path, stub: str, name: str) -> ast.ClassDef:
    tree = ast.parse((stubs / "tarvensim" / stub).read_text())
    return next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == name)


def members(node: ast.ClassDef) -> dict[str, ast.FunctionDef]:
    """The first definition of each name: a property's getter, not its setter."""
    out: dict[str, ast.FunctionDef] = {}
    for f in node.body:
        if isinstance(f, ast.FunctionDef):
            out.setdefault(f.name, f)
    return out


@pytest.mark.parametrize(
    "stub, cls, parameters",
    [
        # From the class's docstring: "SceneData(model, batch=...)".
        ("__init__.pyi", "SceneData", ["self", "model: SceneModel", "batch: Sequence[int] = ..."]),
        # From `__init__`'s docstring, typed under the class's "Args:".
        ("osc.pyi", "OscSolver", ["self", "control_ori: bool = True", "uncouple_pos_ori: bool = True",
                                  "kp: Optional[float | numpy.typing.NDArray[Any]] = None",
                                  "damping_ratio: float = 1.0", "nullspace_kp: float = 10.0"]),
        ("planner.pyi", "JointGoal", ["self", "dof_pos: Sequence[float]"]),
        ("planner.pyi", "FreeOrientationGoal", ["self"]),
        # From the names pybind11 records when no docstring gives them.
        ("__init__.pyi", "DisjointIndices", ["self", "indices: numpy.typing.ArrayLike"]),
    ],
)
def test_constructors_have_their_signatures(stubs, stub, cls, parameters):
    init = members(stub_class(stubs, stub, cls))["__init__"]
    defaults = [None] * (len(init.args.args) - len(init.args.defaults)) + init.args.defaults
    shown = [a.arg + (f": {ast.unparse(a.annotation)}" if a.annotation else "")
             + (f" = {ast.unparse(d)}" if d is not None else "") for a, d in zip(init.args.args, defaults)]
    assert shown == parameters
    assert init.args.vararg is None and init.args.kwarg is None


def test_path_parameters_take_a_str_or_any_path_like(stubs):
    tree = ast.parse((stubs / "tarvensim" / "vsd.pyi").read_text())
    load = next(node for node in tree.body if isinstance(node, ast.FunctionDef) and node.name == "from_msgpack")
    assert [ast.unparse(a.annotation) for a in load.args.args] == ["bytes", "str | os.PathLike[Any]"]


@pytest.mark.parametrize("stub, cls", [("__init__.pyi", "Body"), ("__init__.pyi", "Options"),
                                       ("low.pyi", "LowData"), ("planner.pyi", "MotionPlanResult")])
def test_classes_without_a_constructor_show_none(stubs, stub, cls):
    assert "__init__" not in members(stub_class(stubs, stub, cls))


@pytest.mark.parametrize(
    "stub, cls, member, returns",
    [
        ("__init__.pyi", "SceneData", "dof_pos", "numpy.typing.NDArray[numpy.float32]"),
        ("__init__.pyi", "SceneData", "low", "tarvensim.low.LowData"),
        ("__init__.pyi", "SceneData", "get", "SceneData"),
        ("__init__.pyi", "Options", "gravity", "numpy.typing.NDArray[numpy.floating[Any]]"),
        ("render/__init__.pyi", "Image", "pixels", "numpy.typing.NDArray[numpy.uint8]"),
        ("render/__init__.pyi", "RenderApp", "__enter__", "RenderApp"),
        ("render/widgets.pyi", "CameraViewport", "camera", "tarvensim.Camera"),
        # The docstring's "ndarray" made exact by the binding's type.
        ("osc.pyi", "OscSolver", "solve", "numpy.typing.NDArray[numpy.float32]"),
        ("ik.pyi", "DlsSolver", "solve", "numpy.typing.NDArray[numpy.float32]"),
        ("ik.pyi", "DlsSolver", "solve_with_stop_reason",
         "tuple[numpy.typing.NDArray[numpy.float32], numpy.typing.NDArray[numpy.str_]]"),
        # A record's field typed by its class's `__annotations__`.
        ("coacd.pyi", "FileReport", "meshes", "list[MeshReport]"),
        ("vsd.pyi", "World", "deepcopy", "World"),
        ("vsd.pyi", "ContactMatch", "value", "tuple[str, str]"),
        ("render/__init__.pyi", "RenderApp", "get_camera", "Optional[RenderCamera]"),
        ("render/__init__.pyi", "CaptureTask", "take_image", "Optional[Image]"),
        # A write-only property: the type its setter takes.
        ("render/__init__.pyi", "RenderGizmos", "draw_site", "bool"),
    ],
)
def test_returns_name_what_the_docstrings_or_bindings_state(stubs, stub, cls, member, returns):
    if stub.startswith("render/") and not with_render(stubs):
        pytest.skip("built without the viewer stack")
    assert ast.unparse(members(stub_class(stubs, stub, cls))[member].returns) == returns


@pytest.mark.parametrize(
    "stub, cls, function, parameter, annotation",
    [
        ("__init__.pyi", None, "step", "model", "SceneModel"),
        ("__init__.pyi", None, "forward_kinematic", "data", "SceneData"),
        ("__init__.pyi", None, "_load_model_from_mjcf_urdf_file", "path", "str | os.PathLike[str]"),
        ("__init__.pyi", "SceneModel", "step_n", "n", "int"),
        ("__init__.pyi", "SceneData", "set_dof_pos", "dof_pos", "numpy.typing.ArrayLike"),
        ("__init__.pyi", "SceneData", "reset", "dof_vel", "Optional[numpy.typing.ArrayLike]"),
        ("__init__.pyi", "SceneModel", "forward_kinematic", "data", "SceneData"),
        ("vsd.pyi", "World", "add_ground_plane", "height", "float"),
        ("render/__init__.pyi", "RenderUI", "add_button", "on_click", "Callable[[], None]"),
        ("render/__init__.pyi", "RenderUI", "add_toggle", "on_changed", "Callable[[bool], None]"),
        # The docstring's "list[float] | NDArray" made exact by the binding's type.
        ("render/__init__.pyi", "RenderGizmos", "draw_line", "start", "numpy.typing.ArrayLike"),
        ("render/__init__.pyi", "RenderApp", "__exit__", "exc_type", "Optional[type[BaseException]]"),
        ("render/__init__.pyi", "Image", "save_to_disk", "path", "str | bytes | os.PathLike[str] | os.PathLike[bytes]"),
        ("render/_exper.pyi", None, "image_to_tensor", "py_image", "tarvensim.render.Image"),
        ("ik.pyi", "DlsSolver", "solve", "target_pose", "numpy.typing.ArrayLike"),
        ("osc.pyi", "OscSolver", "solve", "ee_target_pos", "numpy.typing.ArrayLike"),
    ],
)
def test_parameters_take_the_types_the_docstrings_state(stubs, stub, cls, function, parameter, annotation):
    if stub.startswith("render/") and not with_render(stubs):
        pytest.skip("built without the viewer stack")
    if cls is None:
        tree = ast.parse((stubs / "tarvensim" / stub).read_text())
        node = next(n for n in tree.body if isinstance(n, ast.FunctionDef) and n.name == function)
    else:
        node = members(stub_class(stubs, stub, cls))[function]
    found = next(a for a in node.args.args if a.arg == parameter)
    assert found.annotation is not None and ast.unparse(found.annotation) == annotation


# Where a public signature still says `Any`, and why no type is known there. Any inside
# numpy.floating[Any] (a float array whose precision the docstring leaves open) and
# os.PathLike[Any] is not counted.
ANY_ALLOWED = {
    # Camera for an int or str key, list[Camera] for a slice: overloads the stubs do not write
    # (a Union would make every `cameras[0].…` call fail a strict type check).
    "__init__.pyi:CameraMgr.__getitem__",
    # Gains of one number or an array of any real dtype ("float or ndarray").
    "osc.pyi:OscSolver.__init__",
    # A DLPack capsule (PyCapsule), a type Python 3.11's typing cannot name.
    "render/_exper.pyi:Tensor.to_dlpack",
}
KNOWN_GENERICS = re.compile(r"numpy\.floating\[Any\]|os\.PathLike\[Any\]")


def untyped_signatures(stubs: Path) -> set[str]:
    """"stub:Class.function" for each public function whose parameters or result say Any."""
    found = set()
    for path in sorted((stubs / "tarvensim").rglob("*.pyi")):
        stub = path.relative_to(stubs / "tarvensim").as_posix()
        pending = [(None, node) for node in ast.parse(path.read_text()).body]
        while pending:
            owner, node = pending.pop()
            if isinstance(node, ast.ClassDef):
                pending += [(node.name, child) for child in node.body]
                continue
            if not isinstance(node, ast.FunctionDef) or (node.name.startswith("_") and not node.name.startswith("__")):
                continue
            annotations = [a.annotation for a in node.args.args if a.annotation is not None] + [node.returns]
            if any(a is not None and "Any" in KNOWN_GENERICS.sub("", ast.unparse(a)) for a in annotations):
                found.add(f"{stub}:{owner}.{node.name}")
    return found


def test_public_signatures_name_their_types_except_where_none_is_known(stubs):
    found = untyped_signatures(stubs)
    print(f"{len(found)} public signatures with Any")
    assert sorted(found - ANY_ALLOWED) == []
    # Every allowance is still needed (in a build with the viewer stack).
    if with_render(stubs):
        assert sorted(ANY_ALLOWED - found) == []
    # The typed kinds of argument the kit passes on unconverted.
    assert "__init__.pyi:SceneModel.get_link_poses" not in found
    assert "__init__.pyi:Joint.set_dof_pos" not in found
