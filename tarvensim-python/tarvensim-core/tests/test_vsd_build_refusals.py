"""`vsd.build` refuses the values the MJCF reader and the Options setters refuse, with
their texts; MJCF input still gets the reader's own message first."""

import math

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd


def hinged_link(name, axis):
    """A link on a hinge named "{name}_hinge" (the base's: "hinge"), holding a sphere."""
    hinge = vsd.Joint()
    hinge.name, hinge.axis = "hinge" if name == "arm" else f"{name}_hinge", axis
    geom = vsd.Geometry()
    geom.name, geom.shape, geom.size = f"{name}_ball", vsd.ShapeType.Sphere, [0.1, 0, 0]
    link = vsd.Link()
    link.name, link.joints, link.geoms = name, [hinge], [geom]
    return link


def hinge_world():
    """A base link on a hinge about y, holding a sphere."""
    world = vsd.World()
    body = vsd.Body()
    body.link = hinged_link("arm", [0, 1, 0])
    world.hierarchy.bodies = [body]
    return world


def set_joint(field, value):
    def edit(world):
        joint = world.hierarchy.bodies[0].link.joints[0]
        setattr(joint, field, value)
    return edit


def set_option(field, value):
    def edit(world):
        setattr(world.simulate_option, field, value)
    return edit


def add_keyframe(**lists):
    def edit(world):
        key = vsd.Keyframe()
        key.name = "k"
        for field, values in lists.items():
            setattr(key, field, np.array(values, np.float32))
        world.keyframes = [key]
    return edit


def add_actuator(**fields):
    def edit(world):
        actuator = vsd.Actuator()
        actuator.name = "m"
        for field, value in fields.items():
            setattr(actuator, field, value)
        world.actuators = [actuator]
    return edit


def add_tendon(**fields):
    def edit(world):
        tendon = vsd.JointTendon()
        tendon.name = "t"
        for field, value in fields.items():
            setattr(tendon, field, value)
        world.tendon_set.joint_tendons = [tendon]
    return edit


@pytest.mark.parametrize(
    "edit, text",
    [
        (set_joint("axis", [0, 0, 0]), 'axis too small in joint: "hinge"'),
        (set_joint("axis", [math.nan, 0, 1]), 'joint axis should be finite: [NaN, 0.0, 1.0] in joint "hinge"'),
        (set_joint("armature", -0.5), 'armature should not be negative: -0.5 in joint "hinge"'),
        (set_option("gravity", [0, math.nan, -9.81]), "option gravity should be finite: [0.0, NaN, -9.81]"),
        (set_option("constraint_solver_tolerance", -1e-3), "Solver tolerance must be positive."),
        (set_option("constraint_solver_iterations", 0), "Max iterations must be greater than zero."),
        (add_keyframe(dof_pos=[0.1, 0.2]), 'Keyframe "k" has 2 dof_pos values but the model has 1'),
        (add_keyframe(dof_pos=[0.1], dof_vel=[]), None),
        (add_actuator(gear=[math.inf, 0, 0, 0, 0, 0]),
         'actuator gear should be finite: [inf, 0.0, 0.0, 0.0, 0.0, 0.0] in actuator "m"'),
        (add_tendon(frictionloss=math.nan), 'tendon frictionloss should be finite: [NaN] in tendon "t"'),
    ],
    ids=["zero axis", "nan axis", "armature", "gravity", "tolerance", "iterations", "long keyframe",
         "full keyframe", "actuator gear", "tendon frictionloss"],
)
def test_build_refuses_what_the_reader_and_setters_refuse(edit, text):
    world = hinge_world()
    edit(world)
    if text is None:
        assert vsd.build(world).num_dof_pos == 1
        return
    with pytest.raises(RuntimeError) as caught:
        vsd.build(world)
    assert text in str(caught.value)


def test_short_keyframe_is_refused():
    world = hinge_world()
    world.hierarchy.bodies[0].link.children = [hinged_link("tip", [1, 0, 0])]
    add_keyframe(dof_pos=[0.1])(world)
    with pytest.raises(RuntimeError, match='Keyframe "k" has 1 dof_pos values but the model has 2'):
        vsd.build(world)


def test_a_draft_and_an_mjcf_file_with_a_zero_axis_fail_alike():
    mjcf = """<mujoco><worldbody><body name="arm"><joint name="hinge" axis="0 0 0"/>
              <geom type="sphere" size="0.1"/></body></worldbody></mujoco>"""
    with pytest.raises(Exception) as from_file:
        tarvensim.load_mjcf_str(mjcf)
    world = hinge_world()
    set_joint("axis", [0, 0, 0])(world)
    with pytest.raises(RuntimeError) as from_draft:
        vsd.build(world)
    assert "axis too small in joint" in str(from_file.value)
    assert "axis too small in joint" in str(from_draft.value)


@pytest.mark.parametrize("quaternion, accepted", [([0, 0, 0, 1], True), ([0, 0, 0, 0], False), ([0, 0, 2, 0], False)])
def test_keyframe_quaternions_are_checked_as_reset_checks_them(quaternion, accepted):
    world = hinge_world()
    set_joint("type_", vsd.JointType.Ball)(world)
    add_keyframe(dof_pos=quaternion)(world)
    if accepted:
        assert vsd.build(world).num_dof_pos == 4
        return
    with pytest.raises(RuntimeError) as caught:
        vsd.build(world)
    listed = ", ".join(f"{float(v)}" for v in quaternion)
    assert f'Keyframe "k": The dof pos at index 0 is invalid: [{listed}], it should be a normalized quaternion.' \
        in str(caught.value)


def test_an_mjcf_keyframe_with_a_zero_quaternion_is_refused():
    with pytest.raises(RuntimeError, match=r'Keyframe "k": The dof pos at index 3 is invalid: \[0.0, 0.0, 0.0, 0.0\]'):
        tarvensim.load_mjcf_str("""
            <mujoco><worldbody><body pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body></worldbody>
            <keyframe><key name="k" qpos="1 2 3 0 0 0 0"/></keyframe></mujoco>""")
