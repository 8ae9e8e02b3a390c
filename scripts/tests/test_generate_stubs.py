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

# README.md, "Python in ten lines"
README_TEN_LINES = """\
import numpy as np
import tarvensim

model = tarvensim._load_model_from_mjcf_urdf_file("examples/humanoid.xml")
data = tarvensim.SceneData(model)          # one world
model.step_n(data, 200)                    # one simulated second at 5 ms a step
print(data.dof_pos[:3])                    # the torso's position, as a NumPy array
batch = tarvensim.SceneData(model, [64])   # 64 worlds, stepped in parallel
low, high = model.actuator_ctrl_limits
batch.actuator_ctrls = np.random.uniform(low, high, (64, model.num_actuators)).astype(np.float32)
model.step_n(batch, 200)
print(batch.dof_pos.shape)                 # (64, model.num_dof_pos)
"""
# and the headless capture of the render app, in builds with the viewer stack.
README_CAPTURE = """\
import numpy as np
import tarvensim
from tarvensim import render

model = tarvensim._load_model_from_mjcf_urdf_file("testdata/render/box_on_plane.xml")
model.cameras["front"].set_render_target("image", 64, 64)
data = tarvensim.SceneData(model)
tarvensim.forward_kinematic(model, data)
with render.RenderApp(headless=True) as app:
    app.launch(model)
    for _ in range(60):                    # blank until the scene is drawn
        task = app.get_camera(0).capture()
        app.sync(data, wait=True)
        image = task.take_image()
        if len(np.unique(image.pixels.reshape(-1, 4), axis=0)) > 1:
            break
    image.save_to_disk("front.png")
"""

# Mistakes the stubs let mypy see: each line, and a part of the error mypy reports on it.
MISTAKES = [
    ('tarvensim.SceneData(model, [64], 3)', "Too many arguments"),
    ('tarvensim.planner.MotionPlanner(chain, max_velocity="fast")', 'incompatible type "str"'),
    ('tarvensim.osc.OscSolver(control_ori=1.5)', 'incompatible type "float"'),
    ('name: str = model.num_actuators', 'expression has type "int"'),
    ('low_data: int = data.low', 'expression has type "LowData"'),
    ('tarvensim.load_mjcf_str()', "Missing positional argument"),
]
RENDER_MISTAKES = [
    ('tarvensim.render.RenderApp(headles=True)', 'Unexpected keyword argument "headles"'),
]


@pytest.fixture(scope="module")
def stubs(tmp_path_factory) -> Path:
    out = tmp_path_factory.mktemp("stubs")
    result = subprocess.run([sys.executable, str(GENERATOR), "--out", str(out)], capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stderr
    return out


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


def test_the_readme_calls_pass_mypy_strict(stubs, tmp_path):
    scripts = {"ten_lines.py": README_TEN_LINES} | ({"capture.py": README_CAPTURE} if with_render(stubs) else {})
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
        ("__init__.pyi", "SceneData", ["self", "model: Any", "batch: Any = ..."]),
        # From `__init__`'s docstring, typed under the class's "Args:".
        ("osc.pyi", "OscSolver", ["self", "control_ori: bool = True", "uncouple_pos_ori: bool = True",
                                  "kp: Optional[float | numpy.typing.NDArray[Any]] = None",
                                  "damping_ratio: float = 1.0", "nullspace_kp: float = 10.0"]),
        ("planner.pyi", "JointGoal", ["self", "dof_pos: Any"]),
        ("planner.pyi", "FreeOrientationGoal", ["self"]),
        # From the names pybind11 records when no docstring gives them.
        ("__init__.pyi", "DisjointIndices", ["self", "indices: Any"]),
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
        ("osc.pyi", "OscSolver", "solve", "numpy.typing.NDArray[Any]"),
    ],
)
def test_returns_name_what_the_docstrings_or_bindings_state(stubs, stub, cls, member, returns):
    if stub.startswith("render/") and not with_render(stubs):
        pytest.skip("built without the viewer stack")
    assert ast.unparse(members(stub_class(stubs, stub, cls))[member].returns) == returns
