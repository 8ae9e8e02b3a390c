"""A motion plan for a URDF arm whose links touch each other: collision ignores.

The collision shapes of a published URDF arm often overlap where its links meet, and the
planner then refuses the start ("start configuration is in collision: link ... touches
link ..."). The arm's SRDF (MoveIt's semantic description) lists the pairs of links a
planner should not check, as `disable_collisions`. The example loads the arm with
`tarvensim.vsd`, fixes its floating base (`body.free = None`) and puts the pairs into
`world.collision_ignores` (a `vsd.CollisionIgnores`, whose `link_pairs` are pairs of link
names): the SRDF's when one is given, else every link with its parent. Contacts between
the two links of a pair are then never formed, in the planner's checks and in a step.
It plans from the SRDF's "default" pose (else the model's initial pose, clipped into the
joint ranges) to the middle of each joint's range, once without the ignores and once
with them, and prints both outcomes.

Without --model it takes the panda of ../shared/real-robots (beside the repository).

    PYTHONPATH=build/python /usr/bin/python3 examples/plan_urdf_arm.py
    PYTHONPATH=build/python /usr/bin/python3 examples/plan_urdf_arm.py --model ARM.urdf --tip LINK [--srdf ARM.srdf]
"""

import argparse
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np

import tarvensim
from tarvensim import planner, vsd
from tarvensim.ik import IkChain

PANDA = pathlib.Path(__file__).resolve().parents[2] / "shared/real-robots/example-robot-data/robots/panda_description"
PANDA_URDF = PANDA / "urdf/panda_collision.urdf"
PANDA_SRDF = PANDA / "srdf/panda.srdf"
PANDA_TIP = "panda_hand"


def links_of(link: vsd.Link):
    """`link` and every link below it, parents first."""
    yield link
    for child in link.children:
        yield from links_of(child)


def parent_child_pairs(world: vsd.World) -> list[tuple[str, str]]:
    return [(link.name, child.name) for body in world.hierarchy.bodies
            for link in links_of(body.link) for child in link.children]


def srdf_pairs(srdf: ElementTree.Element) -> list[tuple[str, str]]:
    return [(e.get("link1", ""), e.get("link2", "")) for e in srdf.iter("disable_collisions")]


def srdf_pose(srdf: ElementTree.Element, name: str) -> dict[str, float]:
    """The joint values of the SRDF's group state `name` (none when it has no such state)."""
    for state in srdf.iter("group_state"):
        if state.get("name") == name:
            return {j.get("name", ""): float(j.get("value", "0")) for j in state.iter("joint")}
    return {}


def chain_joints(world: vsd.World, tip: str) -> list[str]:
    """The named hinge and slide joints from the root to the link `tip`, in order."""
    parents, found = {}, None
    for body in world.hierarchy.bodies:
        for link in links_of(body.link):
            parents.update((child.name, link) for child in link.children)
            found = link if link.name == tip else found
    if found is None:
        raise SystemExit(f"no link named {tip!r}")
    path = [found]
    while path[-1].name in parents:
        path.append(parents[path[-1].name])
    return [j.name for link in reversed(path) for j in link.joints
            if j.name and j.type_ in (vsd.JointType.Revolute, vsd.JointType.Slide)]


def plan(world: vsd.World, tip: str, joints: list[str], start: dict[str, float], seed: int):
    """The planner's result from `start` to the middle of every joint's range."""
    model = vsd.build(world)
    chain = IkChain(model, tip)
    data = tarvensim.SceneData(model)
    pos = data.dof_pos
    ranges = np.array([model.get_joint(name).range[0] for name in joints])
    for name, (low, high) in zip(joints, ranges):
        index = model.get_joint(name).dof_pos_index
        pos[index] = np.clip(start.get(name, pos[index]), low, high)
    data.set_dof_pos(pos, model)
    tarvensim.forward_kinematic(model, data)
    goal = np.where(np.isfinite(ranges).all(axis=1), ranges.mean(axis=1), 0.0)
    motion = planner.MotionPlanner(chain, seed=seed)
    return motion.plan(data, planner.MotionPlanRequest(planner.JointGoal(goal.tolist())))


def outcome(result) -> str:
    if not result.success:
        return f"{result.status}: {result.failure_reason}"
    return (f"{result.status}: {len(result.waypoints)} waypoints, "
            f"trajectory {result.trajectory.duration_sec:.3f} s")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--model", type=pathlib.Path, help="URDF arm (default: the panda of ../shared/real-robots)")
    parser.add_argument("--srdf", type=pathlib.Path, help="its SRDF (default: the panda's with the panda)")
    parser.add_argument("--tip", help=f"the chain's last link (default {PANDA_TIP} with the panda)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the planner's random search")
    args = parser.parse_args(argv)
    if args.model is None:
        if not PANDA_URDF.exists():
            parser.error(f"the panda is not there ({PANDA_URDF}): give --model and --tip")
        args.model, args.srdf, args.tip = PANDA_URDF, args.srdf or PANDA_SRDF, args.tip or PANDA_TIP
    if args.tip is None:
        parser.error("--tip names the chain's last link")

    world = vsd._from_mjcf_urdf_file(str(args.model.resolve()))
    for body in world.hierarchy.bodies:
        body.free = None  # a floating URDF root becomes a fixed base
    joints = chain_joints(world, args.tip)
    srdf = ElementTree.parse(args.srdf).getroot() if args.srdf else None
    pairs = srdf_pairs(srdf) if srdf is not None else parent_child_pairs(world)
    start = srdf_pose(srdf, "default") if srdf is not None else {}
    print(f"model: {args.model.name}: {len(joints)} joints to {args.tip}; start: "
          + ("the SRDF's default pose" if start else "the initial pose within the joint ranges"))
    print(f"without collision ignores: {outcome(plan(world, args.tip, joints, start, args.seed))}")

    ignores = vsd.CollisionIgnores()
    ignores.link_pairs = pairs
    world.collision_ignores = ignores
    source = f"the disable_collisions of {args.srdf.name}" if srdf is not None else "each link with its parent"
    result = plan(world, args.tip, joints, start, args.seed)
    print(f"with {len(pairs)} ignored link pairs ({source}): {outcome(result)}")
    return 0 if result.success else 1


if __name__ == "__main__":
    sys.exit(main())
