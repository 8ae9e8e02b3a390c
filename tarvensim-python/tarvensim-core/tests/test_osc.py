"""tarvensim.osc on the seven-joint arm of testdata/mjcf/arm7.xml: torques against
inverse dynamics of the NumPy model in arm7_reference, the commanded task-space
accelerations, and a closed loop that moves the hand to targets."""

import importlib
import sys

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7, Arm7, quat_to_matrix, rotation_vector
from tarvensim.ik import IkChain
from tarvensim.osc import OscSolver

# Elbow well bent and wrist away from its singularity: targets 0.2 m away in any direction stay reachable.
Q_REST = np.array([0.3, 0.3, -0.2, 1.8, 0.1, 0.9, 0.0], dtype=np.float32)


@pytest.fixture(scope="module")
def arm():
    return Arm7()


@pytest.fixture
def model():
    return tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))


@pytest.fixture
def chain(model):
    return IkChain(model, "hand")


def at_rest(model, q):
    """Worlds at q after one 1e-6 s step from rest: the step stores M and b of q and
    barely moves the arm."""
    q = np.asarray(q, dtype=np.float32)
    data = tarvensim.SceneData(model) if q.ndim == 1 else tarvensim.SceneData(model, [q.shape[0]])
    data.set_dof_pos(q, model)
    model.options.timestep = 1e-6
    tarvensim.step(model, data)
    return data


def orientation_error(desired, current):
    """1/2 sum over columns of current x desired."""
    return 0.5 * sum(np.cross(current[:, k], desired[:, k]) for k in range(3))


def current_axis_angle(chain, data):
    pose = chain.get_end_effector_pose(data)
    return rotation_vector(quat_to_matrix(pose[3:].astype(float))).astype(np.float32)


def test_at_the_target_the_torques_are_inverse_dynamics(model, chain, arm):
    data = at_rest(model, Q_REST)
    pose = chain.get_end_effector_pose(data)
    torques = OscSolver().solve(chain, pose[:3].copy(), current_axis_angle(chain, data), Q_REST, data)
    expected = arm.inverse_dynamics(Q_REST.astype(float), np.zeros(7), np.zeros(7))
    assert torques.shape == (7,) and torques.dtype == np.float32
    assert np.abs(torques - expected).max() <= 1e-4 * np.linalg.norm(expected)


@pytest.mark.parametrize("nullspace_target", [Q_REST, Q_REST + 0.3, np.zeros(7, np.float32)])
def test_coupled_control_commands_the_task_acceleration(model, chain, arm, nullspace_target):
    data = at_rest(model, Q_REST)
    q = Q_REST.astype(float)
    kp = np.array([100.0, 120.0, 140.0, 60.0, 70.0, 80.0])  # x, y, z, rx, ry, rz
    target_pos = chain.get_end_effector_pose(data)[:3] + np.array([0.03, -0.02, 0.04], np.float32)
    target_ori = np.array([0.1, -0.05, 0.2], np.float32)
    torques = OscSolver(uncouple_pos_ori=False, kp=kp).solve(chain, target_pos, target_ori, nullspace_target, data)

    inertia, bias = arm.mass_matrix(q), arm.bias_force(q, np.zeros(7))
    jacobian = arm.hand_jacobian(q)
    acceleration = jacobian @ np.linalg.solve(inertia, torques - bias)
    hand = arm.hand_pose(q)
    rotation = quat_to_matrix(hand[3:])
    desired = np.linalg.norm(target_ori)
    desired = quat_to_matrix(np.concatenate([np.sin(desired / 2) * target_ori / desired, [np.cos(desired / 2)]]))
    error = np.concatenate([orientation_error(desired, rotation), target_pos - hand[:3]])
    commanded = np.concatenate([kp[3:], kp[:3]]) * error
    assert np.abs(acceleration - commanded).max() <= 1e-3 * np.linalg.norm(commanded)


def test_position_only_control_ignores_the_orientation(model, chain, arm):
    data = at_rest(model, Q_REST)
    q = Q_REST.astype(float)
    solver = OscSolver(control_ori=False, kp=[100.0, 120.0, 140.0, 60.0, 70.0, 80.0])
    target_pos = chain.get_end_effector_pose(data)[:3] + np.array([0.02, 0.03, -0.01], np.float32)
    torques = solver.solve(chain, target_pos, np.zeros(3, np.float32), Q_REST + 0.2, data)
    np.testing.assert_array_equal(solver.solve(chain, target_pos, np.array([1.0, 0.5, 0.0], np.float32),
                                               Q_REST + 0.2, data), torques)
    inertia, bias = arm.mass_matrix(q), arm.bias_force(q, np.zeros(7))
    linear = arm.hand_jacobian(q)[3:] @ np.linalg.solve(inertia, torques - bias)
    commanded = np.array([100.0, 120.0, 140.0]) * (target_pos - arm.hand_pose(q)[:3])
    assert np.abs(linear - commanded).max() <= 1e-3 * np.linalg.norm(commanded)


def test_uncoupled_and_coupled_control_differ_on_the_arm(model, chain):
    data = at_rest(model, Q_REST)
    target = chain.get_end_effector_pose(data)[:3] + np.float32(0.05)
    args = (chain, target, np.array([0.2, 0.0, 0.0], np.float32), Q_REST, data)
    assert not np.allclose(OscSolver().solve(*args), OscSolver(uncouple_pos_ori=False).solve(*args))
    np.testing.assert_array_equal(OscSolver(kp=100.0).solve(*args), OscSolver(kp=[100.0] * 6).solve(*args))
    np.testing.assert_array_equal(OscSolver().solve(*args), OscSolver(kp=np.full(6, 150.0)).solve(*args))


def test_closed_loop_reaches_targets_in_every_world(model, chain):
    worlds = 16
    data = tarvensim.SceneData(model, [worlds])
    data.set_dof_pos(np.tile(Q_REST, (worlds, 1)), model)
    tarvensim.step(model, data)  # the controller reads the inertia and bias force a step stores
    start = chain.get_end_effector_pose(data)
    # Sixteen distinct directions spread over the sphere (a Fibonacci lattice), 0.2 m away.
    k = np.arange(worlds) + 0.5
    polar, azimuth = np.arccos(1 - 2 * k / worlds), np.pi * (1 + 5 ** 0.5) * k
    directions = np.stack([np.sin(polar) * np.cos(azimuth), np.sin(polar) * np.sin(azimuth), np.cos(polar)], 1)
    target_pos = (start[:, :3] + 0.2 * directions).astype(np.float32)
    target_ori = np.stack([current_axis_angle(chain, data[i]) for i in range(worlds)])
    posture = np.tile(Q_REST, (worlds, 1))
    # The coupled end-effector inertia: the uncoupled blocks leave out the arm's strong
    # coupling of wrist rotation and hand translation, and the hand keeps wandering.
    solver = OscSolver(uncouple_pos_ori=False)
    for _ in range(int(round(3.0 / model.options.timestep))):
        data.actuator_ctrls = solver.solve(chain, target_pos, target_ori, posture, data)
        tarvensim.step(model, data)
    tarvensim.forward_kinematic(model, data)
    final = chain.get_end_effector_pose(data)
    assert np.linalg.norm(final[:, :3] - target_pos, axis=1).max() <= 1e-3
    for pose, start_pose in zip(final, start):
        cosine = abs(float(np.dot(pose[3:], start_pose[3:])))
        assert 2 * np.arccos(min(cosine, 1.0)) <= 0.01


def test_batch_rows_equal_world_by_world_solves(model, chain):
    rng = np.random.default_rng(5)
    worlds = 64
    q = (Q_REST + rng.uniform(-0.4, 0.4, (worlds, 7))).astype(np.float32)
    data = tarvensim.SceneData(model, [worlds])
    data.set_dof_pos(q, model)
    data.set_dof_vel(rng.uniform(-0.5, 0.5, (worlds, 7)).astype(np.float32))
    tarvensim.step(model, data)
    pos = (chain.get_end_effector_pose(data)[:, :3] + rng.uniform(-0.1, 0.1, (worlds, 3))).astype(np.float32)
    ori = rng.uniform(-1, 1, (worlds, 3)).astype(np.float32)
    for solver in (OscSolver(), OscSolver(uncouple_pos_ori=False), OscSolver(control_ori=False)):
        torques = solver.solve(chain, pos, ori, q, data)
        assert torques.shape == (worlds, 7)
        for i in range(worlds):
            np.testing.assert_array_equal(torques[i], solver.solve(chain, pos[i], ori[i], q[i], data[i]))


@pytest.mark.parametrize("kp, given", [([1.0, 2.0], r"\(2,\)"), ([100.0], r"\(1,\)"), (np.ones((2, 3)), r"\(2, 3\)")])
def test_constructor_checks_the_gain_shape(kp, given):
    with pytest.raises(ValueError, match=rf"^kp: expected shape \(6,\) or \(\), got {given}$"):
        OscSolver(kp=kp)


def test_constructor_refuses_a_flag_of_another_type():
    with pytest.raises(TypeError, match="control_ori"):
        OscSolver(control_ori=1)


def test_input_lengths_and_row_counts_are_checked_before_solving(model, chain):
    data = at_rest(model, np.tile(Q_REST, (4, 1)))
    solver = OscSolver()
    pos, ori, posture = np.zeros((4, 3), np.float32), np.zeros((4, 3), np.float32), np.tile(Q_REST, (4, 1))
    with pytest.raises(ValueError, match=r"^ee_target_pos: expected shape \(4, 3\), got \(4,\)$"):
        solver.solve(chain, np.zeros(4, np.float32), ori, posture, data)
    with pytest.raises(ValueError, match=r"^ee_target_ori: expected shape \(4, 3\), got \(14,\)$"):
        solver.solve(chain, pos, np.zeros(14, np.float32), posture, data)
    with pytest.raises(ValueError, match=r"^nullspace_joint_pos: expected shape \(4, 7\), got \(8,\)$"):
        solver.solve(chain, pos, ori, np.zeros(8, np.float32), data)
    with pytest.raises(ValueError, match=r"^ee_target_pos: expected shape \(4, 3\), got \(5, 3\)$"):
        solver.solve(chain, np.zeros((5, 3), np.float32), np.zeros((5, 3), np.float32), np.tile(Q_REST, (5, 1)), data)
    with pytest.raises(ValueError, match=r"^nullspace_joint_pos: expected shape \(4, 7\), got \(3, 7\)$"):
        solver.solve(chain, pos, ori, np.tile(Q_REST, (3, 1)), data)
    with pytest.raises(ValueError, match=r"^ee_target_pos: expected shape \(4, 3\), got \(3, 4\)$"):
        solver.solve(chain, np.zeros((3, 4), np.float32), ori, posture, data)
    # Any layout is taken: every other column of a wider array is read as its copy.
    wide = np.zeros((4, 6), np.float32)
    wide[:, ::2] = pos
    np.testing.assert_array_equal(solver.solve(chain, wide[:, ::2], ori, posture, data),
                                  solver.solve(chain, pos, ori, posture, data))
    with pytest.raises(TypeError, match="chain"):
        solver.solve("chain", pos, ori, posture, data)
    other = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    with pytest.raises(ValueError, match=r"^scene data belongs to another SceneModel$"):
        solver.solve(chain, pos, ori, posture, tarvensim.SceneData(other, [4]))


def test_submodule_imports_by_dotted_name():
    import tarvensim.osc

    assert importlib.import_module("tarvensim.osc") is tarvensim.osc and sys.modules["tarvensim.osc"] is tarvensim.osc
    assert OscSolver.__module__ == "tarvensim.osc"
    assert OscSolver.__doc__.startswith("Operational Space Controller Solver.\n\nPure functional interface - no internal state.")
    assert OscSolver.__init__.__doc__.splitlines()[0] == (
        "OscSolver(control_ori=True, uncouple_pos_ori=True, kp=None, damping_ratio=1.0, nullspace_kp=10.0)")
