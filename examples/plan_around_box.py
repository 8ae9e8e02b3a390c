"""A motion plan that takes a robot arm around a box.

In testdata/mjcf/arm7_scene.xml the seven-joint arm stands behind a tall box; the hand
starts on one side of it and must end on the other, and the straight joint-space motion
between the two would sweep the arm through the box. `tarvensim.planner` finds a
collision-free path (RRT-Connect), shortens it and times it within joint speed and
acceleration limits. The example prints the path's length in joint space and that of
the hand's way through space, the trajectory's duration, and then checks every sample
of the trajectory with the contact query: all samples are posed in a batch of worlds,
forward kinematics runs the collision stage, and no arm geometry may touch the scene.

    PYTHONPATH=build/python /usr/bin/python3 examples/plan_around_box.py
"""

import argparse
import pathlib
import sys

import numpy as np

import tarvensim
from tarvensim import planner
from tarvensim.ik import IkChain

SCENE = pathlib.Path(__file__).resolve().parents[1] / "testdata" / "mjcf" / "arm7_scene.xml"
ARM_JOINTS = [f"j{k}" for k in range(1, 8)]
# The hand reaches forward, to the left and to the right of the box in front of the arm.
START = [-0.6, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0]
GOAL = [0.6, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0]


def poses(model, base_row: np.ndarray, arm_index: list[int], arm_rows: np.ndarray):
    """One world per row of arm joint positions, the rest of the state as `base_row`,
    with forward kinematics (link poses and contacts) computed."""
    rows = np.tile(base_row, (len(arm_rows), 1))
    rows[:, arm_index] = arm_rows
    data = tarvensim.SceneData(model, [len(rows)])
    data.set_dof_pos(rows, model)
    tarvensim.forward_kinematic(model, data)
    return data


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max-velocity", type=float, default=1.5, help="joint speed limit, rad/s (default 1.5)")
    parser.add_argument("--max-acceleration", type=float, default=4.0,
                        help="joint acceleration limit, rad/s^2 (default 4)")
    parser.add_argument("--sample-dt", type=float, default=0.01,
                        help="time between checked trajectory samples, s (default 0.01)")
    parser.add_argument("--seed", type=int, default=42, help="seed of the planner's random search")
    args = parser.parse_args(argv)
    if min(args.max_velocity, args.max_acceleration, args.sample_dt) <= 0:
        parser.error("--max-velocity, --max-acceleration and --sample-dt must be positive")

    model = tarvensim._load_model_from_mjcf_urdf_file(str(SCENE))
    chain = IkChain(model, "hand")
    arm_index = [model.get_joint(name).dof_pos_index for name in ARM_JOINTS]
    initial = model.compute_init_dof_pos()  # the free cube's pose and the arm's zero pose
    start = poses(model, initial, arm_index, np.array([START]))[0]

    motion = planner.MotionPlanner(chain, max_velocity=args.max_velocity, max_acceleration=args.max_acceleration,
                                   seed=args.seed)
    # The start is the arm's configuration in `start`; the rest of the world is what to avoid.
    result = motion.plan(start, planner.MotionPlanRequest(planner.JointGoal(GOAL)))
    print(f"scene: {SCENE.name}: arm of {chain.num_dof_pos} joints, {model.num_geoms} geoms")
    print(f"plan: {result.status} in {result.timings.total_sec * 1000:.1f} ms")
    if not result.success:
        print(f"failure: {result.failure_reason}")
        return 1

    # Contact query: any touching pair of an arm geometry and a geometry of the scene.
    arm_links = {chain.get_link(i).index for i in range(chain.num_links)}
    arm_geoms = [g.index for g in model.geoms if g.link is not None and g.link.index in arm_links]
    scene_geoms = [g.index for g in model.geoms if g.index not in arm_geoms]
    pairs = np.array([[a, s] for a in arm_geoms for s in scene_geoms], np.uint32)

    def touching(arm_rows: np.ndarray) -> np.ndarray:
        """Per row of arm joint positions, whether the arm touches the scene there."""
        worlds = poses(model, initial, arm_index, arm_rows)
        return model.get_contact_query(worlds).is_colliding(pairs).any(axis=1)

    waypoints = result.waypoints  # (n, 7): the shortened joint path, start and goal included
    trajectory = result.trajectory
    samples = np.array(trajectory.sample_positions(args.sample_dt, 100_000), np.float32)
    hand = chain.get_end_effector_pose(poses(model, initial, arm_index, samples))[:, :3]
    straight = np.linspace(START, GOAL, len(samples), dtype=np.float32)
    print(f"waypoints: {len(waypoints)}; joint-space path length "
          f"{np.linalg.norm(np.diff(waypoints, axis=0), axis=1).sum():.3f} rad "
          f"(the straight line's {np.linalg.norm(np.subtract(GOAL, START)):.3f} rad "
          f"touches the box in {int(touching(straight).sum())} of {len(straight)} samples)")
    print(f"hand path: {np.linalg.norm(np.diff(hand, axis=0), axis=1).sum():.3f} m, "
          f"from {np.array2string(hand[0], precision=3)} to {np.array2string(hand[-1], precision=3)}")
    print(f"trajectory: {trajectory.duration_sec:.3f} s, {trajectory.num_points} points, "
          f"within {args.max_velocity:g} rad/s and {args.max_acceleration:g} rad/s^2")
    hits = touching(samples)
    print(f"collision check: {len(samples)} samples every {args.sample_dt:g} s, "
          f"{int(hits.sum())} with the arm touching the scene")
    print("collision-free: " + ("yes" if not hits.any() else "no"))
    return 0 if not hits.any() else 1


if __name__ == "__main__":
    sys.exit(main())
