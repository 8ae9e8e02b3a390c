"""Force models the step would fault on mid-step (an impedance curve with a power below
1) are refused when a world is built: a limited joint's limit force, a geometry's
contact model and the contact override. Degenerate curves and joints without a limit
row pass."""

import pytest

import tarvensim
from tarvensim import vsd

HINGE = """
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom name="floor" type="plane" size="2 2 0.1"/>
    <body name="arm" pos="0 0 0.5">
      <joint name="hinge" type="hinge" axis="0 1 0" range="-30 30" limited="true"/>
      <geom name="rod" type="capsule" fromto="0 0 0 0.3 0 0" size="0.04"/>
    </body>
  </worldbody>
</mujoco>
"""


def curve(power, width=0.01):
    spring = vsd.ImpedanceSpring()
    spring.impedance.power, spring.impedance.width = power, width
    return spring


def hinge_world():
    return vsd.from_str(HINGE)


def hinge_of(world):
    return world.hierarchy.bodies[0].link.joints[0]


def with_joint_curve(spring):
    world = hinge_world()
    hinge_of(world).limit_force = vsd.ConstraintForceModel.impedance(spring)
    return world


def with_geometry_curve(spring):
    world = hinge_world()
    world.hierarchy.bodies[0].link.geoms[0].physics_material.contact_model = vsd.ConstraintForceModel.impedance(spring)
    return world


def with_override(spring):
    world = hinge_world()
    world.simulate_option.override_contact_force = vsd.ForceOverride.impedance(spring.spring, spring.impedance)
    return world


@pytest.mark.parametrize(
    "make, message",
    [
        (with_joint_curve, 'Invalid force model of joint "hinge": impedance power must be at least 1, got 0.5'),
        (with_geometry_curve, 'Invalid force model of geometry "rod": impedance power must be at least 1, got 0.5'),
        (with_override, "Invalid force model of override_contact_force: impedance power must be at least 1, got 0.5"),
    ],
)
def test_a_curve_the_step_cannot_evaluate_is_refused(make, message):
    world = make(curve(0.5))
    with pytest.raises(RuntimeError) as raised:
        vsd.build(world)
    assert str(raised.value) == message
    # The same world with a usable curve, and with a degenerate one, builds and steps.
    for spring in (curve(1.5), curve(0.5, width=0.0)):
        model = vsd.build(make(spring))
        model.step_n(tarvensim.SceneData(model), 20)


def test_an_unnamed_joint_is_named_by_its_index():
    world = with_joint_curve(curve(0.5))
    hinge_of(world).name = None
    with pytest.raises(RuntimeError, match=r"^Invalid force model of joint #0: impedance power must be at least 1"):
        vsd.build(world)


def test_a_joint_without_a_limit_row_is_not_checked():
    world = with_joint_curve(curve(0.5))
    hinge_of(world).pos_limit = vsd.Range()
    model = vsd.build(world)
    model.step_n(tarvensim.SceneData(model), 20)


def test_a_valid_world_builds():
    model = vsd.build(hinge_world())
    assert model.num_joints == 1
