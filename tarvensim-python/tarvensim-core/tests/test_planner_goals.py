"""Goal classes and the motion plan request of tarvensim.planner."""

import numpy as np
import pytest

from tarvensim import planner as p


def point(target=(0.0, 0.0, 1.0), tolerance=0.01):
    return p.PointPositionGoal(list(target), tolerance)


def test_classes_are_registered_in_order_with_their_bases():
    names = [n for n in vars(p) if not n.startswith("_")]
    assert names[:9] == [
        "PlanGoal", "PositionGoal", "PointPositionGoal", "OrientationGoal", "FreeOrientationGoal",
        "QuaternionOrientationGoal", "JointGoal", "CartesianGoal", "MotionPlanRequest",
    ]
    assert issubclass(p.JointGoal, p.PlanGoal) and issubclass(p.CartesianGoal, p.PlanGoal)
    assert issubclass(p.PointPositionGoal, p.PositionGoal)
    assert issubclass(p.FreeOrientationGoal, p.OrientationGoal)
    assert issubclass(p.QuaternionOrientationGoal, p.OrientationGoal)
    assert p.JointGoal.__module__ == "tarvensim.planner"
    assert p.PlanGoal.__doc__ == "Base class for motion-planning goals."
    assert p.CartesianGoal.__doc__ == "Cartesian goal for motion planning."


def test_a_strided_target_is_read_as_its_values():
    assert p.PointPositionGoal(np.arange(6, dtype=np.float32)[::2], 0.1).target == [0.0, 2.0, 4.0]


@pytest.mark.parametrize("base", ["PlanGoal", "PositionGoal", "OrientationGoal"])
def test_base_classes_cannot_be_constructed(base):
    with pytest.raises(TypeError, match=f"^No constructor defined for {base}$"):
        getattr(p, base)()


def test_goal_values_read_back():
    assert p.JointGoal((0, 1)).dof_pos == [0.0, 1.0]
    assert p.JointGoal(np.array([0.5, -0.25])).dof_pos == [0.5, -0.25]
    goal = point((1, 2, 3), 0.5)
    assert goal.target == [1.0, 2.0, 3.0] and goal.tolerance == 0.5
    assert goal.target is not goal.target
    assert point(np.array([1, 2, 3], dtype=np.float32)).target == [1.0, 2.0, 3.0]
    assert p.QuaternionOrientationGoal([0, 0, 0, 2], 0.1).target == [0.0, 0.0, 0.0, 2.0]
    with pytest.raises(AttributeError):
        goal.tolerance = 1.0


def test_cartesian_goal_resolves_orientation_and_weights():
    position = point()
    free = p.CartesianGoal(position)
    assert isinstance(free.orientation, p.FreeOrientationGoal)
    assert free.position is position and free.orientation is free.orientation
    assert (free.position_weight, free.orientation_weight) == (1.0, 0.0)
    quaternion = p.QuaternionOrientationGoal([0, 0, 0, 1], 0.05)
    assert p.CartesianGoal(position, quaternion).orientation_weight == 1.0
    assert p.CartesianGoal(position, quaternion, orientation_weight=0.3).orientation_weight == pytest.approx(0.3)
    assert p.CartesianGoal(position, position_weight=-0.0).position_weight == 0.0
    assert p.CartesianGoal(position, p.FreeOrientationGoal(), orientation_weight=0.0).orientation_weight == 0.0


ERRORS = [
    (lambda: p.JointGoal([]), ValueError, "dof_pos must not be empty"),
    (lambda: p.JointGoal([0.0, float("inf")]), ValueError, "dof_pos values must be finite"),
    (lambda: p.JointGoal([1e39]), ValueError, "dof_pos values must be finite"),
    (lambda: p.JointGoal("abc"), TypeError, "dof_pos: expected a sequence of float, got str"),
    (lambda: p.PointPositionGoal([1, 2, 3], 0.0), ValueError, "position tolerance must be finite and positive"),
    (lambda: p.PointPositionGoal([1, 2], 0.0), ValueError, "position tolerance must be finite and positive"),
    (lambda: p.PointPositionGoal([1, 2], 0.1), ValueError, "target: expected shape (3,), got (2,)"),
    (lambda: p.PointPositionGoal([[1, 2, 3]], 0.1), ValueError, "target: expected shape (3,), got (1, 3)"),
    (lambda: p.QuaternionOrientationGoal([0, 0, 1], 0.1), ValueError, "expected a sequence of length 4 (got 3)"),
    (lambda: p.QuaternionOrientationGoal([0, 0, 0, 1], float("nan")), ValueError,
     "orientation tolerance must be finite and positive"),
    (lambda: p.QuaternionOrientationGoal([0, 0, float("nan"), 1], 0.1), ValueError,
     "quaternion components must be finite"),
    (lambda: p.QuaternionOrientationGoal([0, 0, 0, 0], 0.1), ValueError, "quaternion must be non-zero"),
    (lambda: p.CartesianGoal(p.JointGoal([0.0])), TypeError,
     "argument 'position': 'JointGoal' object cannot be converted to 'PositionGoal'"),
    (lambda: p.CartesianGoal(point(), orientation=p.JointGoal([0.0])), TypeError, "orientation must be OrientationGoal"),
    (lambda: p.CartesianGoal(point(), position_weight=-1.0), ValueError,
     "position weight must be finite and non-negative"),
    (lambda: p.CartesianGoal(point(), orientation_weight=float("inf")), ValueError,
     "orientation weight must be finite and non-negative"),
    (lambda: p.MotionPlanRequest(point()), TypeError,
     "argument 'goal': 'PointPositionGoal' object cannot be converted to 'PlanGoal'"),
    (lambda: p.MotionPlanRequest(p.JointGoal([0.0]), ik_damping=-1e-3), ValueError,
     "ik_damping must be finite and non-negative"),
]


@pytest.mark.parametrize("make, kind, message", ERRORS)
def test_checks_raise_their_types_and_texts(make, kind, message):
    with pytest.raises(kind) as error:
        make()
    assert str(error.value) == message


def test_request_defaults_and_attributes():
    goal = p.JointGoal([0.0])
    request = p.MotionPlanRequest(goal)
    assert (request.num_ik_seeds, request.ik_max_iter) == (64, 100)
    assert request.ik_damping == 0.0010000000474974513
    assert request.goal is goal
    assert p.MotionPlanRequest(goal, num_ik_seeds=0).num_ik_seeds == 0
    with pytest.raises(OverflowError, match="^num_ik_seeds must be >= 0, got -1$"):
        p.MotionPlanRequest(goal, num_ik_seeds=-1)

    other = p.CartesianGoal(point())
    request.goal = other
    request.num_ik_seeds = 3
    request.ik_max_iter = 7
    request.ik_damping = -1e-3  # stored unchecked; the planner checks it
    assert (request.goal, request.num_ik_seeds, request.ik_max_iter) == (other, 3, 7)
    assert request.ik_damping == pytest.approx(-1e-3)
    with pytest.raises(TypeError, match="argument 'goal'"):
        request.goal = point()
    assert request.goal is other
    for name in ("goal", "num_ik_seeds", "ik_max_iter", "ik_damping"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(request, name)


def docstring_example(doc: str) -> str:
    """The indented block under "Example:" of a docstring, dedented."""
    import textwrap

    block = doc.split("Example:\n", 1)[1]
    lines = []
    for line in block.split("\n"):
        if line.strip() and not line.startswith("    "):
            break
        lines.append(line)
    return textwrap.dedent("\n".join(lines))


@pytest.mark.parametrize("doc", [
    lambda: p.MotionPlanner.__doc__, lambda: p.CartesianGoal.__init__.__doc__, lambda: p.JointGoal.__init__.__doc__,
    lambda: p.MotionPlanRequest.__doc__, lambda: p.PointPositionGoal.__init__.__doc__,
    lambda: p.QuaternionOrientationGoal.__init__.__doc__,
], ids=["MotionPlanner", "CartesianGoal", "JointGoal", "MotionPlanRequest", "PointPositionGoal",
        "QuaternionOrientationGoal"])
def test_the_docstring_examples_run_on_a_seven_joint_arm(doc):
    import pathlib

    import tarvensim

    scene = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "arm7_scene.xml"
    model = tarvensim._load_model_from_mjcf_urdf_file(str(scene))
    data = tarvensim.SceneData(model)
    chain = tarvensim.ik.IkChain(model, "hand")
    scope = {"tarvensim": tarvensim, "planner": p, "model": model, "data": data, "chain": chain,
             "motion_planner": p.MotionPlanner(chain)}
    exec(docstring_example(doc()), scope)
