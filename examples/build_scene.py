"""A scene built in Python with the scene-description drafts of `tarvensim.vsd`.

No model file: a ground plane, a two-link arm hanging from a fixed point on two hinges
with a position servo on its shoulder, and a free crate dropped onto the ground are
put together from `vsd.World`, `vsd.Body`, `vsd.Link`, `vsd.Joint`, `vsd.Geometry`,
`vsd.Site`, `vsd.Actuator` and four sensors (shoulder angle, elbow speed, the position
of a site at the arm's tip, and a touch sensor under the crate). `vsd.build` compiles
the draft into a model, which is stepped while the sensor readings are printed: the
servo lifts the arm towards its target and the crate comes to rest, pressing on its
touch sensor with its weight.

    PYTHONPATH=build/python /usr/bin/python3 examples/build_scene.py --seconds 2
"""

import argparse
import sys

import numpy as np

import tarvensim
from tarvensim import vsd

CRATE_MASS = 2.0  # kg
SHOULDER_TARGET = 1.0  # rad
SENSORS = ["shoulder_angle", "elbow_speed", "tip_position", "crate_touch"]
REPORT_EVERY = 0.25  # seconds of simulated time between printed lines


def named(cls, name, **fields):
    """A draft of class `cls` with its name and the given fields set."""
    item = cls()
    item.name = name
    for key, value in fields.items():
        setattr(item, key, value)
    return item


def geometry(name, shape, half_size, position=(0, 0, 0), mass=None):
    geom = named(vsd.Geometry, name, shape=shape, size=list(half_size), position=list(position))
    if mass is not None:
        geom.inertial.mass = mass  # the inertia follows from the shape
    return geom


def hinge(name, axis, limit, damping=0.0):
    joint = named(vsd.Joint, name, axis=list(axis), pos_limit=vsd.Range(*limit))
    if damping:
        coefficients = vsd.StiffnessDamping()
        coefficients.k, coefficients.d = 0.0, damping
        spring = vsd.SpringDamper()
        spring.coeff, spring.target_pos = vsd.SpringDampCoeff.stiffness_damping(coefficients), 0.0
        joint.spring_damper = spring
    return joint


def link(name, translation, joints=(), geoms=(), sites=(), children=()):
    return named(vsd.Link, name, local_translation=list(translation), joints=list(joints), geoms=list(geoms),
                 sites=list(sites), children=list(children))


def site(name, position, half_size):
    return named(vsd.Site, name, position=list(position), shape=vsd.SiteShape.Box, size=list(half_size))


def scene() -> vsd.World:
    world = named(vsd.World, "built_in_python")
    world.simulate_option.timestep = 0.002
    world.add_ground_plane(0.0)

    # The arm: links hang down from their hinges (about y); a capsule's size is
    # (radius, half length), along the link's z axis.
    forearm = link("forearm", (0, 0, -0.4), joints=[hinge("elbow", (0, 1, 0), (-2.0, 2.0), damping=0.05)],
                   geoms=[geometry("forearm_rod", vsd.ShapeType.Capsule, (0.03, 0.15, 0), (0, 0, -0.15), 0.5)],
                   sites=[site("tip", (0, 0, -0.33), (0.01, 0.01, 0.01))])
    upper_arm = link("upper_arm", (0, 0, 1.5), joints=[hinge("shoulder", (0, 1, 0), (-3.0, 3.0))],
                     geoms=[geometry("upper_rod", vsd.ShapeType.Capsule, (0.03, 0.2, 0), (0, 0, -0.2), 1.0)],
                     children=[forearm])
    arm = vsd.Body()
    arm.link = upper_arm  # a body without a free joint hangs from the world

    crate = vsd.Body()
    crate.free = vsd.FreeJoint()
    crate.link = link("crate", (0.8, 0, 0.5),
                      geoms=[geometry("crate_box", vsd.ShapeType.Box, (0.1, 0.1, 0.1), mass=CRATE_MASS)],
                      sites=[site("crate_bottom", (0, 0, -0.1), (0.11, 0.11, 0.01))])
    world.hierarchy.bodies = [arm, crate]

    gains = vsd.PositionParam()
    gains.kp, gains.damping_value, gains.damping_type, gains.timeconst = 50.0, 1.0, vsd.DampingType.Dampratio, 0.0
    world.actuators = [named(vsd.Actuator, "shoulder_servo", actuator_type=vsd.ActuatorType.position(gains),
                             target=vsd.ActuatorTarget.joint("shoulder"), gear=[1, 0, 0, 0, 0, 0])]

    sensors = world.sensors
    sensors.joint = [named(vsd.JointSensor, "shoulder_angle", joint="shoulder", type_=vsd.JointSensorType.JointPos),
                     named(vsd.JointSensor, "elbow_speed", joint="elbow", type_=vsd.JointSensorType.JointVel)]
    sensors.frame = [named(vsd.FrameSensor, "tip_position", object_type=vsd.ObjectType.site("tip"),
                           ref_frame=vsd.FrameSensorRef.world(), sensor_type=vsd.FrameSensorType.FramePos)]
    sensors.touch = [named(vsd.TouchSensor, "crate_touch", site="crate_bottom")]
    return world


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=2.0, help="simulated seconds (default 2)")
    args = parser.parse_args(argv)
    if args.seconds <= 0:
        parser.error("--seconds must be positive")

    model = vsd.build(scene())
    print(f"model: {model.num_links} links ({', '.join(model.link_names)}), {model.num_joints} joints, "
          f"{model.num_actuators} actuator, {model.num_sensors} sensors, {model.num_dof_pos} position DoFs")
    data = tarvensim.SceneData(model)
    model.get_actuator("shoulder_servo").set_ctrl(data, SHOULDER_TARGET)

    steps_per_report = max(1, round(REPORT_EVERY / model.options.timestep))
    reports = max(1, round(args.seconds / (steps_per_report * model.options.timestep)))
    print(f"shoulder target {SHOULDER_TARGET:g} rad; crate weight {CRATE_MASS * 9.81:.2f} N")
    print("   time   shoulder (rad)   elbow (rad/s)   tip x, y, z (m)          crate touch (N)")
    finite = True
    for report in range(1, reports + 1):
        model.step_n(data, steps_per_report)  # sensors are read in each step
        values = model.get_sensor_values(SENSORS, data)
        finite = finite and bool(np.isfinite(values).all())
        angle, speed, tip, touch = values[0], values[1], values[2:5], values[5]
        print(f"  {report * steps_per_report * model.options.timestep:5.2f} s   {angle:14.4f}   {speed:13.4f}   "
              f"{tip[0]:+7.3f} {tip[1]:+7.3f} {tip[2]:+7.3f}   {touch:15.3f}")
    print("final readings: " + ", ".join(f"{name} {np.array2string(model.get_sensor_value(name, data), precision=4)}"
                                         for name in SENSORS))
    print(f"all readings finite: {'yes' if finite else 'no'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
