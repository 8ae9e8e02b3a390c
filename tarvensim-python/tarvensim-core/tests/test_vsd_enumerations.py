"""Plain enumerations class by class (members, values, reprs, comparisons with ints,
bools, floats, strings and other enumerations) and the equality of the wrappers that
compare by value (variants, NaN and -0.0 payloads) or by identity."""

import math

import pytest

from tarvensim import vsd

ENUMERATIONS = [
    ("JointType", ["Revolute", "Slide", "Ball"]),
    ("ShapeType", ["Plane", "Sphere", "Capsule", "Cylinder", "Box", "Ellipsoid", "Mesh", "HField",
                   "InfinitePlane", "Sdf"]),
    ("SiteShape", ["Sphere", "Capsule", "Cylinder", "Box"]),
    ("ShapeFit", ["Aabb", "InertiaBox"]),
    ("SolverType", ["PGS", "PGSIMPR", "Newton"]),
    ("IntegratorMethod", ["Explicit", "ImplicitVelocity", "Implicit"]),
    ("CoACDPreprocessMode", ["Auto", "On", "Off"]),
    ("CoACDApxMode", ["Ch", "Box"]),
    ("FrameSensorType", ["FramePos", "FrameQuat", "FrameLinVel", "FrameAngVel", "FrameLinAcc", "XAxis", "YAxis",
                         "ZAxis"]),
    ("JointSensorType", ["JointPos", "JointVel"]),
    ("SubtreeSensorType", ["Com", "LinVel", "AngMom"]),
    ("ContactSensorReduce", ["None_", "MinDist", "MaxForce", "NetForce"]),
    ("LidarExclude", ["None_", "ParentBody", "ParentSubtree"]),
    ("DynType", ["None_", "Integrator", "Filter", "FilterExact"]),
    ("GainType", ["Fixed", "Affine"]),
    ("BiasType", ["None_", "Affine"]),
    ("DampingType", ["Kv", "Dampratio"]),
    ("MeshCollisionCookPolicy", ["Default", "ConvexDecomposition", "Sdf"]),
    ("MaterialRole", ["Rgb", "Normal", "Orm", "Emissive", "Rgba", "DetailNormal"]),
    ("TexcoordOrigin", ["TopLeft", "BottomLeft"]),
    ("ColorSpace", ["Srgb", "Linear"]),
    ("TextureType", ["D2", "Skybox", "EnvHDR", "EnvDiff", "EnvSpec", "Probe"]),
    ("SkyboxLayout", ["Right", "Left", "Up", "Down", "Front", "Back", "Ignore", "Unsupported"]),
    ("Mark", ["None_", "Edge", "Cross", "Random"]),
]


@pytest.mark.parametrize("name, members", ENUMERATIONS, ids=[name for name, _ in ENUMERATIONS])
def test_members_values_and_reprs(name, members):
    cls = getattr(vsd, name)
    assert [key for key, value in vars(cls).items() if isinstance(value, cls)] == members
    for index, member in enumerate(members):
        value = getattr(cls, member)
        assert value is getattr(cls, member)
        assert (repr(value), str(value), int(value)) == (f"{name}.{member}", f"{name}.{member}", index)
        assert value == index and not (value != index) and value != index + 1 and index == value
        assert all((value == getattr(cls, other)) is (other == member) for other in members)
        assert (value == True) is (index == 1) and (value == False) is (index == 0)  # noqa: E712
        # Neither floats nor names stand for a member.
        assert value != float(index) and not (value == float(index))
        assert value != member and value != f"{name}.{member}"
        with pytest.raises(TypeError):
            hash(value)
        with pytest.raises(TypeError):
            value < index  # noqa: B015
    with pytest.raises(TypeError, match=f"^No constructor defined for {name}$"):
        cls()


def test_members_of_different_enumerations_never_compare_equal():
    assert vsd.JointType.Slide != vsd.ShapeType.Sphere and not (vsd.JointType.Slide == vsd.ShapeType.Sphere)
    assert vsd.CoACDApxMode.Ch != vsd.CoACDPreprocessMode.Auto
    assert vsd.MaterialRole.Rgb != vsd.TexcoordOrigin.TopLeft and vsd.ColorSpace.Srgb != vsd.TextureType.D2
    with pytest.raises(TypeError):
        vsd.SolverType.PGS <= vsd.SolverType.Newton  # noqa: B015


def test_a_member_read_from_a_draft_is_a_new_equal_object():
    joint, options = vsd.Joint(), vsd.SimulateOption()
    joint.type_ = vsd.JointType.Ball
    assert joint.type_ == vsd.JointType.Ball and joint.type_ is not vsd.JointType.Ball
    assert options.solver_type == 0 and options.solver_type is not options.solver_type
    with pytest.raises(TypeError, match=r"^\$\.type_: TypeError: 'int' object cannot be converted to 'JointType'$"):
        joint.type_ = 2


def stiffness(k, d):
    value = vsd.StiffnessDamping()
    value.k, value.d = k, d
    return value


def impedance(d0):
    value = vsd.Impedance()
    value.d0 = d0
    return value


def impedance_spring(k):
    value = vsd.ImpedanceSpring()
    value.spring = stiffness(k, 1.0)
    return value


def attr(**fields):
    value = vsd.BuildinAttr()
    for key, item in fields.items():
        setattr(value, key, item)
    return value


NAN = math.nan
EQUALITIES = [
    # (first, second, equal)
    (lambda: vsd.ForceOverride.hard(0.5, 0.2), lambda: vsd.ForceOverride.hard(bounciness=0.5, erp=0.2), True),
    (lambda: vsd.ForceOverride.hard(0.5, 0.2), lambda: vsd.ForceOverride.hard(0.5, 0.3), False),
    (lambda: vsd.ForceOverride.hard(0.0, 0.2), lambda: vsd.ForceOverride.hard(-0.0, 0.2), True),
    (lambda: vsd.ForceOverride.hard(NAN, 0.2), lambda: vsd.ForceOverride.hard(NAN, 0.2), False),
    (lambda: vsd.ForceOverride.force_spring(stiffness(1, 2)),
     lambda: vsd.ForceOverride.acceleration_spring(stiffness(1, 2)), False),
    (lambda: vsd.ForceOverride.force_spring(stiffness(1, 2)), lambda: vsd.ForceOverride.force_spring(stiffness(1, 2)),
     True),
    (lambda: vsd.ForceOverride.force_spring(stiffness(1, NAN)),
     lambda: vsd.ForceOverride.force_spring(stiffness(1, NAN)), False),
    (lambda: vsd.ForceOverride.impedance(), lambda: vsd.ForceOverride.impedance(None, None), True),
    (lambda: vsd.ForceOverride.impedance(spring=stiffness(1, 2)), lambda: vsd.ForceOverride.impedance(), False),
    (lambda: vsd.ForceOverride.impedance(impedance=impedance(-0.0)),
     lambda: vsd.ForceOverride.impedance(impedance=impedance(0.0)), True),
    (lambda: vsd.ForceOverride.impedance(impedance=impedance(NAN)),
     lambda: vsd.ForceOverride.impedance(impedance=impedance(NAN)), False),
    (lambda: vsd.ConstraintForceModel.hard(0.0, 0.2), lambda: vsd.ConstraintForceModel.hard(-0.0, 0.2), True),
    (lambda: vsd.ConstraintForceModel.hard(1.0, 0.2), lambda: vsd.ConstraintForceModel.force_spring(stiffness(1, 0.2)),
     False),
    (lambda: vsd.ConstraintForceModel.impedance(impedance_spring(3.0)),
     lambda: vsd.ConstraintForceModel.impedance(impedance_spring(3.0)), True),
    (lambda: vsd.ConstraintForceModel.impedance(impedance_spring(NAN)),
     lambda: vsd.ConstraintForceModel.impedance(impedance_spring(NAN)), False),
    (lambda: vsd.SpringDampCoeff.stiffness_damping(stiffness(0.0, 1)),
     lambda: vsd.SpringDampCoeff.stiffness_damping(stiffness(-0.0, 1)), True),
    (lambda: vsd.SpringDampCoeff.stiffness_damping(stiffness(1, 1)),
     lambda: vsd.SpringDampCoeff.frequency_damping_ratio(vsd.FrequencyDampingRatio()), False),
    (lambda: vsd.SpringDampCoeff.frequency_damping_ratio(vsd.FrequencyDampingRatio()),
     lambda: vsd.SpringDampCoeff.frequency_damping_ratio(vsd.FrequencyDampingRatio()), True),
    (lambda: vsd.LidarPattern.grid(8, [0, 360], [-15, 15]), lambda: vsd.LidarPattern.grid(8, [0, 360], [-15, 15]),
     True),
    (lambda: vsd.LidarPattern.grid(8, [0, 360], [-15, 15]),
     lambda: vsd.LidarPattern.grid(8, [0, 360], [-15, 15], hscan=1), False),
    (lambda: vsd.LidarPattern.grid(8, [0, 360], [-0.0, 15]), lambda: vsd.LidarPattern.grid(8, [0, 360], [0, 15]),
     True),
    (lambda: vsd.LidarPattern.grid(8, [NAN, 360], [0, 15]), lambda: vsd.LidarPattern.grid(8, [NAN, 360], [0, 15]),
     False),
    (lambda: vsd.LidarPattern.rings([-15, 15], [0, 360]), lambda: vsd.LidarPattern.rings([-15, 15], [0, 360]), True),
    (lambda: vsd.LidarPattern.rings([-15, 15], [0, 360]), lambda: vsd.LidarPattern.rings([-15], [0, 360]), False),
    (lambda: vsd.LidarPattern.explicit([[0, 1]]), lambda: vsd.LidarPattern.explicit([(0, 1)]), True),
    (lambda: vsd.LidarPattern.explicit([[0, 1]]), lambda: vsd.LidarPattern.explicit([[0, 1], [0, 1]]), False),
    (lambda: vsd.LidarPattern.explicit([]), lambda: vsd.LidarPattern.rings([], [0, 0]), False),
    (lambda: vsd.ObjectType.site("a"), lambda: vsd.ObjectType.site("a"), True),
    (lambda: vsd.ObjectType.site("a"), lambda: vsd.ObjectType.geom("a"), False),
    (lambda: vsd.ActuatorTarget.joint("hinge"), lambda: vsd.ActuatorTarget.joint(value="hinge"), True),
    (lambda: vsd.ActuatorTarget.joint("hinge"), lambda: vsd.ActuatorTarget.tendon("hinge"), False),
    (lambda: vsd.ActuatorType.motor(), lambda: vsd.ActuatorType.motor(), True),
    (lambda: vsd.ActuatorType.velocity(NAN), lambda: vsd.ActuatorType.velocity(NAN), False),
    (lambda: vsd.ActuatorType.velocity(0.0), lambda: vsd.ActuatorType.velocity(-0.0), True),
    (lambda: vsd.ActuatorType.general(vsd.GeneralParam()), lambda: vsd.ActuatorType.general(vsd.GeneralParam()),
     True),
    (lambda: vsd.ActuatorType.position(vsd.PositionParam()), lambda: vsd.ActuatorType.adhesion(0.0), False),
    (lambda: vsd.AlphaMode.mask(0.25), lambda: vsd.AlphaMode.mask(0.25), True),
    (lambda: vsd.AlphaMode.mask(0.25), lambda: vsd.AlphaMode.mask(0.5), False),
    (lambda: vsd.AlphaMode.mask(0.0), lambda: vsd.AlphaMode.mask(-0.0), True),
    (lambda: vsd.AlphaMode.mask(0.25), lambda: vsd.AlphaMode.blend(), False),
    (lambda: vsd.TextureSource.file("a/./b"), lambda: vsd.TextureSource.file("a//b/"), True),
    (lambda: vsd.TextureSource.file("a/./b"), lambda: vsd.TextureSource.file("a/b"), True),
    (lambda: vsd.TextureSource.file("a/b"), lambda: vsd.TextureSource.file("./a/b"), False),
    (lambda: vsd.TextureSource.file("/a/b"), lambda: vsd.TextureSource.file("a/b"), False),
    (lambda: vsd.TextureSource.file("/./a"), lambda: vsd.TextureSource.file("//a"), True),
    (lambda: vsd.TextureSource.file("a/B"), lambda: vsd.TextureSource.file("a/b"), False),
    (lambda: vsd.TextureSource.file("a/../b"), lambda: vsd.TextureSource.file("b"), False),
    (lambda: vsd.TextureSource.gradient(vsd.BuildinAttr()), lambda: vsd.TextureSource.checker(vsd.BuildinAttr()),
     False),
    (lambda: vsd.TextureSource.flat(vsd.BuildinAttr()), lambda: vsd.TextureSource.flat(vsd.BuildinAttr()), True),
    (lambda: vsd.TextureSource.flat(attr(width=NAN)), lambda: vsd.TextureSource.flat(attr(width=NAN)), False),
    (lambda: vsd.TextureSource.flat(attr(width=-0.0)), lambda: vsd.TextureSource.flat(attr(width=0.0)), True),
    (lambda: vsd.TextureSource.dynamic(vsd.DynamicTextureDesc()),
     lambda: vsd.TextureSource.dynamic(vsd.DynamicTextureDesc()), True),
]


@pytest.mark.parametrize("first, second, equal", EQUALITIES)
def test_wrapper_equality_by_value(first, second, equal):
    a, b = first(), second()
    assert (a == b) is equal and (b == a) is equal and (a != b) is (not equal)
    if equal:
        assert a == a
    with pytest.raises(TypeError):
        hash(a)


def test_a_nan_payload_is_unequal_to_itself():
    nan = vsd.ForceOverride.hard(NAN, 0.0)
    assert not (nan == nan) and nan != nan


@pytest.mark.parametrize(
    "make",
    [
        lambda: vsd.ForceOverride.hard(0.5, 0.2),
        lambda: vsd.ConstraintForceModel.hard(0.5, 0.2),
        lambda: vsd.SpringDampCoeff.stiffness_damping(vsd.StiffnessDamping()),
        lambda: vsd.ActuatorTarget.joint("hinge"),
        lambda: vsd.TextureSource.file("Hard"),
        lambda: vsd.LidarPattern.explicit([]),
        lambda: vsd.AlphaMode.opaque(),
    ],
)
def test_compared_wrappers_against_other_types(make):
    value = make()
    for other in (0, "Hard", "hinge", "opaque", None, vsd.SolverType.PGS, vsd.SpringLengthType.automatic(),
                  vsd.ContactMatch.geom_pair("a", "b")):
        assert value != other and not (value == other)
    with pytest.raises(TypeError):
        value < make()  # noqa: B015


@pytest.mark.parametrize(
    "make",
    [
        lambda: vsd.SpringLengthType.fixed(0.5),
        lambda: vsd.SpringLengthType.automatic(),
        lambda: vsd.WeldConstraintType.link_anchor("a", [0, 0, 0], 1.0),
        lambda: vsd.ConnectConstraintType.link_anchor("a", [0, 0, 0]),
        lambda: vsd.ContactMatch.geom_pair("finger", "box"),
        lambda: vsd.FrameSensorRef.local(),
        lambda: vsd.MeshSource.path("a.obj"),
        lambda: vsd.HFieldSourceType.path("terrain.png"),
    ],
)
def test_uncompared_wrappers_are_equal_only_to_themselves(make):
    a, b = make(), make()
    assert repr(a) == repr(b)
    assert a == a and a != b and not (a == b)
    assert hash(a) == hash(a)  # identity hash


def test_two_reads_of_a_tendon_spring_length_are_unequal():
    tendon = vsd.JointTendon()
    first, second = tendon.spring_length, tendon.spring_length
    assert repr(first) == repr(second) == "Automatic" and first != second
