"""tarvensim.ik on the seven-joint arm of testdata/mjcf/arm7.xml, checked against
the NumPy model of arm7_reference: the chain and its getters, and the
damped-least-squares and Gauss-Newton solves over a batch of worlds."""

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7, Arm7, quat_angle
from tarvensim.ik import DlsSolver, GaussNewtonSolver, IkChain

Q_SAMPLE = np.array([0.1, 0.4, -0.2, 0.8, 0.3, 0.5, 0.2], dtype=np.float32)


@pytest.fixture(scope="module")
def arm():
    return Arm7()


@pytest.fixture
def model():
    return tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))


@pytest.fixture
def chain(model):
    return IkChain(model, "hand")


def posed(model, q, qd=None):
    """Worlds at positions q ((7,) or (B, 7)) with their kinematics computed."""
    q = np.asarray(q, dtype=np.float32)
    data = tarvensim.SceneData(model) if q.ndim == 1 else tarvensim.SceneData(model, [q.shape[0]])
    data.set_dof_pos(q, model)
    if qd is not None:
        data.set_dof_vel(np.asarray(qd, dtype=np.float32))
    tarvensim.forward_kinematic(model, data)
    return data


def random_configurations(rng, arm, count, spread=1.2):
    """Configurations well inside the joint ranges."""
    q = rng.uniform(-spread, spread, (count, arm.num_dof))
    lower = np.array([r[0] for r in arm.joint_ranges])
    upper = np.array([r[1] for r in arm.joint_ranges])
    return np.clip(q, lower + 0.1, upper - 0.1)


# --- IkChain -----------------------------------------------------------------------------


def test_chain_counts_links_and_dofs(model, chain):
    assert (chain.num_links, chain.num_dof_pos, chain.num_dof_vel) == (9, 7, 7)
    names = [chain.get_link(i).name for i in range(chain.num_links)]
    assert names == ["pedestal"] + [f"link{k}" for k in range(1, 8)] + ["hand"]
    assert chain.get_link(8) is model.get_link("hand")
    short = IkChain(model, "link4", start_link="link2")
    assert (short.num_links, short.num_dof_pos) == (3, 3)
    with pytest.raises(IndexError, match=r"^Index 3 out of bounds for chain with 3 links$"):
        short.get_link(3)


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (("nowhere",), ValueError, r"^Link with name 'nowhere' not found in the model\.$"),
        (("hand", "nowhere"), ValueError, r"^Link with name 'nowhere' not found in the model\.$"),
        (("link2", "link4"), RuntimeError,
         r"^Invalid chain structure: start link 'link4' is not a parent of end link 'link2'$"),
        (("hand", None, [0, 0, 0, 0, 0, 1]), ValueError, r"^expected a sequence of length 7 \(got 6\)$"),
        (("hand", None, 1.0), TypeError, "end_effector_offset"),
        ((3,), TypeError, "end_link"),
    ],
)
def test_chain_construction_errors(model, arguments, error, message):
    with pytest.raises(error, match=message):
        IkChain(model, *arguments)


def test_chain_needs_a_scene_model():
    with pytest.raises(TypeError, match="model"):
        IkChain("arm", "hand")


# Three bodies, each a ball joint carrying a hinged link: the ball named, on a named body,
# and on a body without a name, which the refusal names by its index in `model.bodies`.
THREE_BALLS = """
<mujoco>
  <worldbody>
    <body name="upper"><joint name="shoulder" type="ball"/><geom size="0.1"/>
      <body name="a"><joint type="hinge"/><geom size="0.1"/></body></body>
    <body name="arm"><joint type="ball"/><geom size="0.1"/>
      <body name="b"><joint type="hinge"/><geom size="0.1"/></body></body>
    <body><joint type="ball"/><geom size="0.1"/>
      <body name="c"><joint type="hinge"/><geom size="0.1"/></body></body>
  </worldbody>
</mujoco>
"""


@pytest.mark.parametrize("end, joint", [("a", "'shoulder'"), ("b", "unnamed joint of body 'arm'"),
                                        ("c", "unnamed joint of body #2")])
def test_a_chain_through_a_ball_joint_is_refused_naming_the_joint(end, joint):
    model = tarvensim.load_mjcf_str(THREE_BALLS)
    assert [body.name for body in model.bodies] == ["upper", "arm", None]
    with pytest.raises(RuntimeError) as raised:
        IkChain(model, end)
    assert str(raised.value) == f"Unsupported: Chain does not support joint with more than 1 DoF: {joint}"


def test_getter_shapes_without_and_with_batch(model, chain):
    one, batch = posed(model, Q_SAMPLE), posed(model, np.tile(Q_SAMPLE, (4, 1)))
    tarvensim.step(model, one)
    tarvensim.step(model, batch)
    getters = {
        "get_dof_pos": (7,), "get_dof_vel": (7,), "get_end_effector_pose": (7,), "get_end_effector_vel": (6,),
        "get_end_effector_jac": (6, 7), "get_inertia_matrix": (7, 7), "get_bias_force": (7,),
    }
    for name, shape in getters.items():
        single, many = getattr(chain, name)(one), getattr(chain, name)(batch)
        assert single.shape == shape and single.dtype == np.float32
        assert many.shape == (4,) + shape
        np.testing.assert_array_equal(many, np.broadcast_to(single, many.shape))
    assert chain.get_end_point_jac(one, [0, 0, 0]).shape == (6, 7)
    assert chain.get_end_point_jac(batch, np.zeros(3, np.float32)).shape == (4, 6, 7)


def test_pose_and_jacobians_match_the_reference(model, chain, arm):
    data = posed(model, Q_SAMPLE)
    pose = chain.get_end_effector_pose(data)
    expected = arm.hand_pose(Q_SAMPLE.astype(float))
    np.testing.assert_allclose(pose[:3], expected[:3], atol=1e-5)
    assert quat_angle(pose[3:], expected[3:]) < 1e-5
    np.testing.assert_allclose(chain.get_end_effector_jac(data), arm.hand_jacobian(Q_SAMPLE.astype(float)), atol=1e-5)
    # The hand carries no offset of the chain's own: its Jacobian is that of the point (0, 0, 0) of the hand.
    np.testing.assert_array_equal(chain.get_end_point_jac(data, [0, 0, 0]), chain.get_end_effector_jac(data))


def test_jacobians_match_central_differences_of_poses(model, chain):
    h = 1e-3
    point = np.array([0.05, -0.02, 0.1], dtype=np.float32)
    offset_chain = IkChain(model, "hand", end_effector_offset=[0.05, -0.02, 0.1, 0, 0, 0, 1])
    data = posed(model, Q_SAMPLE)
    jac, point_jac = chain.get_end_effector_jac(data), chain.get_end_point_jac(data, point)
    for k in range(7):
        step = np.zeros(7, np.float32)
        step[k] = h
        plus, minus = posed(model, Q_SAMPLE + step), posed(model, Q_SAMPLE - step)
        for getter, expected in ((chain, jac), (offset_chain, point_jac)):
            p, m = getter.get_end_effector_pose(plus), getter.get_end_effector_pose(minus)
            np.testing.assert_allclose((p[:3] - m[:3]) / (2 * h), expected[3:, k], atol=2e-3)
            # Angular rate: the rotation vector of q+ q-^-1, over 2h.
            dq = quaternion_product(p[3:], quaternion_conjugate(m[3:]))
            np.testing.assert_allclose(2 * np.sign(dq[3]) * dq[:3] / (2 * h), expected[:3, k], atol=2e-3)


def quaternion_product(a, b):
    av, aw, bv, bw = np.asarray(a[:3], float), a[3], np.asarray(b[:3], float), b[3]
    return np.concatenate([aw * bv + bw * av + np.cross(av, bv), [aw * bw - av @ bv]])


def quaternion_conjugate(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def test_inertia_and_bias_force_match_the_reference(model, chain, arm):
    qd = np.array([0.3, -0.2, 0.5, 0.1, -0.4, 0.2, 0.6])
    data = posed(model, Q_SAMPLE, qd)
    model.options.timestep = 1e-6
    tarvensim.step(model, data)  # stores M and b of the state before the step
    inertia, bias = arm.mass_matrix(Q_SAMPLE.astype(float)), arm.bias_force(Q_SAMPLE.astype(float), qd)
    assert np.abs(chain.get_inertia_matrix(data) - inertia).max() <= 1e-4 * np.linalg.norm(inertia)
    assert np.abs(chain.get_bias_force(data) - bias).max() <= 1e-4 * np.linalg.norm(bias)
    np.testing.assert_allclose(chain.get_dof_vel(data), qd, atol=1e-4)


def test_offset_quaternion_is_normalised(model, chain):
    data = posed(model, Q_SAMPLE)
    doubled = IkChain(model, "hand", end_effector_offset=[0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 2.0])
    unit = IkChain(model, "hand", end_effector_offset=[0.0, 0.0, 0.1, 0.0, 0.0, 0.0, 1.0])
    np.testing.assert_array_equal(doubled.get_end_effector_pose(data), unit.get_end_effector_pose(data))
    np.testing.assert_allclose(doubled.get_end_effector_pose(data)[3:], chain.get_end_effector_pose(data)[3:])
    # The end effector velocity is the end link's: the offset does not enter.
    np.testing.assert_array_equal(doubled.get_end_effector_vel(data), chain.get_end_effector_vel(data))


@pytest.mark.parametrize("end_point, given", [([0, 0, 0, 0], r"\(4,\)"), (np.zeros((1, 3)), r"\(1, 3\)")])
def test_end_point_must_be_three_values(model, chain, end_point, given):
    data = posed(model, Q_SAMPLE)
    with pytest.raises(ValueError, match=rf"^end_point: expected shape \(3,\), got {given}$"):
        chain.get_end_point_jac(data, end_point)


def test_data_of_another_model_is_refused_before_any_world_is_read(model, chain):
    other = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    data = tarvensim.SceneData(other)
    for call in (lambda: chain.get_dof_pos(data), lambda: chain.get_inertia_matrix(data),
                 lambda: DlsSolver().solve(chain, data, np.zeros(7)),
                 lambda: GaussNewtonSolver().solve(chain, data, np.zeros(7))):
        with pytest.raises(ValueError, match=r"^scene data belongs to another SceneModel$"):
            call()


# --- solvers -------------------------------------------------------------------------------


@pytest.mark.parametrize("solver_class", [DlsSolver, GaussNewtonSolver])
def test_random_reachable_targets_are_reached(model, chain, arm, solver_class):
    rng = np.random.default_rng(7)
    count = 256
    starts = random_configurations(rng, arm, count)
    goals = np.clip(starts + rng.uniform(-0.6, 0.6, starts.shape), -2.0, 2.0)
    targets = np.array([arm.hand_pose(g) for g in goals], dtype=np.float32)
    data = posed(model, starts)
    before = chain.get_dof_pos(data)

    result = solver_class().solve(chain, data, targets)

    assert result.shape == (count, 9) and result.dtype == np.float32
    np.testing.assert_array_equal(chain.get_dof_pos(data), before)  # worlds unchanged
    converged = result[:, 1] <= 1e-3
    assert converged.mean() >= 0.95
    solved = result[converged, 2:]
    reached = posed(model, solved)
    poses = chain.get_end_effector_pose(reached)
    for pose, q, target in zip(poses, solved, targets[converged]):
        assert np.linalg.norm(pose[:3] - target[:3]) <= 1.5e-3
        assert quat_angle(pose[3:], target[3:]) <= 1.5e-3
        reference = arm.hand_pose(q.astype(float))
        assert np.linalg.norm(reference[:3] - target[:3]) <= 1.5e-3
        assert quat_angle(reference[3:], target[3:]) <= 1.5e-3
    lower = np.array([r[0] for r in arm.joint_ranges[:6]], np.float32)
    upper = np.array([r[1] for r in arm.joint_ranges[:6]], np.float32)
    assert np.all(result[:, 2:8] >= lower) and np.all(result[:, 2:8] <= upper)


@pytest.mark.parametrize("solver", [DlsSolver(), GaussNewtonSolver(max_iter=500, step_size=1.0)])
def test_targets_beyond_a_joint_limit_end_on_the_limit(model, chain, arm, solver):
    # The pose reached with j2 beyond its range: the solve cannot get there and stops on the bound.
    goal = np.array([0.0, 2.2, 0.0, 0.0, 0.0, 0.0, 0.0])
    data = posed(model, np.zeros(7))
    row = solver.solve(chain, data, arm.hand_pose(goal).astype(np.float32))
    assert row[1] > 1e-3
    assert row[3] == np.float32(1.8)  # j2 ends on its upper bound


def test_unreachable_target_reports_its_residual(model, chain):
    data = posed(model, Q_SAMPLE)
    far = np.array([5.0, 0.0, 1.0, 0, 0, 0, 1], np.float32)
    dls = DlsSolver(max_iter=20).solve(chain, data, far)
    gauss_newton = GaussNewtonSolver(max_iter=20).solve(chain, data, far)
    assert dls[1] > 3.0 and gauss_newton[1] > 3.0
    assert dls[0] <= 20 and gauss_newton[0] == 20.0
    # Damped least squares returns the best configuration seen: never worse than the start.
    start = DlsSolver(max_iter=0).solve(chain, data, far)
    assert start[0] == 0.0 and dls[1] <= start[1]
    np.testing.assert_array_equal(start[2:], Q_SAMPLE)


@pytest.mark.parametrize("solver", [DlsSolver(), GaussNewtonSolver()])
def test_a_target_at_the_current_pose_needs_no_iteration(model, chain, solver):
    data = posed(model, Q_SAMPLE)
    row = solver.solve(chain, data, chain.get_end_effector_pose(data))
    assert row.shape == (9,)
    assert row[0] == 0.0 and row[1] <= 1e-3
    np.testing.assert_array_equal(row[2:], Q_SAMPLE)


@pytest.mark.parametrize("solver", [DlsSolver(), GaussNewtonSolver()])
def test_shared_and_per_world_targets(model, chain, arm, solver):
    rng = np.random.default_rng(3)
    starts = random_configurations(rng, arm, 3, spread=0.8)
    data = posed(model, starts)
    targets = np.array([arm.hand_pose(q) for q in random_configurations(rng, arm, 3, spread=0.8)], np.float32)
    per_world = solver.solve(chain, data, targets)
    for i in range(3):
        np.testing.assert_array_equal(per_world[i], solver.solve(chain, data[i], targets[i]))
    shared = solver.solve(chain, data, targets[0])
    for i in range(3):
        np.testing.assert_array_equal(shared[i], solver.solve(chain, data[i], targets[0]))
    # Values as a list, and a quaternion of length 2, give the same rows.
    doubled = targets[0].copy()
    doubled[3:] *= 2
    np.testing.assert_array_equal(solver.solve(chain, data, list(map(float, doubled))), shared)
    # Solving leaves the worlds as they were: the same call gives the same rows.
    np.testing.assert_array_equal(solver.solve(chain, data, targets), per_world)


def test_batch_rows_equal_world_by_world_solves(model, chain, arm):
    rng = np.random.default_rng(11)
    starts = random_configurations(rng, arm, 64)
    targets = np.array([arm.hand_pose(q) for q in np.clip(starts + rng.uniform(-0.5, 0.5, starts.shape), -2, 2)],
                       np.float32)
    data = posed(model, starts)
    for solver in (DlsSolver(), GaussNewtonSolver()):
        rows = solver.solve(chain, data, targets)
        for i in range(64):
            np.testing.assert_array_equal(rows[i], solver.solve(chain, data[i], targets[i]))


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda: DlsSolver(step_size=0.0), r"^step_size must be in \(0, 1\]$"),
        (lambda: DlsSolver(step_size=1.5), r"^step_size must be in \(0, 1\]$"),
        (lambda: DlsSolver(step_size=0.0, tolerance=0.0), r"^step_size must be in \(0, 1\]$"),
        (lambda: DlsSolver(tolerance=0.0), r"^tolerance must be positive$"),
        (lambda: DlsSolver(tolerance=0.0, damping=0.0), r"^tolerance must be positive$"),
        (lambda: DlsSolver(damping=0.0), r"^damping must be positive$"),
        (lambda: GaussNewtonSolver(step_size=-1.0), r"^step_size must be in \(0, 1\]$"),
        (lambda: GaussNewtonSolver(tolerance=-1.0), r"^tolerance must be positive$"),
    ],
)
def test_solver_settings_are_checked_in_order(make, message):
    with pytest.raises(ValueError, match=message):
        make()


def test_solver_settings_accept_the_bounds():
    DlsSolver(step_size=1.0, adaptive_damping=False)
    GaussNewtonSolver(step_size=1.0, max_iter=0)
    # The binding kit's unsigned conversion refuses a negative count.
    with pytest.raises(OverflowError, match="^max_iter must be >= 0, got -1$"):
        DlsSolver(max_iter=-1)
    with pytest.raises(TypeError, match="adaptive_damping"):
        DlsSolver(adaptive_damping=1)


@pytest.mark.parametrize("solver", [DlsSolver(), GaussNewtonSolver()])
def test_solve_argument_errors(model, chain, solver):
    batch = posed(model, np.tile(Q_SAMPLE, (4, 1)))
    one = posed(model, Q_SAMPLE)
    with pytest.raises(TypeError, match=r"^ik_model must be an instance of IkChain$"):
        solver.solve("chain", batch, np.zeros(7))
    with pytest.raises(ValueError, match=r"^target_pose: expected shape \(4, 7\) or \(7,\), got \(5, 7\)$"):
        solver.solve(chain, batch, np.zeros((5, 7), np.float32))
    with pytest.raises(ValueError, match=r"^target_pose: expected shape \(7,\), got \(1, 7\)$"):
        solver.solve(chain, one, np.zeros((1, 7), np.float32))
    with pytest.raises(ValueError, match=r"^target_pose: expected shape \(4, 7\) or \(7,\), got \(6,\)$"):
        solver.solve(chain, batch, np.zeros(6, np.float32))
    with pytest.raises(ValueError, match=r"^target_pose: expected shape \(4, 7\) or \(7,\), got \(7, 4\)$"):
        solver.solve(chain, batch, np.zeros((7, 4), np.float32))
    # Any layout is taken: every other column of a wider array solves as its copy.
    wide = np.zeros((4, 14), np.float32)
    wide[:, ::2] = chain.get_end_effector_pose(batch) + np.float32([0.01, 0, 0, 0, 0, 0, 0])
    np.testing.assert_array_equal(solver.solve(chain, batch, wide[:, ::2]),
                                  solver.solve(chain, batch, np.ascontiguousarray(wide[:, ::2])))
    with pytest.raises(TypeError):
        solver.solve(chain, batch, "0 0 0 0 0 0 1")
    with pytest.raises(TypeError, match="data"):
        solver.solve(chain, "data", np.zeros(7))


def test_submodule_holds_its_classes_in_order():
    import importlib
    import sys

    import tarvensim.ik

    assert importlib.import_module("tarvensim.ik") is tarvensim.ik and sys.modules["tarvensim.ik"] is tarvensim.ik
    assert [n for n in vars(tarvensim.ik) if not n.startswith("__")] == ["IkChain", "GaussNewtonSolver", "DlsSolver"]
    assert DlsSolver.__module__ == "tarvensim.ik" and GaussNewtonSolver.__module__ == "tarvensim.ik"
    assert DlsSolver.__doc__.startswith("Use Damped Least Squares (DLS) method to solve inverse kinematics problem.")
    assert GaussNewtonSolver.__doc__.startswith("Use gauss newton iterative method to solve inverse kinematics problem.")
    assert IkChain.__doc__.startswith("Represents a kinematic chain for inverse kinematics (IK) solving.")
    assert DlsSolver.solve.__doc__.splitlines()[:2] == [
        "solve($self, ik_model, data, target_pose)", "Solve the IK problem for the given chain and target pose."]
    assert IkChain.__init__.__doc__.splitlines()[0] == (
        "IkChain(model, end_link, start_link=None, end_effector_offset=None)")


@pytest.mark.parametrize(
    "start_link, offset",
    [("link3", None), ("link2", [0.05, 0.0, 0.1, 0.0, 0.3826834, 0.0, 0.9238795]), (None, [0.0, 0.1, 0.0, 0, 0, 0, 1])],
)
def test_partial_chains_and_offsets_reach_their_targets(model, arm, start_link, offset):
    chain = IkChain(model, "hand", start_link=start_link, end_effector_offset=offset)
    start = np.array([0.2, 0.3, -0.4, 1.0, 0.2, 0.6, 0.1], np.float32)
    goal = start + np.array([0.0, 0.0, 0.3, -0.2, 0.25, 0.2, -0.3], np.float32)
    data, probe = posed(model, start), posed(model, goal)
    target = chain.get_end_effector_pose(probe)
    for solver in (DlsSolver(), GaussNewtonSolver()):
        row = solver.solve(chain, data, target)
        assert row.shape == (chain.num_dof_pos + 2,) and row[1] <= 1e-3
        q = start.copy()
        q[7 - chain.num_dof_pos:] = row[2:]  # a partial chain moves only its own joints
        reached = chain.get_end_effector_pose(posed(model, q))
        assert np.linalg.norm(reached[:3] - target[:3]) <= 1.5e-3 and quat_angle(reached[3:], target[3:]) <= 1.5e-3
