"""Position servos drive a robot arm to a joint target.

Loads the seven-joint arm of testdata/mjcf/arm7.xml (or any MJCF or URDF arm given with
--model) as a scene description with `tarvensim.vsd`, replaces its actuators with one
position servo per hinge or slide joint (force = kp (target - q) - kd dq/dt, kd chosen
for the damping ratio), turns on gravity compensation on every link so that the servos
do not sag under the arm's weight, compiles the edited description with `vsd.build`
and steps it with the targets as controls. A target outside its joint's range is
clipped into it, and so is a joint whose initial position lies outside its range (the
arm starts in a pose its limits allow); the example says which. Prints the largest
joint error and speed every tenth of a second, then each joint's final error, and,
when one is above 1e-3 rad, the links whose contacts hold the arm.

A URDF whose root link is not named `world` describes a robot whose base floats; the
example fixes the base to the world by removing the base body's free joint
(`body.free = None`) before building.

    PYTHONPATH=build/python /usr/bin/python3 examples/arm_reach.py
    PYTHONPATH=build/python /usr/bin/python3 examples/arm_reach.py --model testdata/urdf/two_link.urdf --target 0.8
"""

import argparse
import pathlib
import sys

import numpy as np

import tarvensim
from tarvensim import vsd

ARM7 = pathlib.Path(__file__).resolve().parents[1] / "testdata" / "mjcf" / "arm7.xml"
# A pose of arm7 away from its zero pose and its joint limits, in radians.
ARM7_TARGET = [0.5, 0.8, -0.4, 1.2, 0.3, -0.6, 0.9]
FORMATS = {".xml": "mjcf", ".urdf": "urdf"}
REPORT_EVERY = 0.1  # seconds of simulated time between printed lines
REACHED = 1e-3  # rad: a larger final error names the contacts that hold the arm


def load_world(path: pathlib.Path) -> vsd.World:
    """The scene description of an MJCF or URDF file, editable before it is built."""
    if path.suffix.lower() not in FORMATS:
        raise SystemExit(f"{path}: expected an MJCF (.xml) or URDF (.urdf) file")
    return vsd.from_str(path.read_text(), FORMATS[path.suffix.lower()], str(path))


def links_of(link: vsd.Link):
    """`link` and every link below it, parents first."""
    yield link
    for child in link.children:
        yield from links_of(child)


def servo(joint_name: str, kp: float, damping_ratio: float) -> vsd.Actuator:
    """A position actuator on one joint: its control is the joint's target position."""
    gains = vsd.PositionParam()
    gains.kp, gains.damping_value, gains.damping_type, gains.timeconst = kp, damping_ratio, vsd.DampingType.Dampratio, 0
    actuator = vsd.Actuator()
    actuator.name = f"{joint_name}_servo"
    actuator.actuator_type = vsd.ActuatorType.position(gains)
    actuator.target = vsd.ActuatorTarget.joint(joint_name)
    actuator.gear = [1, 0, 0, 0, 0, 0]
    return actuator


def servoed_arm(world: vsd.World, kp: float, damping_ratio: float, gravity_compensation: bool):
    """Edits `world` in place: every body fixed to the world (a floating URDF root too),
    a servo per joint and gravity compensation; returns the servoed joints' names."""
    joints = []
    for body in world.hierarchy.bodies:
        body.free = None  # a floating URDF root becomes a fixed base
        for link in links_of(body.link):
            link.gravcomp = 1.0 if gravity_compensation else 0.0
            # An actuator names its joint: unnamed joints cannot be servoed.
            joints += [j.name for j in link.joints
                       if j.name and j.type_ in (vsd.JointType.Revolute, vsd.JointType.Slide)]
    world.actuators = [servo(name, kp, damping_ratio) for name in joints]
    return joints


def within_ranges(model, joints, target):
    """`target` clipped into each joint's range (a servo cannot hold a joint beyond its
    limit); prints every joint whose target was clipped."""
    ranges = np.array([model.get_joint(name).range[0] for name in joints], np.float64)
    clipped = np.clip(np.asarray(target, np.float64), ranges[:, 0], ranges[:, 1])
    for name, wanted, got, (low, high) in zip(joints, target, clipped, ranges):
        if got != wanted:
            print(f"target of {name} clipped from {wanted:+.3f} to {got:+.3f}: its range is {low:+.3f} to {high:+.3f}")
    return clipped.tolist()


def touching_links(model, data):
    """The pairs of links (by name) whose collision shapes are in contact in `data`."""
    link_of = {}
    for geom in model.geoms:
        for collider in model.low.get_collider_indices(geom.index) or []:
            link_of[collider] = geom.link.name if geom.link is not None else "the world"
    pairs = {tuple(sorted((link_of[c.collider_index_a], link_of[c.collider_index_b])))
             for c in data.low.get_contacts()}
    return sorted(pairs)


def start_within_ranges(model, data, joints):
    """Moves each joint whose initial position lies outside its range (the loader warns
    of them) to the nearest end of that range, so that the arm starts in a pose its
    limits allow; prints each joint moved."""
    pos = np.array(data.dof_pos)
    for name in joints:
        joint = model.get_joint(name)
        low, high = joint.range[0]
        start = float(pos[joint.dof_pos_index])
        inside = float(np.clip(start, low, high))
        if inside != start:
            print(f"start of {name} moved from {start:+.3f} into its range {low:+.3f} to {high:+.3f}")
            pos[joint.dof_pos_index] = inside
    data.set_dof_pos(pos.astype(np.float32), model)
    tarvensim.forward_kinematic(model, data)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--model", type=pathlib.Path, default=ARM7, help="MJCF or URDF arm (default: arm7.xml)")
    parser.add_argument("--target", type=float, nargs="+",
                        help="joint targets in model order (default: a pose of arm7, 0.5 for other models)")
    parser.add_argument("--seconds", type=float, default=2.0, help="simulated seconds (default 2)")
    parser.add_argument("--kp", type=float, default=100.0,
                        help="servo stiffness, N m/rad (N/m on a slide; default 100)")
    parser.add_argument("--damping-ratio", type=float, default=1.0, help="servo damping ratio (default 1)")
    parser.add_argument("--no-gravity-compensation", action="store_true",
                        help="let gravity pull on the links: the servos then settle short of the target")
    args = parser.parse_args(argv)
    if args.seconds <= 0 or args.kp <= 0 or args.damping_ratio < 0:
        parser.error("--seconds and --kp must be positive, --damping-ratio not negative")

    world = load_world(args.model.resolve())
    joints = servoed_arm(world, args.kp, args.damping_ratio, not args.no_gravity_compensation)
    if not joints:
        parser.error(f"{args.model}: no named hinge or slide joint to servo")
    model = vsd.build(world)
    target = args.target or (ARM7_TARGET if args.model.resolve() == ARM7 else [0.5] * len(joints))
    if len(target) != len(joints):
        parser.error(f"--target needs {len(joints)} values, one per joint ({', '.join(joints)})")
    # The servoed joints' positions and velocities in the model's DoF arrays.
    pos_index = [model.get_joint(name).dof_pos_index for name in joints]
    vel_index = [model.get_joint(name).dof_vel_index for name in joints]
    print(f"model: {args.model.name}: joints servoed: {len(joints)} ({', '.join(joints)}), "
          f"kp {args.kp:g} N m/rad, damping ratio {args.damping_ratio:g}, "
          f"gravity compensation {'off' if args.no_gravity_compensation else 'on'}")
    target = within_ranges(model, joints, target)
    print("target (rad): " + " ".join(f"{t:+.3f}" for t in target))

    data = tarvensim.SceneData(model)
    start_within_ranges(model, data, joints)
    data.actuator_ctrls = np.asarray(target, np.float32)  # a position servo's control is its target
    timestep = model.options.timestep
    steps_per_report = max(1, round(REPORT_EVERY / timestep))
    reports = max(1, round(args.seconds / (steps_per_report * timestep)))
    print("   time   max |error| (rad)   max |speed| (rad/s)")
    for report in range(reports + 1):
        error = np.abs(data.dof_pos[pos_index] - target)
        speed = np.abs(data.dof_vel[vel_index])
        print(f"  {report * steps_per_report * timestep:5.2f} s   {error.max():17.6f}   {speed.max():19.6f}")
        if report < reports:
            model.step_n(data, steps_per_report)
    print("final error per joint (rad): " + " ".join(f"{name} {e:.6f}" for name, e in zip(joints, error)))
    print(f"final max joint error: {error.max():.6f} rad")
    if error.max() > REACHED:
        touching = touching_links(model, data)
        if touching:
            print("contacts between the arm's own links hold it short of the target: "
                  + ", ".join(f"{a} touches {b}" for a, b in touching)
                  + " (collision ignores leave such pairs out: see examples/plan_urdf_arm.py)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
