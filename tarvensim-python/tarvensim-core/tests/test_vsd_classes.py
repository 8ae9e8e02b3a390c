"""The classes of tarvensim.vsd: which there are, in which order, and the settings
every class shares (module, final, no instance dict or weak references, signatures),
plain enumerations and enumeration wrappers."""

import inspect
import weakref

import pytest

from tarvensim import vsd

ORDER = (
    "World Body Geometry Hierarchy Joint Link Site AssetSpecs GaussianCloudSpec GaussianSplat Actuator "
    "EqualityConstraintSet EqualityConnect EqualityWeld EqualityJoint FrequencyDampingRatio Impedance "
    "StiffnessDamping ImpedanceSpring SpringDamper Range Inertia SimulateOption CoACDConfig IntegratorMethod "
    "SolverType JointType ShapeType SiteShape TexcoordOrigin TextureType ColorSpace Mark MaterialRole ShapeFit "
    "SkyboxLayout FreeJoint CollisionMask GeomVisualAttrs PhysicsMaterial Layer DirectionalLightDesc "
    "SpotLightDesc PointLightDesc RectLightDesc BuildinAttr Material Texture PositionTrack RotationTrack Light "
    "Camera Visual SensorVisual LidarPointCloudVisual AmbientLight HeadLight FreeCamera Probe ToneMapping "
    "ToneMappingMethod PositionParam GeneralParam DampingType DynType GainType BiasType JointTendon "
    "JointTendonNode SensorSet SubtreeSensor FrameSensor JointSensor TouchSensor ContactSensor LidarSensor "
    "LidarReturns LidarPattern ContactSensorReport ContactSensorReduce LidarExclude SubtreeSensorType "
    "JointSensorType FrameSensorType CollisionIgnores SceneStatistic CompileOptions Keyframe "
    "ConstraintForceModel SpringDampCoeff AlphaMode LightType TrackMode TextureSource DynamicTextureDesc "
    "ActuatorType ActuatorTarget SpringLengthType ObjectType FrameSensorRef ContactMatch ForceOverride "
    "CoACDPreprocessMode CoACDApxMode HFieldSourceType GaussianCloudSource ConnectConstraintType "
    "WeldConstraintType MeshCollisionCookPolicy MeshAsset MeshSource MeshData MeshTransform HFieldSource"
).split()

PLAIN = set(
    "BiasType CoACDApxMode CoACDPreprocessMode ColorSpace ContactSensorReduce DampingType DynType "
    "FrameSensorType GainType IntegratorMethod JointSensorType JointType LidarExclude Mark MaterialRole "
    "MeshCollisionCookPolicy PositionTrack RotationTrack ShapeFit ShapeType SiteShape SkyboxLayout SolverType "
    "SubtreeSensorType TexcoordOrigin TextureType ToneMappingMethod".split()
)
COMPARED = set(
    "ActuatorTarget ActuatorType AlphaMode ConstraintForceModel ForceOverride LidarPattern LightType "
    "ObjectType SpringDampCoeff TextureSource TrackMode".split()
)
UNCOMPARED = set(
    "HFieldSourceType ConnectConstraintType WeldConstraintType MeshSource ContactMatch FrameSensorRef "
    "SpringLengthType".split()
)
RECORDS = [name for name in ORDER if name not in PLAIN | COMPARED | UNCOMPARED]
# Camera and Range are built from keyword arguments instead.
NO_ARGUMENTS = [name for name in RECORDS if name not in ("Camera", "Range")]


def test_the_four_functions_then_the_114_classes_in_registration_order():
    listed = [name for name in vars(vsd) if not name.startswith("__")]
    assert listed == ["_from_mjcf_urdf_file", "from_str", "from_msgpack", "build"] + ORDER
    assert (len(ORDER), len(PLAIN), len(COMPARED | UNCOMPARED), len(RECORDS)) == (114, 27, 18, 69)


@pytest.mark.parametrize("name", ORDER)
def test_class_settings(name):
    cls = getattr(vsd, name)
    assert cls.__module__ == "tarvensim.vsd" and cls.__name__ == name
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


@pytest.mark.parametrize("name", NO_ARGUMENTS)
def test_record_drafts_take_no_arguments_and_no_new_attributes(name):
    draft = getattr(vsd, name)()
    assert str(inspect.signature(getattr(vsd, name))) == "()"
    with pytest.raises(AttributeError):
        draft.not_a_field = 1
    with pytest.raises(TypeError, match="cannot create weak reference"):
        weakref.ref(draft)
    with pytest.raises(TypeError, match=rf"^{name}.__new__\(\) takes 0 positional arguments but 1 was given$"):
        getattr(vsd, name)(1)
    with pytest.raises(TypeError, match=rf"^{name}.__new__\(\) got an unexpected keyword argument 'x'$"):
        getattr(vsd, name)(x=1)
    # Drafts have no comparison of their own: equal fields, different objects.
    assert getattr(vsd, name)() != draft


def test_unlisted_classes_are_made_on_first_use():
    world, joint = vsd.World(), vsd.Joint()
    visual = world.visual
    for name, draft in [("TendonSet", world.tendon_set), ("SsgiSettings", visual.ssgi),
                        ("ImpedanceDamping", joint.friction_damping)]:
        assert not hasattr(vsd, name)
        cls = type(draft)
        assert (cls.__name__, cls.__module__) == (name, "tarvensim.vsd")
        assert str(inspect.signature(cls)) == "()"
        assert type(cls()) is cls
    world.tendon_set = type(world.tendon_set)()
    assert type(world.tendon_set).__name__ == "TendonSet"


@pytest.mark.parametrize("owner, field, value", [
    (vsd.World, "tendon_set", {}),
    (vsd.Joint, "friction_damping", 5),
    (vsd.JointTendon, "friction_damping", None),
    (lambda: vsd.World().visual, "ssgi", [1]),
], ids=["tendon_set", "friction_damping", "tendon-friction_damping", "ssgi"])
def test_a_field_of_an_unlisted_class_is_refused_naming_the_field(owner, field, value):
    draft = owner()
    before = getattr(draft, field)
    message = rf"^\$\.{field}: TypeError: expected a {field} value read from a draft, got {type(value).__name__}$"
    with pytest.raises(TypeError, match=message):
        setattr(draft, field, value)
    assert type(getattr(draft, field)) is type(before)


@pytest.mark.parametrize(
    "name, doc",
    [
        ("IntegratorMethod", None),
        ("BiasType", None),
        ("Mark", None),
        ("CoACDApxMode", "Convex approximation mode used by `CoACD` when building output hulls."),
        ("CoACDPreprocessMode", "Preprocess mode used by `CoACD` before convex decomposition."),
        ("SpringLengthType",
         "The spring length type of the tendon.\n\nVariants:\n   automatic\n   fixed(float)\n   range(Range)"),
        ("CoACDConfig", "`CoACD` convex decomposition parameters stored in VSD simulation options."),
    ],
)
def test_docstrings(name, doc):
    assert getattr(vsd, name).__doc__ == doc


def test_shape_fit_and_stiffness_damping_docstrings():
    assert vsd.ShapeFit.__doc__.startswith("When a primitive shape references a mesh")
    assert "F = -k * x - d * v" in vsd.StiffnessDamping.__doc__
    assert type(vsd.Joint().friction_damping).__doc__ == (
        "Damping model with a constant impedance factor for friction-loss constraints.")


def test_plain_enumeration_members():
    pgs, newton = vsd.SolverType.PGS, vsd.SolverType.Newton
    assert (repr(pgs), int(pgs), int(newton)) == ("SolverType.PGS", 0, 2)
    assert pgs == 0 and pgs == vsd.SolverType.PGS and pgs != newton and newton != 0
    assert repr(vsd.Mark.None_) == "Mark.None_" and not hasattr(vsd.Mark, "None")
    assert [repr(getattr(vsd.IntegratorMethod, m)) for m in ["Explicit", "ImplicitVelocity", "Implicit"]] == [
        "IntegratorMethod.Explicit", "IntegratorMethod.ImplicitVelocity", "IntegratorMethod.Implicit"]
    with pytest.raises(TypeError):
        hash(pgs)
    with pytest.raises(TypeError):
        pgs < newton  # noqa: B015
    with pytest.raises(TypeError, match="No constructor defined for SolverType"):
        vsd.SolverType()


def test_the_scene_model_returns_the_same_damping_type_class():
    assert vsd.DampingType.Kv == 0 and type(vsd.DampingType.Dampratio) is vsd.DampingType


@pytest.mark.parametrize("name", sorted(COMPARED | UNCOMPARED))
def test_wrappers_have_no_constructor(name):
    with pytest.raises(TypeError, match=f"^No constructor defined for {name}$"):
        getattr(vsd, name)()


def test_wrapper_static_constructors_and_their_value():
    mask = vsd.AlphaMode.mask(0.5)
    assert (mask.variant, mask.value, repr(mask)) == ("mask", 0.5, "Mask(0.5)")
    assert (vsd.AlphaMode.opaque().variant, vsd.AlphaMode.opaque().value, repr(vsd.AlphaMode.opaque())) == (
        "opaque", None, "Opaque")
    assert vsd.AlphaMode.mask.__doc__.splitlines()[0] == "mask(value)"
    assert vsd.LidarPattern.grid.__doc__.splitlines()[0] == "grid(vscan, hrange, vrange, hscan=None)"
    pair = vsd.ContactMatch.geom_pair("a", "b")
    assert (pair.variant, pair.value, repr(pair)) == ("geom_pair", ("a", "b"), 'GeomPair("a", "b")')


def test_every_wrapper_constructor_names_its_parameters():
    for name in sorted(COMPARED | UNCOMPARED):
        cls = getattr(vsd, name)
        methods = [m for m in vars(cls) if not m.startswith("_") and m not in ("variant", "value")]
        assert methods, name
        for method in methods:
            first = getattr(cls, method).__doc__.splitlines()[0]
            assert first.startswith(method + "(") and first.endswith(")"), (name, first)


def test_wrapper_equality():
    coeff = vsd.StiffnessDamping()
    a, b = vsd.SpringDampCoeff.stiffness_damping(coeff), vsd.SpringDampCoeff.stiffness_damping(coeff)
    assert a == b and not (a != b) and a is not b
    assert (a == 5) is False and (a != 5) is True
    with pytest.raises(TypeError):
        a < b  # noqa: B015
    with pytest.raises(TypeError):
        hash(a)
    nan = vsd.AlphaMode.mask(float("nan"))
    assert not (nan == nan) and nan != nan
    # Wrappers without __eq__ compare by identity.
    pair = vsd.ContactMatch.link_pair("a", "b")
    assert pair == pair and pair != vsd.ContactMatch.link_pair("a", "b")


def test_two_reads_of_a_wrapper_field_give_equal_new_objects():
    material = vsd.Material()
    assert material.alpha_mode == material.alpha_mode and material.alpha_mode is not material.alpha_mode


def test_wrapper_constructor_arguments():
    explicit = vsd.LidarPattern.explicit([[0, 10], (90, -5)])
    assert explicit.value == {"beams": [[0.0, 10.0], [90.0, -5.0]]}
    grid = vsd.LidarPattern.grid(4, [0, 90], [-10, 10])
    assert grid.value == {"hscan": None, "vscan": 4, "hrange": [0.0, 90.0], "vrange": [-10.0, 10.0]}
    assert repr(grid) == "Grid { hscan: None, vscan: 4, hrange: [0.0, 90.0], vrange: [-10.0, 10.0] }"
    source = vsd.MeshSource.path("mesh.obj", {"a"})
    assert source.value == {"path": __import__("pathlib").Path("mesh.obj"), "using_meshes": {"a"}}
    assert vsd.ConstraintForceModel.hard(0.5, 0.2) == vsd.ConstraintForceModel.hard(0.5, 0.2)


@pytest.mark.parametrize(
    "make, error, message",
    [
        (lambda: vsd.LidarPattern.explicit([[0, 10, 1]]), ValueError, "Expected array of length 2, got 3"),
        (lambda: vsd.LidarPattern.grid(4, [0, 1], [0, 1, 2]), ValueError, "Expected array of length 2, got 3"),
        (lambda: vsd.LidarPattern.grid("4", [0, 1], [0, 1]), TypeError, "argument 'vscan': "),
        (lambda: vsd.SpringDampCoeff.stiffness_damping(5), TypeError,
         "argument 'value': 'int' object cannot be converted to 'StiffnessDamping'"),
        (lambda: vsd.MeshSource.path("m.obj", {"a", 1}), TypeError,
         "using_meshes: expected str, got int"),
        (lambda: vsd.WeldConstraintType.link_anchor("a", [0, 0], 1.0), ValueError, "Expected 3 elements, got 2"),
    ],
)
def test_wrapper_constructor_refusals(make, error, message):
    with pytest.raises(error) as raised:
        make()
    assert str(raised.value).startswith(message)
    if not message.endswith(": "):
        assert str(raised.value) == message
