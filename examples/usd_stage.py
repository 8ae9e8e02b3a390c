"""A USD stage with an articulation, loaded, converted and stepped.

Writes a small `.usda` stage (a ground plane and a two-joint arm: a base fixed to the
world, an upper arm on a revolute shoulder, a forearm on a revolute elbow, both joints
with angular drives) into a temporary folder, or takes the stage given with --stage,
and loads it: the USD conversion turns rigid bodies into links, joints into the
articulation's joints and each drive into a position actuator. The conversion reports
what it could not represent (here the drives' authored target positions and a density)
in the log; the example captures those lines and prints them. The drive targets then
become the actuators' controls, and the printed joint positions move to them.

    PYTHONPATH=build/python /usr/bin/python3 examples/usd_stage.py
    PYTHONPATH=build/python /usr/bin/python3 examples/usd_stage.py --stage testdata/usd/robot.usda
"""

import argparse
import contextlib
import os
import pathlib
import re
import sys
import tempfile

import numpy as np

# The conversion logs its summary at warning level and one line per finding at debug
# level; this shows both (set before the module starts its logging on import).
os.environ.setdefault("TARVEN_LOG", "info,usd2vsd_rs::diagnostic=debug")
import tarvensim  # noqa: E402

# Drive targets of the written stage, in degrees as USD authors angles.
TARGETS_DEG = {"shoulder": 30.0, "elbow": -45.0}
REPORT_EVERY = 0.25  # seconds of simulated time between printed lines

STAGE = """#usda 1.0
(
    defaultPrim = "World"
    metersPerUnit = 1
    upAxis = "Z"
)

def Xform "World"
{
    def PhysicsScene "physicsScene" (
        prepend apiSchemas = ["PhysxSceneAPI"]
    )
    {
        vector3f physics:gravityDirection = (0, 0, -1)
        float physics:gravityMagnitude = 9.81
        uint physxScene:timeStepsPerSecond = 500
    }

    def Plane "ground" (
        prepend apiSchemas = ["PhysicsCollisionAPI"]
    )
    {
        uniform token axis = "Z"
        double length = 4
        double width = 4
    }

    def Xform "arm" (
        prepend apiSchemas = ["PhysicsArticulationRootAPI"]
    )
    {
        def Xform "base" (
            prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI"]
        )
        {
            float physics:mass = 4
            double3 xformOp:translate = (0, 0, 0.1)
            uniform token[] xformOpOrder = ["xformOp:translate"]

            def Cylinder "collider" (
                prepend apiSchemas = ["PhysicsCollisionAPI"]
            )
            {
                uniform token axis = "Z"
                double height = 0.2
                double radius = 0.1
            }
        }

        def Xform "upper_arm" (
            prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI"]
        )
        {
            float physics:mass = 1
            point3f physics:centerOfMass = (0, 0, 0.2)
            float3 physics:diagonalInertia = (0.014, 0.014, 0.001)
            double3 xformOp:translate = (0, 0, 0.2)
            uniform token[] xformOpOrder = ["xformOp:translate"]

            def Capsule "collider" (
                prepend apiSchemas = ["PhysicsCollisionAPI"]
            )
            {
                uniform token axis = "Z"
                double height = 0.3
                double radius = 0.04
                double3 xformOp:translate = (0, 0, 0.2)
                uniform token[] xformOpOrder = ["xformOp:translate"]
            }
        }

        def Xform "forearm" (
            prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI"]
        )
        {
            float physics:mass = 0.5
            float physics:density = 1000
            point3f physics:centerOfMass = (0, 0, 0.15)
            float3 physics:diagonalInertia = (0.004, 0.004, 0.0004)
            double3 xformOp:translate = (0, 0, 0.6)
            uniform token[] xformOpOrder = ["xformOp:translate"]

            def Capsule "collider" (
                prepend apiSchemas = ["PhysicsCollisionAPI"]
            )
            {
                uniform token axis = "Z"
                double height = 0.2
                double radius = 0.03
                double3 xformOp:translate = (0, 0, 0.15)
                uniform token[] xformOpOrder = ["xformOp:translate"]
            }
        }

        def PhysicsFixedJoint "anchor"
        {
            rel physics:body1 = </World/arm/base>
            point3f physics:localPos0 = (0, 0, 0.1)
            point3f physics:localPos1 = (0, 0, 0)
        }

        def PhysicsRevoluteJoint "shoulder" (
            prepend apiSchemas = ["PhysicsDriveAPI:angular"]
        )
        {
            rel physics:body0 = </World/arm/base>
            rel physics:body1 = </World/arm/upper_arm>
            uniform token physics:axis = "Y"
            point3f physics:localPos0 = (0, 0, 0.1)
            point3f physics:localPos1 = (0, 0, 0)
            float physics:lowerLimit = -120
            float physics:upperLimit = 120
            uniform token drive:angular:physics:type = "force"
            float drive:angular:physics:stiffness = 10
            float drive:angular:physics:damping = 1
            float drive:angular:physics:targetPosition = {shoulder}
        }

        def PhysicsRevoluteJoint "elbow" (
            prepend apiSchemas = ["PhysicsDriveAPI:angular"]
        )
        {
            rel physics:body0 = </World/arm/upper_arm>
            rel physics:body1 = </World/arm/forearm>
            uniform token physics:axis = "Y"
            point3f physics:localPos0 = (0, 0, 0.4)
            point3f physics:localPos1 = (0, 0, 0)
            float physics:lowerLimit = -150
            float physics:upperLimit = 150
            uniform token drive:angular:physics:type = "force"
            float drive:angular:physics:stiffness = 2
            float drive:angular:physics:damping = 0.2
            float drive:angular:physics:targetPosition = {elbow}
        }
    }
}
"""

ANSI_COLOUR = re.compile(r"\x1b\[[0-9;]*m")
# A log record: "<UTC time>Z <LEVEL> <target>: <message>"; its further lines are indented.
LOG_RECORD = re.compile(r"^\S+Z\s+(ERROR|WARN|INFO|DEBUG|TRACE) ")


@contextlib.contextmanager
def captured_log():
    """Collects the log records the native library writes to the standard error stream
    inside the block; the list holds their lines once the block has ended."""
    lines: list[str] = []
    sys.stderr.flush()
    saved = os.dup(2)
    with tempfile.TemporaryFile() as capture:
        os.dup2(capture.fileno(), 2)
        try:
            yield lines
        finally:
            os.dup2(saved, 2)
            os.close(saved)
            capture.seek(0)
            in_record = False
            for line in ANSI_COLOUR.sub("", capture.read().decode(errors="replace")).splitlines():
                in_record = bool(LOG_RECORD.match(line)) or (in_record and line.startswith(" "))
                if in_record:
                    lines.append(line)


def load(stage: pathlib.Path):
    """The compiled model of the stage, and the log lines its loading wrote."""
    with captured_log() as log:
        model = tarvensim._load_model_from_mjcf_urdf_file(str(stage))
    return model, log


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stage", type=pathlib.Path, help="a .usda/.usdc/.usd stage (default: the example's own)")
    parser.add_argument("--seconds", type=float, default=1.0, help="simulated seconds (default 1)")
    args = parser.parse_args(argv)
    if args.seconds <= 0:
        parser.error("--seconds must be positive")

    if args.stage is None:
        with tempfile.TemporaryDirectory() as folder:
            stage = pathlib.Path(folder) / "arm.usda"
            stage.write_text(STAGE.replace("{shoulder}", f"{TARGETS_DEG['shoulder']:g}")
                             .replace("{elbow}", f"{TARGETS_DEG['elbow']:g}"))
            model, log = load(stage)  # the model keeps nothing of the file: it may go
    else:
        stage = args.stage
        model, log = load(stage)

    print(f"stage: {stage.name}: {model.num_links} links, {model.num_joints} joints, "
          f"{model.num_actuators} actuators, time step {model.options.timestep * 1000:g} ms")
    print("conversion diagnostics:" + ("" if log else " none"))
    for line in log:
        print("  " + line)
    for joint in model.joints:
        print(f"joint {joint.name}: {joint.num_dof_pos} position DoF(s) from index {joint.dof_pos_index}")

    data = tarvensim.SceneData(model)
    for actuator in model.actuators:
        # A drive of the written stage takes its authored target, in radians, as control.
        name = actuator.target_name.rsplit("/", 1)[-1]
        if args.stage is None and name in TARGETS_DEG:
            actuator.set_ctrl(data, np.radians(TARGETS_DEG[name]))
        print(f"actuator {actuator.name}: {actuator.typ} on {actuator.target_name}, "
              f"control {float(actuator.get_ctrl(data)):+.4f}")

    steps_per_report = max(1, round(REPORT_EVERY / model.options.timestep))
    reports = max(1, round(args.seconds / (steps_per_report * model.options.timestep)))
    for report in range(reports + 1):
        positions = np.concatenate([np.atleast_1d(j.get_dof_pos(data)) for j in model.joints])
        print(f"  {report * steps_per_report * model.options.timestep:5.2f} s   joint positions "
              + np.array2string(positions, precision=4, suppress_small=True))
        if report < reports:
            model.step_n(data, steps_per_report)
    print(f"joint count: {model.num_joints}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
