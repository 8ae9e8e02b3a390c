"""`vsd.build` refuses magnitudes outside their range, naming the field, its range and the
record: a joint's or free joint's friction loss, the contact margin and friction overrides,
and a keyframe time the frame counter cannot hold. The world is left as it was, and the
same world with the value mended builds."""

import math

import numpy as np
import pytest

from tarvensim import vsd


def hinge_world():
    """A free box carrying a link on a hinge "hinge", with a keyframe "k" at time 0."""
    world = vsd.World()
    hinge = vsd.Joint()
    hinge.name, hinge.axis = "hinge", [0, 1, 0]
    ball = vsd.Geometry()
    ball.name, ball.shape, ball.size = "ball", vsd.ShapeType.Sphere, [0.1, 0, 0]
    arm = vsd.Link()
    arm.name, arm.joints, arm.geoms = "arm", [hinge], [ball]
    box = vsd.Geometry()
    box.name, box.shape, box.size = "box", vsd.ShapeType.Box, [0.1, 0.1, 0.1]
    root = vsd.Link()
    root.name, root.geoms, root.children = "root", [box], [arm]
    body = vsd.Body()
    body.link = root
    body.free = vsd.FreeJoint()
    body.free.name = "float"
    world.hierarchy.bodies = [body]
    key = vsd.Keyframe()
    key.name, key.time = "k", 0.0
    world.keyframes = [key]
    return world


def joint(world):
    return world.hierarchy.bodies[0].link.children[0].joints[0]


def free_joint(world):
    return world.hierarchy.bodies[0].free


def keyframe(world):
    return world.keyframes[0]


def option(world):
    return world.simulate_option


LOSS = 'should be finite and not negative: {} in joint "{}"'
MARGIN = "option override_contact_margin should be finite and not negative: {}"
FRICTION = "option override_friction should be finite and not negative: {}"
TIME = ("keyframe time should be in [0, (2^32 - 1) * timestep] (the frame counter's range; timestep 0.01): "
        '{} in keyframe "k"')

CASES = [
    (joint, "friction_loss", value, "friction_loss " + LOSS.format(text, "hinge"))
    for value, text in [(-1.0, "-1.0"), (math.nan, "NaN"), (math.inf, "inf")]
] + [
    (free_joint, "friction_loss", value, "friction_loss " + LOSS.format(text, "float"))
    for value, text in [(-1.0, "-1.0"), (math.nan, "NaN"), (-math.inf, "-inf")]
] + [
    (option, "override_contact_margin", value, MARGIN.format(text))
    for value, text in [(-1.0, "-1.0"), (math.nan, "NaN"), (math.inf, "inf")]
] + [
    (option, "override_friction", value, FRICTION.format(text))
    for value, text in [([1.0, math.nan, 0.0], "[1.0, NaN, 0.0]"), ([-1.0, 0.0, 0.0], "[-1.0, 0.0, 0.0]")]
] + [
    (keyframe, "time", value, TIME.format(text))
    for value, text in [(-1.0, "-1.0"), (1e30, "1e30"), (5e7, "50000000.0")]
] + [(keyframe, "time", math.inf, 'keyframe time should be finite: [inf] in keyframe "k"')]


@pytest.mark.parametrize("record, field, value, text", CASES,
                         ids=[f"{c[1]}={c[2]}@{c[0].__name__}" for c in CASES])
def test_a_value_out_of_range_is_refused_naming_the_field(record, field, value, text):
    world = hinge_world()
    mended = getattr(record(world), field)
    setattr(record(world), field, value)
    before = repr(world)
    with pytest.raises(RuntimeError) as caught:
        vsd.build(world)
    assert text in str(caught.value)
    assert repr(world) == before
    setattr(record(world), field, mended)
    assert vsd.build(world).num_dof_pos == 8


@pytest.mark.parametrize(
    "record, field, value",
    [(joint, "friction_loss", 0.0), (free_joint, "friction_loss", 2.5), (option, "override_contact_margin", 0.0),
     (option, "override_friction", [0.0, 0.0, 0.0]), (keyframe, "time", 4e7)],
)
def test_the_ends_of_the_ranges_build(record, field, value):
    world = hinge_world()
    setattr(record(world), field, value)
    model = vsd.build(world)
    assert model.num_dof_pos == 8 and np.isfinite(model.compute_init_dof_pos()).all()
