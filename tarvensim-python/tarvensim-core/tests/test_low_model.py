"""LowSceneModel: the compiled model's link tree, joints, DoFs and colliders as
fresh Python lists of numbers and read-only records."""

import math
import pathlib

import pytest

import tarvensim
import tarvensim.low as low

FEATURES = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "low_features.xml"

# Joints in model order: the free box becomes a translation joint on a virtual link
# and a spherical joint, then the hinge, the ball joint and the second hinge.
TRANSLATION, SPHERICAL, HINGE = 3, 2, 0
JOINT_TYPES = [TRANSLATION, SPHERICAL, HINGE, SPHERICAL, HINGE]
HINGE_VEL, BALL_VEL = 6, 7

CLASS_ORDER = [
    "LowSceneModel", "LowData", "LowContact", "DofSpring", "DofLimit", "SphericalLimit", "SpringParamsType",
    "ForceType", "IntegrationType", "ForceDesc", "CollisionMask", "Collider", "ColliderShape", "ColliderBound",
    "FrictionLoss", "DofTendon", "DofTendonNode", "TendonLimitConstraint", "TendonSpring", "TendonDamper",
    "TendonFrictionlossConstraint", "ActuatorDesc", "ActuatorTarget", "EqualityConnect", "EqualityJoint",
    "EqualityWeld", "Entity", "LinkLower", "Mocap", "SiteLocation", "RefTo", "SensorFrame", "SiteSensorType",
    "SiteLowSensor", "SubtreeSensorType", "SubtreeLowSensor", "JointSensorType", "JointLowSensor",
    "ContactLowSensor", "ContactSensorReport", "TouchLowSensor", "ConvexHull", "HullPlane",
]


@pytest.fixture(scope="module")
def model():
    return tarvensim._load_model_from_mjcf_urdf_file(str(FEATURES))


def test_classes_are_listed_in_order():
    classes = [name for name, value in vars(low).items() if isinstance(value, type)]
    assert classes[: len(CLASS_ORDER)] == CLASS_ORDER
    assert classes[-1] == "ConstraintDebugData"
    assert all(getattr(low, name).__module__ == "tarvensim.low" for name in classes)


@pytest.mark.parametrize("name", [n for n in CLASS_ORDER[2:] if n not in {
    "SpringParamsType", "ForceType", "IntegrationType", "ColliderShape"}] + ["ConstraintDebugData"])
def test_records_have_no_constructor(name):
    with pytest.raises(TypeError) as caught:
        getattr(low, name)()
    assert str(caught.value) == f"No constructor defined for {name}"


@pytest.mark.parametrize("cls, members", [
    (low.ForceType, ["Hard", "ForceSpring", "AccelerationSpring", "ImpedanceSpring"]),
    (low.SpringParamsType, ["StiffnessDamping", "FrequencyDampingRatio"]),
])
def test_force_and_spring_enums(cls, members):
    for value, name in enumerate(members):
        member = getattr(cls, name)
        assert int(member) == value and member == value and repr(member) == f"{cls.__name__}.{name}"
        assert member != value + 1
    with pytest.raises(TypeError):
        _ = getattr(cls, members[0]) < getattr(cls, members[1])
    assert cls.__doc__.startswith("Enum representing different types of")


def test_link_tree(model):
    lm = model.low
    assert lm.link_is_virtual == [False, True, False, False, False, False]
    parents = lm.link_parent_indices
    assert parents[0] == -1 and parents.count(-1) == 1
    assert lm.link_joint_indices[0] == -1 and lm.link_joint_indices[1:] == [0, 1, 2, 3, 4]
    assert len(lm.link_joint_translations) == 3 * 6 and len(lm.link_joint_rotations) == 9 * 6
    # The hinge's link sits at (5, 0, 3) in the world, unrotated.
    assert lm.link_joint_translations[9:12] == [5.0, 0.0, 3.0]
    assert lm.link_joint_rotations[27:36] == [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    masses = lm.subtree_masses
    assert masses[0] == pytest.approx(sum(masses[i] for i, p in enumerate(parents) if p == 0))


def test_link_inertia_of_the_box(model):
    # Link 2 carries the 0.2 m box of mass 1: I = m (a² + b²) / 12 about its centre.
    inertia = model.low.link_inertias[20:30]
    side = 0.2
    assert inertia[0] == pytest.approx(1.0)
    assert inertia[1:4] == pytest.approx([0.0, 0.0, 0.0], abs=1e-7)
    assert inertia[4:7] == pytest.approx([2 * side**2 / 12] * 3, rel=1e-5)
    assert inertia[7:10] == pytest.approx([0.0] * 3, abs=1e-7)


def test_joint_arrays(model):
    lm = model.low
    assert isinstance(lm.joint_types, bytes) and list(lm.joint_types) == JOINT_TYPES
    assert lm.joint_axes[6:9] == [0.0, 1.0, 0.0]
    assert lm.joint_dof_pos_indices == [0, 3, 7, 8, 12]
    assert lm.joint_dof_vel_indices == [0, 3, 6, 7, 10]
    assert lm.joint_force_dampings == pytest.approx([0.0, 0.0, 0.2, 0.0, 0.0])
    dampings = lm.dof_force_dampings
    # One entry per velocity DoF: three for the translation and the spherical joints.
    assert len(dampings) == 11 and dampings[HINGE_VEL] == pytest.approx(0.2)
    assert len(lm.dof_acc_dampings) == 11
    assert lm.joint_armatures == [0.0] * 5


def test_friction_losses_per_dof(model):
    losses = model.low.friction_losses
    assert [loss.dof_vel_index for loss in losses] == [HINGE_VEL, BALL_VEL, BALL_VEL + 1, BALL_VEL + 2]
    assert [loss.friction_loss for loss in losses] == pytest.approx([0.3, 0.5, 0.5, 0.5])


def test_limits_and_springs(model):
    lm = model.low
    (limit,) = lm.dof_limits
    assert (limit.dof_pos_index, limit.dof_vel_index) == (7, HINGE_VEL)
    assert (limit.lower, limit.upper) == pytest.approx((-math.pi / 6, math.pi / 6))
    assert limit.force.force_type == low.ForceType.ImpedanceSpring and len(limit.force.coeff) == 7
    (spherical,) = lm.spherical_limits
    assert (spherical.dof_pos_index, spherical.dof_vel_index) == (8, BALL_VEL)
    assert isinstance(spherical.force, low.ForceDesc)
    springs = lm.dof_springs
    assert [spring.dof_vel_index for spring in springs] == [HINGE_VEL]
    assert springs[0].stiffness == 0.0 and springs[0].acceleration_mode is False


def test_colliders(model):
    colliders = model.low.colliders
    shapes = [collider.shape for collider in colliders]
    assert shapes == [5, 0, 6, 7, 3, 2, 2, 2, 0]
    plane, sphere, field, hull, box = colliders[:5]
    assert sphere.size == pytest.approx([0.5, 0.0, 0.0]) and sphere.translation == [0.0, 5.0, 1.0]
    assert field.size == [0.0] * 3 and field.asset_index == 0
    assert hull.size == [0.0] * 3 and hull.asset_index == 0
    assert box.asset_index == 0 and box.size == pytest.approx([0.1] * 3)
    assert (box.parent.ty, box.parent.index) == ("link", 2)
    mocap = colliders[-1].parent
    assert (mocap.ty, mocap.index) == ("mocap", 0)
    for collider in colliders:
        assert collider.mesh_scale == [1.0, 1.0, 1.0]
        assert len(collider.rotation) == 4 and len(collider.friction) == 3
        assert (collider.mask.group, collider.mask.collide_with) == (1, 1)
        assert collider.contact_force.force_type == low.ForceType.ImpedanceSpring


def test_collider_local_aabbs(model):
    bounds = model.low.collider_local_aabbs
    assert [bound.collider_index for bound in bounds] == list(range(9))
    plane, sphere = bounds[:2]
    assert (plane.min, plane.max, plane.is_plane) == ([0.0] * 3, [0.0] * 3, True)
    assert (sphere.min, sphere.max, sphere.is_plane) == ([-0.5] * 3, [0.5] * 3, False)
    assert not any(bound.is_plane for bound in bounds[1:])


def test_mocaps(model):
    (mocap,) = model.low.mocaps
    # Turned 90 degrees about z: the quaternion (x, y, z, w) is (0, 0, sin 45°, cos 45°).
    half = math.sqrt(0.5)
    assert mocap.pose[:3] == [-5.0, 0.0, 2.0]
    assert mocap.pose[3:] == pytest.approx([0.0, 0.0, half, half], abs=1e-6)


def test_records_are_read_only_snapshots(model):
    first, second = model.low.colliders, model.low.colliders
    assert [c.size for c in first] == [c.size for c in second] and first is not second
    assert first[0] is not second[0]
    collider = first[1]
    size = collider.size
    size[0] = 7.0
    assert collider.size[0] == 0.5 and model.low.colliders[1].size[0] == 0.5
    with pytest.raises(AttributeError):
        collider.size = [1.0, 1.0, 1.0]


def test_constraints_report_switch(model):
    lm = model.low
    assert lm.constraints_report is False
    try:
        lm.constraints_report = True
        assert model.low.constraints_report is True
        with pytest.raises(TypeError):
            lm.constraints_report = 1
        assert lm.constraints_report is True
        with pytest.raises(AttributeError, match="can't delete attribute"):
            del lm.constraints_report
    finally:
        lm.constraints_report = False


def test_tendon_records(model):
    lm = model.low
    (tendon,) = lm.dof_tendons
    # The hinge (position 7) with weight 1, the second hinge (position 12) with weight -1.
    assert [(node.dof_pos_index, node.dof_vel_index, node.weight) for node in tendon.nodes] == [
        (7, HINGE_VEL, 1.0), (12, 10, -1.0)]
    (spring,) = lm.tendon_springs
    assert (spring.tendon_index, spring.stiffness) == (0, 2.0) and spring.target_length == pytest.approx(0.1)
    (damper,) = lm.tendon_dampers
    assert (damper.tendon_index, damper.damping) == (0, 0.5)
    (limit,) = lm.tendon_limits
    assert (limit.tendon_index, limit.lower, limit.upper) == (0, -0.5, 0.5)
    assert isinstance(limit.limit_force, low.ForceDesc)
    (loss,) = lm.tendon_frictionloss_constraints
    assert (loss.tendon_index, loss.frictionloss) == (0, 0.25)


def test_equality_records(model):
    lm = model.low
    (joint,) = lm.equality_joints
    assert (joint.active, joint.joint_a, joint.joint_b) == (True, 4, 2)
    assert joint.polycoeff == [0.0, 1.0, 0.0, 0.0, 0.0]
    assert isinstance(joint.constraint_force, low.ForceDesc)
    (connect,) = lm.equality_connects
    assert [(e.ty, e.index) for e in (connect.entity_a, connect.entity_b)] == [("link", 4), ("link", 5)]
    assert connect.anchor_a == pytest.approx([0.4, 0.0, 0.0])
    (weld,) = lm.equality_welds
    assert [(e.ty, e.index) for e in (weld.entity_a, weld.entity_b)] == [("link", 5), ("mocap", 0)]
    # The mocap body is turned 90 degrees about z relative to the unrotated link.
    assert weld.relative_rotation == pytest.approx([0.0, 0.0, math.sqrt(0.5), math.sqrt(0.5)], abs=1e-6)
    assert weld.torque_scale == 1.0


def test_models_without_tendons_or_equalities_give_empty_lists(pendulum):
    lm = pendulum.low
    for name in ["dof_tendons", "tendon_springs", "tendon_dampers", "tendon_limits",
                 "tendon_frictionloss_constraints", "equality_joints", "equality_connects", "equality_welds",
                 "mocaps"]:
        assert getattr(lm, name) == [], name


def test_get_collider_indices(model):
    lm = model.low
    assert lm.get_collider_indices("ball_target") == [1]
    assert lm.get_collider_indices(0) == [0]
    assert lm.get_collider_indices(key="box") == [4]
    # A visual-only geom, an unknown name and the index past the last geom.
    for key in ["ghost", "nothing", model.num_geoms]:
        assert lm.get_collider_indices(key) is None
    for key in [1.5, None]:
        with pytest.raises(TypeError) as caught:
            lm.get_collider_indices(key)
        assert str(caught.value) == f"key: expected str or int, got {type(key).__name__}"
    with pytest.raises(IndexError, match="^key must be >= 0, got -1$"):
        lm.get_collider_indices(-1)
    assert lm.get_collider_indices(2**70) is None
    assert lm.get_collider_indices.__doc__.splitlines()[0] == "get_collider_indices($self, key)"


def test_pairs_to_ignore_have_the_smaller_index_first(model, humanoid):
    for lm in (model.low, humanoid.low):
        assert all(isinstance(pair, tuple) and pair[0] < pair[1] for pair in lm.pairs_to_ignore)


def test_actuators(model):
    joint_motor, tendon_motor = model.low.actuators
    assert (joint_motor.target.target_type, joint_motor.target.target_id) == ("joint", 2)
    assert joint_motor.gear == [2.0, 0.0, 0.0] and joint_motor.force_range == [-3.0, 3.0]
    assert joint_motor.control_range == [-math.inf, math.inf]
    assert joint_motor.damping_type == tarvensim.vsd.DampingType.Kv
    assert (tendon_motor.target.target_type, tendon_motor.target.target_id) == ("tendon", 0)
    # Without a force range the actuator is unbounded.
    assert tendon_motor.force_range == [-math.inf, math.inf]
    assert tendon_motor.gain == 1.0


def test_link_low_maps(model):
    maps = model.low.link_low_maps
    # The free box became the virtual link 1 and its body link 2.
    assert [(m.ty, m.index, m.num) for m in maps] == [
        ("link", 1, 2), ("link", 3, 1), ("link", 4, 1), ("link", 5, 1), ("mocap", 0, 1)]
    assert all(m.l2h_transform == [0.0] * 6 + [1.0] for m in maps)


def test_sensor_frames(model):
    frames = model.low.get_sensor_frames()
    assert frames and all(len(f.translation) == 3 and len(f.rotation) == 9 for f in frames)
    # The tip site sits 0.4 along the upper arm, link 3.
    assert (frames[0].link_index, frames[0].translation) == (3, pytest.approx([0.4, 0.0, 0.0]))


def test_sensor_lists(model):
    lm = model.low
    site = [(s.name, s.type_.sensor_type, s.loc.location_type, s.ref_to.ref_type) for s in lm.low_site_sensors]
    assert site == [("box_pos", "pos", "Link", "World"), ("", "linearvel", "Frame", "World"),
                    ("tip_acc", "accelerometer", "Frame", "Local")]
    subtrees = [(s.name, s.link_addr, s.type_.sensor_type, s.ref_to.ref_type) for s in lm.low_subtree_sensors]
    assert subtrees == [("upper_com", 3, "subtreecom", "World"), ("", 5, "subtreecom", "World")]
    joints = [(s.name, s.joint_addr, s.type_.sensor_type) for s in lm.low_joint_sensors]
    assert joints == [("hinge_pos", 2, "jointpos"), ("", 4, "jointvel")]
    box_contact, arm_contact = lm.low_contact_sensors
    assert box_contact.name == "box_contact" and box_contact.collider_pairs == [(4, 0)]
    assert (box_contact.reduce, box_contact.max_num, box_contact.report.found) == ("none", 1, True)
    # The unnamed sensor on the two capsules of the hinged arm.
    assert (arm_contact.name, arm_contact.collider_pairs, arm_contact.reduce, arm_contact.max_num) == (
        "", [(5, 6)], "mindist", 2)
    box_touch, tip_touch = lm.low_touch_sensors
    assert (box_touch.name, box_touch.loc.location_type, box_touch.colliders) == ("box_touch", "Link", [4])
    assert (tip_touch.name, tip_touch.loc.location_type, tip_touch.colliders) == ("", "Frame", [5])
    assert isinstance(box_touch.shape, tarvensim.SiteShape) and box_touch.size == pytest.approx([0.02, 0.005, 0.005])


def test_models_without_sensors_give_empty_lists(pendulum):
    for name in ["low_site_sensors", "low_subtree_sensors", "low_joint_sensors", "low_contact_sensors",
                 "low_touch_sensors"]:
        assert getattr(pendulum.low, name) == [], name


def test_convex_hull_of_the_mesh(model):
    (hull,) = model.low.convex_hulls
    assert model.low.colliders[3].asset_index == 0
    # The block mesh is a cube of side 0.2: 8 points, 6 faces.
    assert len(hull.points) == 8 and len(hull.bounding_planes) == 6
    assert hull.face_indices_start[0] == 0
    assert max(hull.face_vertex_indices) == len(hull.points) - 1
    for plane in hull.bounding_planes:
        assert math.fsum(n * n for n in plane.normal) == pytest.approx(1.0)
        for point in hull.points:
            assert math.fsum(n * p for n, p in zip(plane.normal, point)) + plane.offset <= 1e-6
    # Divergence theorem: V = Σ_faces area · distance of the face plane from the origin / 3.
    starts = hull.face_indices_start + [len(hull.face_vertex_indices)]
    volume = 0.0
    for face, plane in enumerate(hull.bounding_planes):
        corners = [hull.points[i] for i in hull.face_vertex_indices[starts[face]:starts[face + 1]]]
        area = [0.0, 0.0, 0.0]
        for a, b in zip(corners, corners[1:] + corners[:1]):
            cross = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
            area = [s + c / 2 for s, c in zip(area, cross)]
        volume += math.sqrt(math.fsum(c * c for c in area)) * -plane.offset / 3
    assert volume == pytest.approx(hull.volume, rel=1e-5) and hull.volume == pytest.approx(0.008, rel=1e-5)
    assert hull.center == pytest.approx([0.0, 0.0, 0.0], abs=1e-6)


def test_models_without_hulls_give_an_empty_list(pendulum):
    assert pendulum.low.convex_hulls == []


def test_force_desc_layout_of_an_impedance_spring(model):
    # The default soft constraint: time constant 0.02 s and damping ratio 1 give
    # k = 1 / 0.02² = 2500 and d = 2 / 0.02 = 100, then the impedance curve
    # d0, dmax, width, middle, power.
    for force in (model.low.dof_limits[0].force, model.low.colliders[0].contact_force):
        assert force.force_type == low.ForceType.ImpedanceSpring == 3
        assert force.coeff == pytest.approx([2500.0, 100.0, 0.9, 0.95, 0.001, 0.5, 2.0])
