"""Mistakes a user makes with the setters and calls of the element handles, the link
forces, gravity, the options, IK, OSC, the planner, rays, drafts and loaders: each raises
an ordinary exception whose text names the argument or the object, never
tarvensim.Fault, and the data then steps as an untouched twin does."""

import math
import os
import pathlib
import re

import numpy as np
import pytest

import tarvensim
from conftest import needs_rendering
from element_scene import ELEMENTS_XML, NUM_WORLDS
from tarvensim import planner, vsd
from tarvensim.ik import DlsSolver, IkChain
from tarvensim.low import Ray, RaycastInfo
from tarvensim.osc import OscSolver

MJCF = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf"
NAN = math.nan
UNIT_POSE = [0, 0, 1, 0, 0, 0, 1]


class Env:
    """A batch of four worlds of the element scene and a stepped seven-joint arm."""

    def __init__(self):
        self.scene = tarvensim.load_mjcf_str(ELEMENTS_XML)
        self.data = tarvensim.SceneData(self.scene, [NUM_WORLDS])
        self.one = tarvensim.SceneData(self.scene)
        self.arm = tarvensim._load_model_from_mjcf_urdf_file(str(MJCF / "arm7.xml"))
        self.chain = IkChain(self.arm, "hand")
        self.fresh = tarvensim.SceneData(self.arm)
        self.kinematic = tarvensim.SceneData(self.arm)
        tarvensim.forward_kinematic(self.arm, self.kinematic)

    def body(self, name):
        return self.scene.get_body(name)

    def joint(self, name):
        return self.scene.get_joint(name)

    def link(self, name):
        return self.scene.get_link(name)


def f32(*shape):
    return np.zeros(shape, np.float32)


def rows_with(e, start, values, world=None):
    """The positions of every world (or, without a world, the initial row for all of
    them) with `values` written from `start`."""
    rows = e.data.dof_pos if world is not None else e.scene.compute_init_dof_pos()
    (rows[world] if world is not None else rows)[start:start + len(values)] = values
    return rows


def with_value(rows, index, value):
    """`rows` (a copy) with `value` at `index`."""
    rows = np.array(rows, np.float32)
    rows[index] = value
    return rows


def hinge_world(edit):
    """A one-hinge draft world (link "arm", joint "hinge", a sphere), `edit(world, link,
    joint, geom)` applied before the parts are put together."""
    world, body, link, joint, geom = vsd.World(), vsd.Body(), vsd.Link(), vsd.Joint(), vsd.Geometry()
    link.name, joint.name, joint.axis = "arm", "hinge", [0, 1, 0]
    geom.shape, geom.size = vsd.ShapeType.Sphere, [0.1, 0, 0]
    edit(world, link, joint, geom)
    link.joints, link.geoms = [joint], [geom]
    body.link = link
    world.hierarchy.bodies = [body]
    return world


def build_with(edit):
    return lambda e: vsd.build(hinge_world(edit))


def camera(**fields):
    def edit(world, link, joint, geom):
        cam = vsd.Camera()
        for name, value in fields.items():
            setattr(cam, name, value)
        link.cameras = [cam]
    return edit


def keyframe(**fields):
    def edit(world, link, joint, geom):
        key = vsd.Keyframe()
        key.name = "k"
        for name, value in fields.items():
            setattr(key, name, np.array(value, np.float32) if isinstance(value, list) else value)
        world.keyframes = [key]
    return edit


def site_of_size(size):
    def edit(world, link, joint, geom):
        site = vsd.Site()
        site.size = size
        link.sites = [site]
    return edit


def mjcf_with(body="", actuator=""):
    return lambda e: tarvensim.load_mjcf_str(
        f"<mujoco><worldbody><body name='b'><joint name='h' type='hinge'/><geom size='0.1'/>{body}</body>"
        f"</worldbody><actuator>{actuator}</actuator></mujoco>")


def trajectory(e):
    """A planned trajectory of the arm's seven joints (about 1 s)."""
    return planner.MotionPlanner(e.chain).plan(
        e.kinematic, planner.MotionPlanRequest(planner.JointGoal([0.6, 1.0, 0, 0, 0, 0, 0]))).trajectory


NOT_UTF8 = b"/nonexistent/\xff.xml"
INDEX_KINDS = (r"; a SceneData index is an int >= 0, a bool mask \(a list or array of bools, one per world\) or "
               r"tarvensim\.DisjointIndices\(indices\) for a list of worlds$")
QUATERNION_TEXT = r"it should be a normalized quaternion\. "


# (label, call, exception type, message pattern)
ROWS = [
    # Array arguments are compared by their full shape: nothing is reshaped.
    ("body ctrls transposed", lambda e: e.body("robot").set_actuator_ctrls(e.data, f32(1, 4)),
     ValueError, r"^ctrls: expected shape \(4, 1\), got \(1, 4\)$"),
    ("body ctrls one row", lambda e: e.body("robot").set_actuator_ctrls(e.data, f32(1)),
     ValueError, r"^ctrls: expected shape \(4, 1\), got \(1,\)$"),
    ("body ctrls scalar", lambda e: e.body("robot").set_actuator_ctrls(e.data, 0.5),
     ValueError, r"^ctrls: expected shape \(4, 1\), got \(\)$"),
    ("body dof_pos flat", lambda e: e.body("robot").set_dof_pos(e.data, f32(48)),
     ValueError, r"^dof_pos: expected shape \(4, 12\), got \(48,\)$"),
    ("body dof_pos extra axis", lambda e: e.body("robot").set_dof_pos(e.data, f32(4, 12, 1)),
     ValueError, r"^dof_pos: expected shape \(4, 12\), got \(4, 12, 1\)$"),
    ("body dof_vel two rows", lambda e: e.body("robot").set_dof_vel(e.data, f32(2, 20)),
     ValueError, r"^dof_vel: expected shape \(4, 10\), got \(2, 20\)$"),
    ("body dof_vel bool dtype", lambda e: e.body("robot").set_dof_vel(e.data, np.zeros((4, 10), bool)),
     TypeError, r"^dof_vel: expected a float32 array, got bool$"),
    ("body dof_vel text", lambda e: e.body("robot").set_dof_vel(e.data, "fast"),
     TypeError, r"^dof_vel: expected a numpy.ndarray of float32, got str$"),
    ("joint position wrong rows", lambda e: e.joint("knee").set_dof_pos(e.data, f32(2, 8)),
     ValueError, r"^position: expected shape \(4, 4\), got \(2, 8\)$"),
    ("joint velocity one row", lambda e: e.joint("knee").set_dof_vel(e.data, f32(3)),
     ValueError, r"^velocity: expected shape \(4, 3\), got \(3,\)$"),
    ("floating base translation", lambda e: e.scene.floating_bases[0].set_translation(e.data, f32(12)),
     ValueError, r"^translation: expected shape \(4, 3\), got \(12,\)$"),
    ("mocap pose one row", lambda e: e.body("target").mocap.set_pose(e.data, UNIT_POSE),
     ValueError, r"^pose: expected shape \(4, 7\), got \(7,\)$"),
    ("link force transposed", lambda e: e.link("robot").add_external_force(e.data, f32(3, 4)),
     ValueError, r"^force: expected shape \(4, 3\), got \(3, 4\)$"),
    ("link torque one row", lambda e: e.link("robot").add_external_torque(e.data, f32(3)),
     ValueError, r"^torque: expected shape \(4, 3\), got \(3,\)$"),
    ("gravity too long", lambda e: e.scene.set_gravity_override(e.data, np.arange(16, dtype=np.float32)),
     ValueError, r"^gravity: expected shape \(4, 3\) or \(3,\), got \(16,\)$"),
    ("mass rows", lambda e: e.link("robot").set_mass_override(e.data, f32(3)),
     ValueError, r"^mass: expected shape \(4,\) or \(\), got \(3,\)$"),
    ("osc positions", lambda e: OscSolver().solve(e.chain, f32(3), f32(3), f32(6), e.kinematic),
     ValueError, r"^nullspace_joint_pos: expected shape \(7,\), got \(6,\)$"),
    ("friction transposed", lambda e: e.scene.geoms[0].set_friction_override(e.data, f32(3, 4)),
     ValueError, r"^friction: expected shape \(4, 3\) or \(3,\), got \(3, 4\)$"),
    ("friction of bools", lambda e: e.scene.geoms[0].set_friction_override(e.data, np.zeros(3, bool)),
     TypeError, r"^friction: expected a float32 array, got bool$"),
    ("size extra axis", lambda e: e.scene.geoms[0].set_size_override(e.data, f32(4, 3, 1)),
     ValueError, r"^size: expected shape \(4, 3\) or \(3,\), got \(4, 3, 1\)$"),
    ("IK target one row of one world", lambda e: DlsSolver().solve(e.chain, e.kinematic, f32(1, 7)),
     ValueError, r"^target_pose: expected shape \(7,\), got \(1, 7\)$"),
    ("end point as a row", lambda e: e.chain.get_end_point_jac(e.kinematic, f32(1, 3)),
     ValueError, r"^end_point: expected shape \(3,\), got \(1, 3\)$"),
    ("osc gains as a column", lambda e: OscSolver(kp=f32(6, 1)),
     ValueError, r"^kp: expected shape \(6,\) or \(\), got \(6, 1\)$"),
    ("planner point goal as a row", lambda e: planner.PointPositionGoal(f32(1, 3), 0.1),
     ValueError, r"^target: expected shape \(3,\), got \(1, 3\)$"),
    ("planner check of a row", lambda e: planner.MotionPlanner(e.chain).is_collision_free(e.kinematic, f32(1, 7)),
     ValueError, r"^dof_pos: expected shape \(7,\), got \(1, 7\)$"),
    ("gravity option of four floats", lambda e: setattr(e.scene.options, "gravity", np.arange(4, dtype=np.float32)),
     TypeError, r"^Gravity must be a numpy array of shape \(3,\) or a list of three floats\.$"),
    ("LowData velocities transposed", lambda e: setattr(e.data.low, "dof_velocities", f32(17, 4)),
     ValueError, r"^dof_velocities: expected shape \(4, 17\), got \(17, 4\)$"),
    ("LowData positions flat", lambda e: e.data.low.set_dof_positions_unchecked(f32(80)),
     ValueError, r"^pos: expected shape \(4, 20\), got \(80,\)$"),
    # Quaternions and values that no step can use, named by their joint and world.
    ("ball quaternion of world 2", lambda e: e.data.set_dof_pos(rows_with(e, 8, [0, 0, 0, 2], world=2), e.scene),
     ValueError, QUATERNION_TEXT + r"\(joint 'knee' of world 2\)$"),
    ("free quaternion of every world", lambda e: e.data.set_dof_pos(rows_with(e, 3, [0, 0, 0, 0]), e.scene),
     ValueError, QUATERNION_TEXT + r"\(joint 'root'\)$"),
    ("reset with an unnamed joint's quaternion",
     lambda e: e.data.reset(e.scene, rows_with(e, 16, [0, 0, 3, 0], world=1), e.data.dof_vel),
     ValueError, QUATERNION_TEXT + r"\(unnamed joint of body 'stone' of world 1\)$"),
    ("unchecked zero quaternion", lambda e: e.data.low.set_dof_positions_unchecked(rows_with(e, 8, [0] * 4, world=3)),
     ValueError, r"^pos: joint 'knee' of world 3 has a zero quaternion \[0\.0, 0\.0, 0\.0, 0\.0\], "
                 r"which cannot be normalised$"),
    ("unchecked NaN slider", lambda e: e.data.low.set_dof_positions_unchecked(rows_with(e, 12, [NAN], world=0)),
     ValueError, r"^pos: joint 'slider' of world 0 has a value that is not finite: \[NaN\]$"),
    ("NaN slider of world 1", lambda e: e.data.set_dof_pos(rows_with(e, 12, [NAN], world=1), e.scene),
     ValueError, r"^dof_pos: joint 'slider' of world 1 has a value that is not finite: \[NaN\]$"),
    ("infinite base position in a reset", lambda e: e.data.reset(e.scene, rows_with(e, 0, [math.inf]), e.data.dof_vel),
     ValueError, r"^dof_pos: joint 'root' has a value that is not finite: \[inf, 0\.0, 1\.0\]$"),
    # Values a setter or call has no meaning for.
    ("NaN slider position", lambda e: e.joint("slider").set_dof_pos(e.data, [NAN] * NUM_WORLDS),
     ValueError, r"^The position of joint 'slider' is not finite \(nan\): give a finite value$"),
    ("NaN hinge of a body", lambda e: e.body("robot").set_dof_pos(e.one, [0, 0, 1, 0, 0, 0, 1, NAN, 0, 0, 0, 1]),
     ValueError, r"The position of joint 'hip' is not finite\. \[NaN\]$"),
    ("infinite floating base position",
     lambda e: e.body("robot").set_dof_pos(e.one, [0, math.inf, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1]),
     ValueError, r"The floating base translation is not finite\. \[0\.0, inf, 1\.0\]$"),
    ("NaN floating base translation", lambda e: e.scene.floating_bases[0].set_translation(e.one, [0, NAN, 1]),
     ValueError, r"^translation: the position \[0, nan, 1\] is not finite; give finite x, y, z$"),
    ("NaN gravity option", lambda e: setattr(e.scene.options, "gravity", [0, 0, NAN]),
     ValueError, r"^Gravity must be finite\.$"),
    ("zero quaternion of a joint", lambda e: e.joint("knee").set_dof_pos(e.one, [0, 0, 0, 0]),
     ValueError, r"^The quaternion of joint 'knee' is invalid\."),
    ("long quaternion of a joint", lambda e: e.joint("knee").set_dof_pos(e.one, [0, 0, 0, 2]),
     ValueError, r"^The quaternion of joint 'knee' is invalid\."),
    ("quaternion of a body's joint", lambda e: e.body("robot").set_dof_pos(e.one, [0] * 6 + [1] + [0, 0, 0, 0, 0]),
     ValueError, r"The quaternion of joint 'knee' is invalid\."),
    ("NaN mocap position", lambda e: e.body("target").mocap.set_pose(e.one, [NAN, 0, 1, 0, 0, 0, 1]),
     ValueError, r"^pose: the position \[nan, 0, 1\] is not finite"),
    ("zero ray direction", lambda e: Ray([0, 0, 0], [0, 0, 0]), ValueError, r"^direction: expected a finite vector"),
    ("NaN ray direction", lambda e: Ray([0, 0, 0], [NAN, 0, 1]), ValueError, r"^direction: expected a finite vector"),
    ("infinite ray direction", lambda e: Ray([0, 0, 0], [math.inf, 0, 1]), ValueError,
     r"^direction: expected a finite vector"),
    ("NaN IK target", lambda e: DlsSolver().solve(e.chain, e.kinematic, [NAN, 0, 0, 0, 0, 0, 1]),
     ValueError, r"^target_pose: expected finite values"),
    ("NaN end-effector offset", lambda e: IkChain(e.arm, "hand", end_effector_offset=[NAN, 0, 0, 0, 0, 0, 1]),
     ValueError, r"^end_effector_offset: expected finite values"),
    ("zero end-effector rotation", lambda e: IkChain(e.arm, "hand", end_effector_offset=[0] * 7),
     ValueError, r"^end_effector_offset: expected finite values and a non-zero quaternion"),
    ("NaN end point", lambda e: e.chain.get_end_point_jac(e.kinematic, [NAN, 0, 0]),
     ValueError, r"^end_point: expected finite x, y, z$"),
    *[(f"planner {name}={value}", lambda e, name=name, value=value: planner.MotionPlanner(e.chain, **{name: value}),
       ValueError, rf"^{name} must be a finite number > 0, got {value}$")
      for name in ["max_velocity", "max_acceleration", "step_size"] for value in [0, -1, NAN]],
    *[(f"planner goal_bias={value}", lambda e, value=value: planner.MotionPlanner(e.chain, goal_bias=value),
       ValueError, rf"^goal_bias must be a probability in \[0, 1\], got {value}$") for value in [-1, 1.5, NAN]],
    ("path with a NUL byte", lambda e: tarvensim._load_model_from_mjcf_urdf_file(str(MJCF / "arm7.xml") + "\0x"),
     ValueError, r"^embedded null byte$"),
    ("IkChain ending on a mocap link", lambda e: IkChain(e.scene, "target"),
     ValueError, r"^Link 'target' belongs to a mocap body"),
    ("LowData velocities of too few worlds", lambda e: setattr(e.data.low, "dof_velocities", np.zeros(17 * 3)),
     ValueError, r"^dof_velocities: expected shape \(4, 17\), got \(51,\)$"),
    # Calls on data that does not hold what they read yet.
    ("Jacobian of fresh data", lambda e: e.chain.get_end_effector_jac(e.fresh),
     RuntimeError, r"call forward_kinematic\(model, data\) or step first$"),
    ("inertia after the kinematics only", lambda e: e.chain.get_inertia_matrix(e.kinematic),
     RuntimeError, r"call step\(model, data\) first$"),
    ("bias force after the kinematics only", lambda e: e.chain.get_bias_force(e.kinematic),
     RuntimeError, r"call step\(model, data\) first$"),
    ("OSC after the kinematics only", lambda e: OscSolver().solve(e.chain, f32(3), f32(3), f32(7), e.kinematic),
     RuntimeError, r"^OscSolver.solve: .*call step\(model, data\) first$"),
    # Negative indices and counts.
    ("negative link key", lambda e: e.scene.get_link(-1), IndexError, r"^arg must be >= 0, got -1$"),
    ("negative chain link", lambda e: e.chain.get_link(-1), OverflowError, r"^index must be >= 0, got -1$"),
    ("negative step count", lambda e: e.scene.step_n(e.data, -1), OverflowError, r"^n must be >= 0, got -1$"),
    # Values refused in one place are refused in all: velocities and controls as positions are.
    ("NaN velocity of world 1", lambda e: e.data.set_dof_vel(with_value(e.data.dof_vel, (1, 3), NAN)),
     ValueError, r"^dof_vel\[1, 3\] is not finite: NaN$"),
    ("infinite control of world 2", lambda e: setattr(e.data, "actuator_ctrls", with_value(e.data.actuator_ctrls, (2, 1), math.inf)),
     ValueError, r"^actuator_ctrls\[2, 1\] is not finite: inf$"),
    ("NaN velocity for every world", lambda e: e.one.set_dof_vel(with_value(e.one.dof_vel, 5, -math.inf)),
     ValueError, r"^dof_vel\[5\] is not finite: -inf$"),
    ("reset with a NaN velocity", lambda e: e.data.reset(e.scene, e.data.dof_pos, with_value(e.data.dof_vel, (0, 16), NAN)),
     ValueError, r"^dof_vel\[0, 16\] is not finite: NaN$"),
    ("NaN body velocity", lambda e: e.body("robot").set_dof_vel(e.data, with_value(f32(4, 10), (3, 9), NAN)),
     ValueError, r"^dof_vel\[3, 9\] is not finite: NaN$"),
    ("NaN body control", lambda e: e.body("robot").set_actuator_ctrls(e.data, [[0], [0], [NAN], [0]]),
     ValueError, r"^ctrls\[2, 0\] is not finite: NaN$"),
    ("NaN joint velocity", lambda e: e.joint("slider").set_dof_vel(e.data, [0, 0, NAN, 0]),
     ValueError, r"^velocity\[2\] is not finite: NaN$"),
    ("NaN actuator control", lambda e: e.scene.get_actuator("hip_motor").set_ctrl(e.data, NAN),
     ValueError, r"^ctrl is not finite: NaN$"),
    ("gravity of character codes", lambda e: setattr(e.scene.options, "gravity", b"ab\x00"),
     TypeError, r"^Gravity must be a numpy array of shape \(3,\) or a list of three floats\.$"),
    ("gravity of wrapped uint8", lambda e: setattr(e.scene.options, "gravity", np.array([0, 0, 247], np.uint8)),
     TypeError, r"^Gravity must be a numpy array of shape \(3,\) or a list of three floats\.$"),
    ("infinite solver tolerance", lambda e: setattr(e.scene.options, "solver_tolerance", math.inf),
     ValueError, r"^Solver tolerance must be finite\.$"),
    ("solver tolerance past float", lambda e: setattr(e.scene.options, "solver_tolerance", 1e39),
     ValueError, r"^Solver tolerance must be finite\.$"),
    ("NaN OSC target", lambda e: OscSolver().solve(e.chain, [NAN, 0, 0], f32(3), f32(7), e.kinematic),
     ValueError, r"^ee_target_pos\[0\] is not finite: NaN$"),
    ("NaN OSC posture", lambda e: OscSolver().solve(e.chain, f32(3), f32(3), with_value(f32(7), 6, NAN), e.kinematic),
     ValueError, r"^nullspace_joint_pos\[6\] is not finite: NaN$"),
    ("NaN OSC gain", lambda e: OscSolver(kp=NAN), ValueError, r"^kp must be a finite number >= 0, got nan$"),
    ("negative OSC gain", lambda e: OscSolver(kp=[150, 150, 150, -1, 10, 10]),
     ValueError, r"^kp must be a finite number >= 0, got -1$"),
    ("infinite OSC damping ratio", lambda e: OscSolver(damping_ratio=math.inf),
     ValueError, r"^damping_ratio must be a finite number >= 0, got inf$"),
    ("zero IK target quaternion", lambda e: DlsSolver().solve(e.chain, e.kinematic, [0.3, 0, 0.5, 0, 0, 0, 0]),
     ValueError, r"^target_pose: the quaternion \(i, j, k, w\) \[0\.0, 0\.0, 0\.0, 0\.0\] cannot be normalised; "
                 r"give a unit quaternion$"),
    ("infinite DLS damping", lambda e: DlsSolver(damping=math.inf), ValueError, r"^damping must be finite$"),
    ("NaN ray length", lambda e: RaycastInfo(Ray([0, 0, 0], [0, 0, 1]), max_distance=NAN),
     ValueError, r"^max_distance must be a number >= 0, got nan$"),
    ("negative ray length", lambda e: RaycastInfo(Ray([0, 0, 0], [0, 0, 1]), max_distance=-1),
     ValueError, r"^max_distance must be a number >= 0, got -1$"),
    ("bool batch", lambda e: tarvensim.SceneData(e.scene, [True]), TypeError, r"^batch: expected int, got bool$"),
    ("bool step count", lambda e: e.scene.step_n(e.data, True), TypeError, r"^n: expected int, got bool$"),
    ("bool actuator key", lambda e: e.scene.get_actuator(True), TypeError, r"^arg: expected str or int, got bool$"),
    ("bool camera key", lambda e: e.scene.cameras[True], TypeError, r"^index must be int, str, or slice$"),
    # Drafts and MJCF are held to one set of checks.
    *[(f"draft camera {field}={value}", build_with(camera(**{field: value})), RuntimeError,
       rf"^camera {field} should be {rule}: {text} in unnamed camera of link \"arm\"$")
      for field, value, rule, text in [
          ("fovy", NAN, r"in \(0, 180\) degrees", "NaN"), ("fovy", -1, r"in \(0, 180\) degrees", r"-1\.0"),
          ("fovy", 0, r"in \(0, 180\) degrees", r"0\.0"), ("znear", NAN, "finite and not negative", "NaN"),
          ("znear", -1, "finite and not negative", r"-1\.0"), ("zfar", -1, "finite and not negative", r"-1\.0"),
          ("zfar", NAN, "finite and not negative", "NaN")]],
    ("draft camera position", build_with(camera(position=[NAN, 0, 0])), RuntimeError,
     r"^camera position should be finite: \[NaN, 0\.0, 0\.0\] in camera #0 of link \"arm\"$"),
    ("draft joint margin", build_with(lambda w, link, joint, g: setattr(joint, "margin", -1)), RuntimeError,
     r"^margin should be finite and not negative: -1\.0 in joint \"hinge\"$"),
    ("draft link gravcomp", build_with(lambda w, link, j, g: setattr(link, "gravcomp", NAN)), RuntimeError,
     r"^gravcomp should be finite: \[NaN\] in link \"arm\"$"),
    ("draft site size", build_with(site_of_size([NAN, 0, 0])), RuntimeError,
     r"^site size should be finite and not negative: \[NaN, 0\.0, 0\.0\] in unnamed site of link \"arm\"$"),
    *[(f"draft keyframe {field}", build_with(keyframe(**{field: value})), RuntimeError,
       rf"^keyframe {field} should be finite: \[NaN\] in keyframe \"k\"$")
      for field, value in [("time", NAN), ("ctrl", [NAN]), ("dof_vel", [NAN]), ("dof_pos", [NAN])]],
    ("draft keyframe of 3 controls for none", build_with(keyframe(ctrl=[0, 0, 0])), RuntimeError,
     r"^Keyframe \"k\" has 3 ctrl values but the scene has 0 actuators$"),
    ("MJCF negative kp", mjcf_with(actuator="<position joint='h' kp='-10'/>"), RuntimeError,
     r"^failed to load scene, Actuator unnamed kp should be finite and not negative: -10\.0 at line: 1"),
    ("MJCF fovy 0", mjcf_with(body="<camera fovy='0'/>"), RuntimeError,
     r"^failed to load scene, camera fovy should be positive: 0\.0 at line: 1"),
    # Errors say what failed, in Python's words.
    ("path that is not UTF-8", lambda e: tarvensim._load_model_from_mjcf_urdf_file(NOT_UTF8), RuntimeError,
     "^failed to load scene, .*" + re.escape(os.fsdecode(NOT_UTF8)) + ": No such file or directory$"),
    ("samples past memory", lambda e: trajectory(e).sample_positions(1e-12, max_points=10**13), MemoryError,
     r"^\d+ samples of 7 joints need \d+\.\d GiB$"),
    ("samples and velocities past memory",
     lambda e: trajectory(e).sample_positions_and_velocities(1e-12, max_points=10**13), MemoryError,
     r"^\d+ samples of 7 joints need \d+\.\d GiB$"),
    ("step count of 2**64", lambda e: e.scene.step_n(e.data, 2**64), OverflowError, r"^n must be < 2\*\*64$"),
    ("index of a list of ints", lambda e: e.data[[0, 2]], TypeError, r"^invalid index type: list" + INDEX_KINDS),
    ("index of a 0-d array", lambda e: e.data[np.array(1)], TypeError,
     r"^invalid index type: numpy\.ndarray of int64" + INDEX_KINDS),
    ("index of a slice", lambda e: e.data[0:2], TypeError, r"^invalid index type: slice" + INDEX_KINDS),
    ("chain across a floating base", lambda e: IkChain(e.scene, "upper"), RuntimeError,
     r"^Unsupported: Chain does not support low-level link 1 with more than 1 DoF: it is the floating base of "
     r"link 'robot'; pass start_link='robot' \(or a link below it\) to start the chain after the base$"),
]


@pytest.fixture(scope="module")
def env():
    return Env()


def twin_of(env):
    """New worlds holding the state of the element worlds, stepped once so that their
    caches are warm as those of the element worlds are."""
    twin = tarvensim.SceneData(env.scene, [NUM_WORLDS])
    twin.reset(env.scene, env.data.dof_pos, env.data.dof_vel)
    twin.actuator_ctrls = env.data.actuator_ctrls
    return twin


@pytest.mark.parametrize("label, call, error, message", ROWS, ids=[row[0] for row in ROWS])
def test_a_mistake_raises_an_ordinary_error_and_changes_nothing(env, label, call, error, message):
    env.data.reset(env.scene, env.data.dof_pos, env.data.dof_vel)
    twin = twin_of(env)
    with pytest.raises(error, match=message):
        call(env)
    # The refused call changed nothing: the worlds step as their untouched twin does.
    for data in (env.data, twin):
        env.scene.step(data)
    for state in ("dof_pos", "dof_vel", "actuator_ctrls"):
        np.testing.assert_array_equal(getattr(env.data, state), getattr(twin, state), err_msg=state)
    assert np.isfinite(env.data.dof_pos).all()


def test_fault_never_reaches_the_caller(env):
    for label, call, _, _ in ROWS:
        try:
            call(env)
        except Exception:
            continue
        except BaseException as caught:  # noqa: B036  (tarvensim.Fault derives from BaseException)
            pytest.fail(f"{label}: {type(caught).__name__}: {caught}")
        pytest.fail(f"{label}: no error")


def test_the_right_shapes_are_taken_as_before(env):
    data = tarvensim.SceneData(env.scene, [NUM_WORLDS])
    robot = env.body("robot")
    robot.set_actuator_ctrls(data, np.array([[1], [2], [3], [4]], np.float32))
    np.testing.assert_array_equal(env.scene.get_actuator_ctrls(data)[:, 0], [1, 2, 3, 4])
    one = tarvensim.SceneData(env.scene)
    robot.set_actuator_ctrls(one, [0.5])
    assert env.scene.get_actuator_ctrls(one)[0] == 0.5
    env.scene.set_gravity_override(data, [0, 0, -1])
    np.testing.assert_array_equal(env.scene.get_gravity_override(data), [[0, 0, -1]] * NUM_WORLDS)


@pytest.mark.parametrize("name", ["post", "target"])
def test_the_empty_call_on_a_body_without_coordinates_is_a_no_op(env, name):
    body = env.body(name)
    before = env.data.dof_pos.copy()
    body.set_actuator_ctrls(env.data, f32(NUM_WORLDS, 0))
    body.set_dof_vel(env.data, f32(NUM_WORLDS, 0), False)
    np.testing.assert_array_equal(env.data.dof_pos, before)
    with pytest.raises(ValueError, match=re.escape("ctrls: expected shape (4, 0), got (0,)")):
        body.set_actuator_ctrls(env.data, [])


def test_site_jacobian_of_fresh_data_says_what_to_run():
    model = tarvensim.load_mjcf_str(
        "<mujoco><worldbody><body><joint type='hinge'/><geom size='0.1'/><site name='tip' pos='0 0 1'/>"
        "</body></worldbody></mujoco>")
    data = tarvensim.SceneData(model)
    with pytest.raises(RuntimeError, match=r"^Site.get_jacobian: .*call forward_kinematic\(model, data\) or step first$"):
        model.get_site("tip").get_jacobian(data)
    tarvensim.forward_kinematic(model, data)
    assert model.get_site("tip").get_jacobian(data).shape == (6, 1)


def test_trajectory_velocity_outside_its_span_is_the_velocity_at_the_clamped_time():
    model = tarvensim._load_model_from_mjcf_urdf_file(str(MJCF / "arm7_scene.xml"))
    chain = IkChain(model, "hand")
    data = tarvensim.SceneData(model)
    start = np.array(data.dof_pos, dtype=np.float32)
    start[-7:] = [-0.6, 1.0, 0, 0, 0, 0, 0]
    data.set_dof_pos(start, model)
    tarvensim.forward_kinematic(model, data)
    goal = [0.6, 1.0, 0, 0, 0, 0, 0]
    result = planner.MotionPlanner(chain).plan(data, planner.MotionPlanRequest(planner.JointGoal(goal)))
    trajectory = result.trajectory
    end = trajectory.duration_sec
    for outside, clamped in [(-1.0, 0.0), (end + 1.0, end)]:
        assert trajectory.position_at(outside) == trajectory.position_at(clamped)
        assert trajectory.velocity_at(outside) == trajectory.velocity_at(clamped)
    with pytest.raises(ValueError, match="^t must be a time, got nan$"):
        trajectory.velocity_at(NAN)


@needs_rendering
def test_render_sync_of_another_batch_than_the_launch_is_refused(headless_app):
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    headless_app.launch(model)
    four = tarvensim.SceneData(model, [NUM_WORLDS])
    tarvensim.forward_kinematic(model, four)
    with pytest.raises(ValueError, match=r"^data: holds 4 worlds but the app was launched with batch=1; "):
        headless_app.sync(four)
    headless_app.sync(four[[True, False, False, False]])
    headless_app.sync(four[0])
