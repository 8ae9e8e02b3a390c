"""A world built attribute by attribute from the draft classes converts to exactly
the record the native reader makes of the same scene file."""

from conftest import REPO_ROOT
from tarvensim import vsd
from vsd_support import probe  # noqa: F401

SCENE = REPO_ROOT / "testdata" / "scenes" / "double_pendulum.json"


def rod(name):
    geom = vsd.Geometry()
    geom.name, geom.shape, geom.size, geom.position = name, vsd.ShapeType.Cylinder, [0.03, 0.5, 0], [0, 0, -0.5]
    return geom


def hinge(name):
    joint = vsd.Joint()
    joint.name, joint.axis = name, [1, 0, 0]
    return joint


def double_pendulum():
    world = vsd.World()
    world.name = "double_pendulum"
    option = world.simulate_option
    option.timestep, option.gravity = 0.002, [0, 0, -9.81]
    option.constraint_solver_iterations, option.constraint_solver_tolerance = 50, 1e-6
    option.friction_model, option.solver_type = 2, vsd.SolverType.PGS
    option.disable_contacts, option.safty_damping_clamp = True, True

    shoulder = hinge("shoulder")
    shoulder.pos_limit = vsd.Range(-3.14, 3.14)
    spring = vsd.SpringDamper()
    stiffness = vsd.StiffnessDamping()
    stiffness.k, stiffness.d = 0, 0.1
    spring.coeff, spring.target_pos = vsd.SpringDampCoeff.stiffness_damping(stiffness), 0
    shoulder.spring_damper = spring
    elbow = hinge("elbow")
    elbow.friction_loss = 0.01

    lower = vsd.Link()
    lower.name, lower.local_translation, lower.joints, lower.geoms = "lower", [0, 0, -1], [elbow], [rod("lower_rod")]
    body = vsd.Body()
    upper = body.link
    upper.name, upper.local_translation, upper.joints = "upper", [0, 0, 2], [shoulder]
    upper.geoms.append(rod("upper_rod"))
    upper.children.append(lower)
    world.hierarchy.bodies.append(body)

    bent = vsd.Keyframe()
    bent.name, bent.time, bent.dof_pos, bent.dof_vel = "bent", 0, [0.3, -0.6], [0, 0]
    world.keyframes = [bent]
    return world


def test_built_world_matches_the_file(probe):
    assert probe.native_debug(double_pendulum()) == probe.json_debug(SCENE.read_text())
