"""MotionPlanner of tarvensim.planner on the arm of testdata/mjcf/arm7_scene.xml: one
scenario per plan status, the shape and limits of successful plans, Cartesian goals,
determinism, the collision setup (attached body, exclusions) and the error table."""

import math
import pathlib
import re

import numpy as np
import pytest

import tarvensim
from tarvensim import planner as p
from tarvensim.ik import IkChain

MJCF = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf"
NUM_DOF = 7


def reaching(j1, j2=1.0):
    """Reaching forward: over the obstacle's side at j1 = 0, either side at j1 = ±0.5."""
    return [j1, j2, 0.0, 0.0, 0.0, 0.0, 0.0]


LEFT, RIGHT, INSIDE = reaching(-0.6), reaching(0.6), reaching(0.0)


def load(name="arm7_scene.xml"):
    return tarvensim._load_model_from_mjcf_urdf_file(str(MJCF / name))


def world(model, q):
    """One world with the arm (the last seven position coordinates) at q."""
    data = tarvensim.SceneData(model)
    full = np.array(data.dof_pos, dtype=np.float32)
    full[-NUM_DOF:] = q
    data.set_dof_pos(full, model)
    tarvensim.forward_kinematic(model, data)
    return data


@pytest.fixture(scope="module")
def model():
    return load()


@pytest.fixture(scope="module")
def chain(model):
    return IkChain(model, "hand")


def plan_joint(chain, model, start, goal, **planner_arguments):
    return p.MotionPlanner(chain, **planner_arguments).plan(world(model, start), p.MotionPlanRequest(p.JointGoal(goal)))


def hand_position(chain, model, q):
    return chain.get_end_effector_pose(world(model, q))[:3]


def cartesian(target, tolerance=0.01, orientation=None, **request_arguments):
    goal = p.CartesianGoal(p.PointPositionGoal(list(target), tolerance), orientation)
    return p.MotionPlanRequest(goal, **request_arguments)


def segment_durations(trajectory):
    """Each stored segment's duration: velocities are constant on a segment, so
    T = max |Δq| / max |v| over the joints."""
    points = np.array(trajectory.point_positions)
    durations, t = [], 0.0
    for a, b in zip(points[:-1], points[1:]):
        v = np.abs(np.array(trajectory.velocity_at(t + 1e-5)))
        segment = np.max(np.abs(b - a)) / np.max(v)
        durations.append(segment)
        t += segment
    return points, np.array(durations)


# --- statuses ------------------------------------------------------------------------------

def test_joint_plan_around_the_obstacle_succeeds_within_the_limits(model, chain):
    result = plan_joint(chain, model, LEFT, RIGHT, max_velocity=1.5, max_acceleration=4.0)
    assert result.success and result.status == "success" and result.failure_reason is None
    assert result.diagnostics is None and result.collision_failure is None
    assert result.goal_config == pytest.approx(RIGHT)
    waypoints = result.waypoints
    assert waypoints.dtype == np.float32 and waypoints.ndim == 2 and waypoints.shape[1] == NUM_DOF
    assert waypoints.shape[0] >= 3  # the straight motion is blocked
    np.testing.assert_allclose(waypoints[0], LEFT, atol=1e-6)
    np.testing.assert_allclose(waypoints[-1], RIGHT, atol=1e-6)
    assert result.waypoints is waypoints

    trajectory = result.trajectory
    assert trajectory.dim == NUM_DOF and trajectory.num_points >= 2
    points, durations = segment_durations(trajectory)
    assert np.all(durations > 0)
    assert trajectory.duration_sec == pytest.approx(durations.sum(), rel=1e-4)
    moved = np.abs(np.diff(points, axis=0))
    assert np.all(moved <= 1.5 * durations[:, None] * (1 + 1e-4) + 1e-6)
    assert np.all(moved <= 4.0 * durations[:, None] ** 2 / 2 * (1 + 1e-4) + 1e-6)

    timings = result.timings
    assert timings is not result.timings and timings.total_sec == result.timings.total_sec
    assert timings.total_sec > 0 and timings.path_planning_sec > 0 and timings.ik_sec == 0.0


@pytest.mark.parametrize("start, goal, status, reason, stage", [
    (INSIDE, RIGHT, "start_in_collision", "start configuration is in collision", "start"),
    (LEFT, INSIDE, "goal_in_collision", "goal configuration is in collision", "goal"),
])
def test_a_colliding_start_or_goal_stops_at_its_precheck(model, chain, start, goal, status, reason, stage):
    result = plan_joint(chain, model, start, goal)
    assert not result.success and result.status == status
    assert result.waypoints is None and result.trajectory is None and result.goal_config is None
    assert result.diagnostics is None and result.timings.path_planning_sec == 0.0
    failure = result.collision_failure
    assert failure.stage == stage and failure.num_contacts > 0 and failure.num_pairs_tested >= 1
    pair = failure.first_collision
    assert "obstacle_box" in (pair.geom_a, pair.geom_b)
    assert {pair.body_a, pair.body_b} & {"obstacle"}
    # The reason names the two colliding links, as the failure record holds them.
    assert re.fullmatch(rf"{reason}: \S.* touches \S.*", result.failure_reason)
    assert "link 'obstacle' (geom 'obstacle_box')" in result.failure_reason
    assert repr(failure) == (
        f"CollisionFailure(stage='{stage}', first_collision={pair!r}, num_contacts={failure.num_contacts}, "
        f"num_pairs_tested={failure.num_pairs_tested})")
    assert repr(pair).startswith(f"MotionPlanCollisionPair(collider_a={pair.collider_a}, ")
    assert repr(result).startswith(f"MotionPlanResult(success=False, status='{status}', failure_reason=")


def test_collider_names_resolve_to_geoms_and_links(model, chain):
    # Leaning down on the empty side: the wrist hits the floor, a geom of the world.
    result = plan_joint(chain, model, [-1.57, 1.8, 0.0, 1.5, 0.0, 0.0, 0.0], LEFT)
    assert result.status == "start_in_collision"
    pair = result.collision_failure.first_collision
    assert (pair.geom_a, pair.body_a) == ("floor", None)  # a world geom has no link
    assert (pair.geom_b, pair.body_b) == (None, "link6")  # an unnamed geom of a link
    assert pair.collider_a != pair.collider_b


def test_a_spent_search_budget_fails_with_the_requested_goal(model, chain):
    result = plan_joint(chain, model, LEFT, RIGHT, max_iterations=1)
    assert result.status == "plan_failed"
    assert result.failure_reason == "RRT-Connect failed to find a path after 0 collision-free goal attempt(s)"
    assert result.goal_config == pytest.approx(RIGHT) and result.waypoints is None


def test_an_unreachable_target_reports_the_best_residual(model, chain):
    result = p.MotionPlanner(chain).plan(world(model, LEFT), cartesian([5.0, 0.0, 0.5], num_ik_seeds=0))
    assert result.status == "ik_failed"
    d = result.diagnostics
    assert d.num_ik_candidates == 1 and d.num_converged_candidates == 0 and d.position_only
    assert result.failure_reason == (
        f"IK failed to find a converged goal candidate; best residual was {d.best_ik_residual:.6f}")
    assert re.fullmatch(r".*best residual was \d+\.\d{6}", result.failure_reason)


def test_a_target_inside_the_obstacle_has_only_colliding_candidates(model, chain):
    result = p.MotionPlanner(chain).plan(world(model, LEFT), cartesian([0.55, 0.0, 0.6], num_ik_seeds=12))
    assert result.status == "all_goals_in_collision"
    assert result.failure_reason == "IK converged, but all converged goal candidates are in collision"
    d = result.diagnostics
    assert d.num_converged_candidates >= 1 and d.num_collision_free_candidates == 0
    assert len(d.rejected_collision_candidates) == min(d.num_converged_candidates, 8)
    for rejected in d.rejected_collision_candidates:
        assert rejected.first_collision is not None and rejected.num_contacts > 0 and not rejected.repaired


@pytest.mark.parametrize("budget", [0, 1])
def test_the_goal_attempt_budget_stops_the_search(model, chain, budget):
    target = hand_position(chain, model, RIGHT)
    planner = p.MotionPlanner(chain, max_iterations=0, max_goal_attempts=budget)
    result = planner.plan(world(model, LEFT), cartesian(target, num_ik_seeds=12))
    assert result.status == "goal_attempt_budget_exceeded"
    d = result.diagnostics
    assert d.max_goal_attempts == budget and d.num_planning_attempts == budget
    assert d.num_collision_free_candidates >= 2
    assert result.failure_reason == (
        f"RRT-Connect did not find a path within the goal attempt budget ({budget}/{budget}); "
        f"{d.num_collision_free_candidates} collision-free goal candidate(s) were available")


# --- Cartesian goals, margins, determinism ---------------------------------------------------

def quaternion_angle(a, b):
    return 2 * math.acos(min(1.0, abs(float(np.dot(a, b)))))


@pytest.mark.parametrize("with_orientation", [False, True])
def test_a_cartesian_goal_config_reaches_the_target(model, chain, with_orientation):
    pose = chain.get_end_effector_pose(world(model, reaching(0.6, 0.8)))
    orientation = p.QuaternionOrientationGoal(list(pose[3:]), 0.02) if with_orientation else None
    result = p.MotionPlanner(chain).plan(world(model, LEFT), cartesian(pose[:3], 0.01, orientation))
    assert result.status == "success"
    reached = world(model, result.goal_config)
    got = chain.get_end_effector_pose(reached)
    assert np.linalg.norm(got[:3] - pose[:3]) <= 0.01
    if with_orientation:
        assert quaternion_angle(got[3:], pose[3:]) <= 0.02
    d = result.diagnostics
    assert d.position_only is not with_orientation
    assert d.num_ik_candidates >= d.num_converged_candidates >= d.num_collision_free_candidates >= 1
    assert d.num_planning_attempts >= 1 and d.max_goal_attempts == 12
    np.testing.assert_allclose(result.waypoints[-1], result.goal_config, atol=1e-6)


def test_a_plan_made_with_margins_keeps_clear_of_the_true_shapes(chain):
    margin = load("arm7_scene_margin.xml")
    result = plan_joint(IkChain(margin, "hand"), margin, reaching(-0.8), reaching(0.8))
    assert result.success and result.waypoints.shape[0] >= 3
    truth = load()
    checker = p.MotionPlanner(IkChain(truth, "hand"))
    data = world(truth, reaching(-0.8))
    samples = result.trajectory.sample_positions(0.005, 1_000_000)
    assert len(samples) >= result.trajectory.duration_sec / 0.005
    assert all(checker.is_collision_free(data, q) for q in samples)


def test_equal_planners_give_equal_results(model, chain):
    target = hand_position(chain, model, reaching(0.6, 0.8))
    a, b = (p.MotionPlanner(chain, seed=7).plan(world(model, LEFT), cartesian(target)) for _ in range(2))
    assert a.status == b.status == "success"
    np.testing.assert_array_equal(a.waypoints, b.waypoints)
    assert a.goal_config == b.goal_config
    assert a.trajectory.point_positions == b.trajectory.point_positions
    for name in ("num_ik_candidates", "num_converged_candidates", "num_collision_free_candidates",
                 "num_planning_attempts", "best_ik_residual"):
        assert getattr(a.diagnostics, name) == getattr(b.diagnostics, name)


def test_goal_seed_is_mixed_from_the_seed(chain):
    assert p.MotionPlanner(chain).goal_seed == 0x47777D0CA1D2B8AD
    assert p.MotionPlanner(chain, seed=43).goal_seed != 0x47777D0CA1D2B8AD


def test_optional_end_effector_lists(model, chain):
    planner = p.MotionPlanner(chain, return_end_effector_waypoints=True, max_end_effector_waypoints=5,
                              return_trajectory_end_effector_waypoints=True)
    result = planner.plan(world(model, LEFT), p.MotionPlanRequest(p.JointGoal(RIGHT)))
    assert 2 * 3 <= len(result.end_effector_waypoints) <= 5 * 3
    assert len(result.trajectory_end_effector_waypoints) == 3 * result.trajectory.num_points
    plain = plan_joint(chain, model, LEFT, RIGHT)
    assert plain.end_effector_waypoints is None and plain.trajectory_end_effector_waypoints is None


# --- collision setup ------------------------------------------------------------------------

def test_exclusions_change_collision_answers(model, chain):
    planner = p.MotionPlanner(chain)
    inside = world(model, INSIDE)
    assert not planner.is_collision_free(inside, INSIDE)
    planner.set_excluded_bodies(model, ["obstacle"])
    assert planner.is_collision_free(inside, INSIDE)
    with pytest.raises(ValueError, match="^unknown body name for collision exclusion: nope$"):
        planner.set_excluded_bodies(model, ["nope"])
    assert planner.is_collision_free(inside, INSIDE)
    planner.clear_excluded_bodies(model)
    assert not planner.is_collision_free(inside, INSIDE)
    planner.set_excluded_bodies(model, ["obstacle"])
    planner.set_excluded_bodies(model, [])
    assert not planner.is_collision_free(inside, INSIDE)


HOLDING = [0.06, 0.0, 0.115, 0.0, 0.0, 0.0, 2.0]  # the rotation is normalised
HELD_AT = reaching(0.8)


def test_an_attached_body_moves_with_the_hand(model, chain):
    planner = p.MotionPlanner(chain)
    data = world(model, HELD_AT)
    assert planner.is_collision_free(data, HELD_AT)
    # Without ignored gripper links the held cube touches the hand.
    planner.attach_body(model, "cube", "hand", [], HOLDING)
    assert planner.has_attached_body and not planner.is_collision_free(data, HELD_AT)
    for bad, message in [([0, 0, 0, 0, 0, 0, 0], "quaternion must be non-zero"),
                         ([0, 0, 0, float("nan"), 0, 0, 1], "quaternion components must be finite"),
                         ([0, 0, 0, float("inf"), 0, 0, 1], "quaternion components must be finite")]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            planner.attach_body(model, "cube", "hand", ["hand"], bad)
        assert planner.has_attached_body and not planner.is_collision_free(data, HELD_AT)
    mocap = r"^unknown body name for collision exclusion: target \(mocap bodies cannot be attached\)$"
    with pytest.raises(ValueError, match=mocap):
        planner.attach_body(model, "target", "hand", ["hand"], HOLDING)
    assert planner.has_attached_body and not planner.is_collision_free(data, HELD_AT)
    # Attaching again replaces the attachment; ignoring the hand clears the grip.
    planner.attach_body(model, "cube", "hand", ["hand"], HOLDING)
    assert planner.has_attached_body and planner.is_collision_free(data, HELD_AT)
    planner.attach_body(model, "cube", "hand", [], HOLDING)
    planner.detach_body(model)
    assert not planner.has_attached_body and planner.is_collision_free(data, HELD_AT)
    planner.detach_body(model)
    assert not planner.has_attached_body


def test_collision_setup_takes_only_the_planners_model(model, chain):
    planner = p.MotionPlanner(chain)
    other = load()
    calls = [
        lambda: planner.attach_body(other, "cube", "hand", [], [0, 0, 0, 0, 0, 0, 1]),
        lambda: planner.detach_body(other),
        lambda: planner.set_excluded_bodies(other, ["obstacle"]),
        lambda: planner.clear_excluded_bodies(other),
    ]
    for call in calls:
        with pytest.raises(ValueError, match="^model is not the planner's SceneModel$"):
            call()
    assert not planner.has_attached_body
    for call in (lambda: planner.plan(world(other, LEFT), p.MotionPlanRequest(p.JointGoal(RIGHT))),
                 lambda: planner.is_collision_free(world(other, LEFT), LEFT)):
        with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
            call()


# --- batches and errors ---------------------------------------------------------------------

def test_plan_needs_exactly_one_world(model, chain):
    planner = p.MotionPlanner(chain)
    request = p.MotionPlanRequest(p.JointGoal(LEFT))
    for batch in ([1], [2]):
        data = tarvensim.SceneData(model, batch)
        with pytest.raises(IndexError, match="^This API is not supported in batched data$"):
            planner.plan(data, request)
        with pytest.raises(IndexError, match="^This API is not supported in batched data$"):
            planner.is_collision_free(data, LEFT)
    batch = tarvensim.SceneData(model, [2])
    full = np.tile(np.array(world(model, LEFT).dof_pos), (2, 1)).astype(np.float32)
    batch.set_dof_pos(full, model)
    assert planner.plan(batch[1], request).success


def test_far_joint_goal_raises_the_motion_step_limit():
    bare = load("arm7.xml")
    planner = p.MotionPlanner(IkChain(bare, "hand"))
    goal = [0.0, 1e30, 0.0, 0.0, 0.0, 0.0, 0.0]
    with pytest.raises(RuntimeError, match=r"^motion needs \d+ interpolation steps, more than the limit of 1000000$"):
        planner.plan(tarvensim.SceneData(bare), p.MotionPlanRequest(p.JointGoal(goal)))


def test_planner_reads_back_its_shape(chain):
    planner = p.MotionPlanner(chain)
    assert planner.num_dof == NUM_DOF and planner.has_attached_body is False


def test_collision_check_takes_one_configuration_of_shape_num_dof(model, chain):
    planner = p.MotionPlanner(chain)
    data = world(model, LEFT)
    assert planner.is_collision_free(data, np.array(LEFT)) == planner.is_collision_free(data, LEFT)
    assert not planner.is_collision_free(data, np.array(INSIDE, dtype=np.float32))
    with pytest.raises(ValueError, match=r"^dof_pos: expected shape \(7,\), got \(1, 7\)$"):
        planner.is_collision_free(data, np.array([LEFT]))


def damped_request(value):
    request = p.MotionPlanRequest(p.JointGoal(LEFT))
    request.ik_damping = value
    return request


ERRORS = [
    ("construct", lambda c, m: p.MotionPlanner("chain"), TypeError, "argument 'chain'"),
    ("construct", lambda c, m: p.MotionPlanner(c, max_end_effector_waypoints=0), ValueError,
     "^max_end_effector_waypoints must be positive$"),
    ("construct", lambda c, m: p.MotionPlanner(c, seed=-1), OverflowError, "^seed must be >= 0, got -1$"),
    ("plan", lambda c, m: p.MotionPlanner(c).plan(world(m, LEFT), p.MotionPlanRequest(p.JointGoal(LEFT + [0.0]))),
     ValueError, "^joint goal has 8 DOFs, expected 7$"),
    ("plan", lambda c, m: p.MotionPlanner(c).plan(world(m, LEFT), damped_request(float("nan"))), ValueError,
     "^ik_damping must be finite and non-negative$"),
    ("plan", lambda c, m: p.MotionPlanner(c).plan(world(m, LEFT), damped_request(-1e-3)), ValueError,
     "^ik_damping must be finite and non-negative$"),
    ("plan", lambda c, m: p.MotionPlanner(c).plan("data", p.MotionPlanRequest(p.JointGoal(LEFT))), TypeError,
     "argument 'data'"),
    ("plan", lambda c, m: p.MotionPlanner(c).plan(world(m, LEFT), p.JointGoal(LEFT)), TypeError, "argument 'request'"),
    ("check", lambda c, m: p.MotionPlanner(c).is_collision_free(world(m, LEFT), LEFT + [0.0]), ValueError,
     r"^dof_pos: expected shape \(7,\), got \(8,\)$"),
    ("check", lambda c, m: p.MotionPlanner(c).is_collision_free(world(m, LEFT), [float("nan")] + LEFT[1:]),
     RuntimeError, "^chain dof position at index 0 is not finite: "),
    # A strided array is read as its values, and these are checked.
    ("check", lambda c, m: p.MotionPlanner(c).is_collision_free(world(m, LEFT), np.float32([np.nan, 0] * 7)[::2]),
     RuntimeError, "^chain dof position at index 0 is not finite: "),
    ("attach", lambda c, m: p.MotionPlanner(c).attach_body(m, "cube", "hand", [], [0, 0, 0, 1]), ValueError,
     r"^grasp_offset: expected shape \(7,\), got \(4,\)$"),
    ("attach", lambda c, m: p.MotionPlanner(c).attach_body(m, "cube", "hand", "hand", [0, 0, 0, 0, 0, 0, 1]),
     TypeError, r"^ignored_gripper_link_names: expected list\[str\], got str$"),
    ("attach", lambda c, m: p.MotionPlanner(c).attach_body(m, "nope", "hand", [], [0, 0, 0, 0, 0, 0, 1]),
     ValueError, "^unknown body name for collision exclusion: nope$"),
    ("exclude", lambda c, m: p.MotionPlanner(c).set_excluded_bodies(m, "obstacle"), TypeError,
     r"^body_names: expected list\[str\], got str$"),
    ("exclude", lambda c, m: p.MotionPlanner(c).clear_excluded_bodies("model"), TypeError, "argument 'model'"),
]


@pytest.mark.parametrize("kind, call, error, message", ERRORS)
def test_planner_errors(model, chain, kind, call, error, message):
    with pytest.raises(error, match=message):
        call(chain, model)


# --- result and trajectory classes ----------------------------------------------------------

@pytest.mark.parametrize("name", ["MotionPlanTimings", "MotionPlanCollisionPair", "CollisionFailure",
                                  "RejectedIkCandidateDiagnostics", "MotionPlanDiagnostics", "JointTrajectory",
                                  "JointTrajectorySamples", "MotionPlanResult"])
def test_result_classes_have_no_constructor(name):
    with pytest.raises(TypeError, match=f"^No constructor defined for {name}$"):
        getattr(p, name)()


def test_registration_order():
    names = [n for n in vars(p) if not n.startswith("_")]
    assert names[9:] == ["MotionPlanTimings", "MotionPlanCollisionPair", "CollisionFailure",
                         "RejectedIkCandidateDiagnostics", "MotionPlanDiagnostics", "JointTrajectory",
                         "JointTrajectorySamples", "MotionPlanResult", "MotionPlanner"]


@pytest.fixture(scope="module")
def trajectory(model, chain):
    return plan_joint(chain, model, LEFT, RIGHT).trajectory


@pytest.mark.parametrize("args, message", [
    ((0.0,), "sample_dt must be finite and positive"),
    ((float("nan"),), "sample_dt must be finite and positive"),
    ((0.0, 0), "sample_dt must be finite and positive"),
    ((0.01, 0), "max_points must be positive"),
])
def test_sampling_errors(trajectory, args, message):
    for method in (trajectory.sample_positions, trajectory.sample_positions_and_velocities):
        with pytest.raises(ValueError, match=f"^{message}$"):
            method(*args)


def test_sampling_and_evaluation(trajectory):
    first, last = trajectory.point_positions[0], trajectory.point_positions[-1]
    assert trajectory.sample_positions(0.01, 1) == [first]
    assert trajectory.position_at(-1.0) == first
    assert trajectory.position_at(trajectory.duration_sec + 1.0) == last
    step = trajectory.duration_sec / 4
    positions = trajectory.sample_positions(step * 1.0001)
    assert len(positions) == 5 and positions[0] == first and positions[-1] == pytest.approx(last)
    samples = trajectory.sample_positions_and_velocities(step * 1.0001)
    assert samples.len == 5 and samples.dim == NUM_DOF
    assert samples.positions.shape == samples.velocities.shape == (5, NUM_DOF)
    assert samples.positions.dtype == np.float32 and samples.positions is samples.positions
    np.testing.assert_allclose(samples.positions, positions, atol=1e-6)
    np.testing.assert_allclose(samples.velocities[0], trajectory.velocity_at(0.0), atol=1e-6)


def test_stage_timings_are_named_in_pipeline_order(model, chain):
    stages = ["total_sec", "start_collision_check_sec", "ik_sec", "goal_collision_filter_sec",
              "goal_collision_check_sec", "path_planning_sec", "simplification_sec", "time_parameterization_sec",
              "end_effector_path_sampling_sec"]
    assert [n for n in vars(p.MotionPlanTimings) if n.endswith("_sec")] == stages
    timings = plan_joint(chain, model, LEFT, RIGHT).timings
    values = {name: getattr(timings, name) for name in stages}
    assert values["ik_sec"] == values["goal_collision_filter_sec"] == values["end_effector_path_sampling_sec"] == 0.0
    assert all(values[name] > 0.0 for name in ("start_collision_check_sec", "goal_collision_check_sec",
                                               "path_planning_sec", "time_parameterization_sec"))
    assert values["total_sec"] >= sum(v for name, v in values.items() if name != "total_sec")
    assert p.MotionPlanTimings.total_sec.__doc__ == "Total time spent in the planning API, in seconds."
    assert p.MotionPlanResult.__doc__ == "Structured result returned by detailed motion planning APIs."
