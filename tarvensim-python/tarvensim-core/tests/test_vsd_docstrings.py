"""The docstrings of the tree, joint, geometry, site, companion, force-model,
constraint, option, inertia and tendon classes and of their attributes, exactly as
scripts and the type stubs show them."""

import inspect

import pytest

from tarvensim import vsd

CLASS_DOCS = [
    ("Hierarchy", "The scene hierarchy, including all bodies, geoms, lights, cameras and sites."),
    ("CollisionMask", "Collision mask for a collider. Used to filter which colliders can collide with each other."),
    ("GeomVisualAttrs", "Visual rendering attributes for a geometry (material, color, visibility group)."),
    ("PhysicsMaterial", "Physical material properties governing contact force model and friction."),
    ("JointType", "The type of joint connecting two links."),
    ("Body", ""),
    ("Link", ""),
    ("Joint", ""),
    ("FreeJoint", ""),
    ("Geometry", ""),
    ("Site", ""),
    ("Keyframe", ""),
    ("CollisionIgnores", ""),
    ("CompileOptions", ""),
    ("SceneStatistic", ""),
    ("ForceOverride",
     "Contact force override model for constraint solving.\n\nVariants:\n   hard(bounciness: float, erp: float)\n"
     "   force_spring(StiffnessDamping)\n   acceleration_spring(StiffnessDamping)\n"
     "   impedance(spring: Optional[StiffnessDamping], impedance: Optional[Impedance])"),
    ("Impedance", "The impedance model same with mujoco.\n\n# Note\n\n- dmax < d0 is allowed."),
    ("StiffnessDamping",
     "Spring-damper parameters using stiffness and damping coefficients.\n\nThe force is computed as: F = "
     "-k * x - d * v\nwhere x is displacement and v is velocity."),
    ("FrequencyDampingRatio",
     "Spring-damper parameters using natural frequency and damping ratio.\n\nThis is converted to "
     "StiffnessDamping internally:\n- k = w²\n- d = 2 * w * z"),
    ("ImpedanceSpring", "Combination of spring-damper with impedance model."),
    ("SpringDamper", "Define a spring-damper system."),
    ("Inertia", "Inertial properties shared by links and geometries."),
    ("WeldConstraintType",
     "\nVariants:\n   link_anchor(link_a: str, link_b: Optional[str], anchor: numpy.ndarray, relative_pose: "
     "Optional[list[float]], torque_scale: float)\n   site_pair(site_a: str, site_b: str, torque_scale: float)"),
    ("ConnectConstraintType",
     "The equality constraint between two links. Currently only support multibody.\n\nVariants:\n   "
     "link_anchor(link_a: str, link_b: Optional[str], anchor: numpy.ndarray)\n   site_pair(site_a: str, site_b: str)"),
    ("Range", "A numeric range defined by inclusive lower and upper bounds."),
    ("SpringDampCoeff",
     "\nVariants:\n   stiffness_damping(StiffnessDamping): Use stiffness and damping to describe the "
     "spring damper system.\n   frequency_damping_ratio(FrequencyDampingRatio): Use frequency and damping "
     "ratio to describe the spring damper system."),
    ("ConstraintForceModel",
     "# Note\n\nThe variant with smaller order will have higher combine priority. e.g. ForceSpring "
     "combines with\nAccelerationSpring will always return ForceSpring.\n\nVariants:\n   hard(bounciness: "
     "float, erp: float)\n   force_spring(StiffnessDamping)\n   acceleration_spring(StiffnessDamping)\n   "
     "impedance(ImpedanceSpring)"),
]

ATTRIBUTE_DOCS = [
    ("Hierarchy", "bodies",
     "list[Body]: (Read/Write) All multibodies in the world. Each element represents the base link of a "
     "multibody."),
    ("Hierarchy", "geoms", "list[Geometry]: (Read/Write) Static geometries under the world."),
    ("Hierarchy", "lights", "list[Light]: (Read/Write) Static lights under the world."),
    ("Hierarchy", "cameras", "list[Camera]: (Read/Write) Static cameras under the world."),
    ("Hierarchy", "sites", "list[Site]: (Read/Write) Static sites under the world."),
    ("Hierarchy", "gaussian_splats",
     "list[GaussianSplat]: (Read/Write) Static Gaussian cloud instances under the world."),
    ("Body", "link", "Link: (Read/Write) The base link of the body."),
    ("Body", "mocap", "bool: (Read/Write) Whether this is a mocap body. only work when the body is fixed type"),
    ("Body", "free",
     "Optional[FreeJoint]: (Read/Write) If assigned, the body will be treated as a free body and the "
     "joints of the base link will\nbe ignored."),
    ("Link", "name", "Optional[str]: (Read/Write) name of the link."),
    ("Link", "local_rotation", "numpy.ndarray: (Read/Write) The link's rotation in the parent frame."),
    ("Link", "local_translation", "numpy.ndarray: (Read/Write) The link's translation in the parent frame."),
    ("Link", "inertial",
     "Inertia: (Read/Write) Inertial properties expressed in this link's local frame.\n\nMissing mass, "
     "center-of-mass, or inertia data is filled from the compound of this link's\ncontributing "
     "geometries. Each authored component overrides only the corresponding aggregate\ncomponent. `mass = "
     "Some(0)` remains a legal component override until fixed-link merging and\npost-merge positive-mass "
     "validation. Legacy diagonal-inertia and orientation authoring\nfollows [`Inertia`] "
     "partial-authoring rules."),
    ("Link", "gravcomp",
     "float: (Read/Write) Gravity compensation, a value of 1 creates a force counter to the body’s "
     "gravity."),
    ("Link", "disable_self_collision",
     "bool: (Read/Write) Disable self collision for this link and its descendants.\nIf false, it should "
     "inherit from parent or enable if root link."),
    ("Link", "children", "list[Link]: (Read/Write) Child links in the kinematic tree."),
    ("Link", "joints",
     "list[Joint]: (Read/Write) The joints connecting this link to the parent body. If empty, the link is "
     "fixed to the\nparent.\n\nNote:\n\n- When free joint is found, all other joints will be ignored.\n- "
     "When spherical joint is found, all other rotational joints will be ignored. (i.e.\nrevolute)"),
    ("Link", "geoms", "list[Geometry]: (Read/Write) The geometries attached to this link."),
    ("Link", "lights", "list[Light]: (Read/Write) The lights attached to this link."),
    ("Link", "cameras", "list[Camera]: (Read/Write) The cameras attached to this link."),
    ("Link", "sites", "list[Site]: (Read/Write) The sites attached to this link."),
    ("Link", "gaussian_splats",
     "list[GaussianSplat]: (Read/Write) The Gaussian cloud instances attached to this link."),
    ("Joint", "name",
     "Optional[str]: (Read/Write) The name of the joint connecting this link to the parent body. Needed "
     "for actuators."),
    ("Joint", "type_", "JointType: (Read/Write) Joint kinematic type."),
    ("Joint", "axis", "numpy.ndarray: (Read/Write) Joint axis in parent/body frame (for revolute/slide joints)."),
    ("Joint", "ref_",
     "float: (Read/Write) The initial position or angle of the joint, only used for slide and hinge "
     "joints."),
    ("Joint", "margin", "float: (Read/Write) The distance threshold below which limits become active."),
    ("Joint", "pos_limit", "Range: (Read/Write) The position limit range of the joint."),
    ("Joint", "limit_force",
     "ConstraintForceModel: (Read/Write) The constraint force applied to the joint when it goes beyond "
     "the limits."),
    ("Joint", "actuator_force_limit",
     "Optional[Range]: (Read/Write) The force limit that actuator can apply to the joint."),
    ("Joint", "friction_loss", "float: (Read/Write) Joint friction-loss magnitude."),
    ("Joint", "friction_damping",
     "ImpedanceDamping: (Read/Write) The data for frictionloss soft constraint, from solreffriction and "
     "solimpfriction.\nOnly used when frictionloss > 0.0.\nWhen damping are zero, the frictionloss acts "
     "as a hard constraint.\nA non-zero damping enables soft constraint behavior with velocity-dependent "
     "forces."),
    ("Joint", "spring_damper", "Optional[SpringDamper]: (Read/Write) Optional spring-damper behavior around `ref_`."),
    ("Joint", "armature", "float: (Read/Write) Additional diagonal inertia on joint DoFs."),
    ("Joint", "pos", "numpy.ndarray: (Read/Write) The joint position of attached body in the body coordinate frame."),
    ("FreeJoint", "name", "Optional[str]: (Read/Write) Optional free-joint name."),
    ("FreeJoint", "friction_loss", "float: (Read/Write) Joint friction-loss magnitude."),
    ("FreeJoint", "armature", "float: (Read/Write) Additional diagonal inertia on joint DoFs."),
    ("Geometry", "name", "Optional[str]: (Read/Write) Optional geometry name."),
    ("Geometry", "priority",
     "int: (Read/Write) The priority of the geometry.\n\nWhen some interaction happens between two "
     "geometries (i.e\ncollision), some physics properties should be determined (i.e. friction "
     "cofficient). The\nproperties on higher priority geometry will be used first.\n\nIf the priority is "
     "the same, the properties will be combined by some rules（i.e. average)."),
    ("Geometry", "shape", "ShapeType: (Read/Write) Geometry primitive/source type."),
    ("Geometry", "position", "numpy.ndarray: (Read/Write) Local translation relative to link frame."),
    ("Geometry", "orientation", "numpy.ndarray: (Read/Write) Local orientation relative to link frame."),
    ("Geometry", "mesh",
     "Optional[str]: (Read/Write) If the geometry is a mesh or sdf-typed, the name of the mesh must be "
     "specified and can be\nused to look up actual mesh data from `Assets`."),
    ("Geometry", "mesh_scale", "Optional[numpy.ndarray]: (Read/Write) scale mesh to geom"),
    ("Geometry", "hfield",
     "Optional[str]: (Read/Write) Referenced height-field asset name when `shape` is `HField`."),
    ("Geometry", "size",
     "list[float]: (Read/Write) The size of the geometry. Note it's half-size.\nFor each shape:\n* "
     "Sphere: [radius, _, _]\n* Capsule: [radius, half_height, _]\n* Cylinder: [radius, half_height, "
     "_]\n* Box: [half_x, half_y, half_z]\n* Ellipsoid: [semi_axis_x, semi_axis_y, semi_axis_z]\n* Plane: "
     "[half_x, half_y, _]\n* Mesh/HField/InfinitePlane/SDF: ignores\n\nWhen a non-mesh shape references a "
     "mesh, a geometric primitive of that type\nis fitted to the mesh. In that case the size is obtained "
     "from the mesh, and the geom size\nparameters will be ignored."),
    ("Geometry", "collision_mask", "CollisionMask: (Read/Write) Collision filtering mask."),
    ("Geometry", "visual", "GeomVisualAttrs: (Read/Write) Visual rendering attributes for this geometry."),
    ("Geometry", "inertial", "Inertia: (Read/Write) Inertial properties expressed in this Geometry's local frame."),
    ("Geometry", "physics_material", "PhysicsMaterial: (Read/Write) Contact/friction material parameters."),
    ("Geometry", "margin",
     "float: (Read/Write) Margin and gap control the distance threshold of contact constraint."),
    ("Geometry", "gap", "float: (Read/Write) Separation distance below `margin` that still keeps contact inactive."),
    ("CollisionMask", "collide_group", "int: (Read/Write) The collide group of the collider."),
    ("CollisionMask", "collide_with", "int: (Read/Write) The collide with mask of the collider."),
    ("GeomVisualAttrs", "material",
     "Optional[str]: (Read/Write) The render material name that used to get actual material data from "
     "`Assets`"),
    ("GeomVisualAttrs", "color", "Optional[list[float]]: (Read/Write) The color of the geometry."),
    ("GeomVisualAttrs", "group",
     "int: (Read/Write) By default, groups 0, 1 and 2 are visible, while all other groups are "
     "invisible.\nThe max group is 7. See `MAX_GROUP_SIZE`."),
    ("PhysicsMaterial", "contact_model", "ConstraintForceModel: (Read/Write) The contact force model"),
    ("PhysicsMaterial", "force_mix",
     "float: (Read/Write) The contact force mixing factor for the material. When combine two force "
     "models, higher\nmixing factor will get more weight."),
    ("PhysicsMaterial", "density", "float: (Read/Write) The density of the material."),
    ("PhysicsMaterial", "friction",
     "list[float]: (Read/Write) The friction of the material including slide, spin, roll."),
    ("PhysicsMaterial", "condim", "int: (Read/Write) The condim of the material."),
    ("Site", "name", "Optional[str]: (Read/Write) Optional site name."),
    ("Site", "position", "numpy.ndarray: (Read/Write) Local site translation in link frame."),
    ("Site", "orientation", "numpy.ndarray: (Read/Write) Local site orientation in link frame."),
    ("Site", "shape", "SiteShape: (Read/Write) Site primitive shape type."),
    ("Site", "group", "int: (Read/Write) The visual group of the site."),
    ("Site", "material", "Optional[str]: (Read/Write) The material of the site."),
    ("Site", "rgba", "list[float]: (Read/Write) The color of the site."),
    ("Site", "size",
     "list[float]: (Read/Write) The size of the site.\n- Sphere: size[0] is the radius\n- Capsule: "
     "size[0] is the radius, size[1] is the half_height\n- Cylinder: size[0] is the radius, size[1] is "
     "the half_height\n- Box: size[0], size[1], size[2] are the half_extents of the box"),
    ("Site", "from_to", "Optional[list[float]]: (Read/Write) TODO: implement 'from_to' for site"),
    ("Keyframe", "name", "Optional[str]: (Read/Write) Optional keyframe name."),
    ("Keyframe", "time", "Optional[float]: (Read/Write) simulation time"),
    ("Keyframe", "dof_pos", "numpy.ndarray: (Read/Write) DoF position vector snapshot at this keyframe."),
    ("Keyframe", "dof_vel", "numpy.ndarray: (Read/Write) DoF velocity vector snapshot at this keyframe."),
    ("Keyframe", "ctrl", "numpy.ndarray: (Read/Write) Actuator control vector snapshot at this keyframe."),
    ("CollisionIgnores", "link_pairs",
     "list[list[str]]: (Read/Write) The link name pairs that should be ignored in collision detection."),
    ("CompileOptions", "shape_fit",
     "ShapeFit: (Read/Write) Fit primitive shapes to mesh's aabb or inertia box when a primitive shape "
     "references a\nmesh."),
    ("SceneStatistic", "extent",
     "Optional[list[float]]: (Read/Write) half the side of the bounding box of the initial model."),
    ("SceneStatistic", "center", "Optional[list[float]]: (Read/Write) extent box center"),
    ("Impedance", "d0", "float: (Read/Write) Impedance value when distance is zero."),
    ("Impedance", "dmax", "float: (Read/Write) Impedance value at or beyond normalized distance 1."),
    ("Impedance", "width", "float: (Read/Write) Distance scale used for impedance interpolation."),
    ("Impedance", "middle", "float: (Read/Write) Piecewise transition split point in normalized distance (0, 1)."),
    ("Impedance", "power", "float: (Read/Write) Curve exponent controlling interpolation sharpness."),
    ("StiffnessDamping", "k", "float: (Read/Write) The stiffness of the spring."),
    ("StiffnessDamping", "d", "float: (Read/Write) The damping coefficient of the damper."),
    ("FrequencyDampingRatio", "w", "float: (Read/Write) The natural frequency of the spring-damper system."),
    ("FrequencyDampingRatio", "z",
     "float: (Read/Write) The damping ratio of the spring-damper system.\n\n- When it is less than 1, the "
     "system is underdamped.\n- When it is 1, the system is critically damped.\n- When it is greater than "
     "1, the system is overdamped."),
    ("ImpedanceDamping", "damping", "float: (Read/Write) Damping coefficient used by friction-loss soft constraint."),
    ("ImpedanceDamping", "impedance", "float: (Read/Write) Constant impedance factor."),
    ("ImpedanceSpring", "spring", "StiffnessDamping: (Read/Write) Spring-damper coefficients."),
    ("ImpedanceSpring", "impedance", "Impedance: (Read/Write) Distance-dependent impedance profile."),
    ("SpringDamper", "coeff", "SpringDampCoeff: (Read/Write) Spring-damper coefficients representation."),
    ("SpringDamper", "target_pos", "float: (Read/Write) Equilibrium position of the spring."),
    ("EqualityConstraintSet", "connects", "list[EqualityConnect]: (Read/Write) Connect constraints collection."),
    ("EqualityConstraintSet", "welds", "list[EqualityWeld]: (Read/Write) Weld constraints collection."),
    ("EqualityConstraintSet", "joints", "list[EqualityJoint]: (Read/Write) Joint coupling constraints collection."),
    ("EqualityWeld", "name", "Optional[str]: (Read/Write) Optional unique constraint name."),
    ("EqualityWeld", "active", "bool: (Read/Write) Whether this equality constraint is enabled."),
    ("EqualityWeld", "spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."),
    ("EqualityWeld", "weld_type",
     "WeldConstraintType: (Read/Write) Constraint mode and referenced objects for weld constraint."),
    ("EqualityJoint", "name", "Optional[str]: (Read/Write) Optional unique constraint name."),
    ("EqualityJoint", "active", "bool: (Read/Write) Whether this equality constraint is enabled."),
    ("EqualityJoint", "spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."),
    ("EqualityJoint", "joint_a", "str: (Read/Write) Primary joint constrained by this polynomial relationship."),
    ("EqualityJoint", "joint_b", "Optional[str]: (Read/Write) Secondary joint constrained against `joint_a`."),
    ("EqualityJoint", "polycoeff",
     "list[float]: (Read/Write) Polynomial coefficients for mapping `joint_a` position to `joint_b`."),
    ("EqualityConnect", "name", "Optional[str]: (Read/Write) Optional unique constraint name."),
    ("EqualityConnect", "active", "bool: (Read/Write) Whether this equality constraint is enabled."),
    ("EqualityConnect", "spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."),
    ("EqualityConnect", "connect_type",
     "ConnectConstraintType: (Read/Write) Constraint mode and referenced objects for connect constraint."),
    ("CoACDConfig", "threshold",
     "float: (Read/Write) Error threshold used by `CoACD` to decide whether a part should keep splitting."),
    ("CoACDConfig", "max_convex_hull",
     "int: (Read/Write) Maximum number of hulls requested from the `CoACD` backend."),
    ("CoACDConfig", "preprocess_mode",
     "CoACDPreprocessMode: (Read/Write) Whether `CoACD` should preprocess/remesh the input mesh before decomposition."),
    ("CoACDConfig", "prep_resolution",
     "int: (Read/Write) Resolution used by the preprocess stage when remeshing is enabled."),
    ("CoACDConfig", "sample_resolution", "int: (Read/Write) Number of samples used when evaluating concavity."),
    ("CoACDConfig", "mcts_nodes", "int: (Read/Write) Number of MCTS nodes explored per split step."),
    ("CoACDConfig", "mcts_iteration", "int: (Read/Write) Number of MCTS iterations used to search cutting planes."),
    ("CoACDConfig", "mcts_max_depth", "int: (Read/Write) Maximum recursion depth for the MCTS search tree."),
    ("CoACDConfig", "pca", "bool: (Read/Write) Whether to apply PCA normalization before decomposition."),
    ("CoACDConfig", "merge", "bool: (Read/Write) Whether to merge output hulls after decomposition."),
    ("CoACDConfig", "decimate", "bool: (Read/Write) Whether to decimate the mesh before decomposition."),
    ("CoACDConfig", "max_ch_vertex",
     "int: (Read/Write) Maximum vertex count allowed for backend-generated convex hulls."),
    ("CoACDConfig", "extrude", "bool: (Read/Write) Whether to extrude thin structures before decomposition."),
    ("CoACDConfig", "extrude_margin", "float: (Read/Write) Margin used by the extrusion pass."),
    ("CoACDConfig", "apx_mode", "CoACDApxMode: (Read/Write) Convex approximation mode used inside `CoACD`."),
    ("CoACDConfig", "seed", "int: (Read/Write) Random seed used by `CoACD`."),
    ("CoACDConfig", "real_metric",
     "bool: (Read/Write) Whether to interpret the threshold in scene units instead of normalized units."),
]


# Attributes whose docstrings say what their field means in the class's own words: the
# Python type each opens with, in field order.
TYPED_ATTRIBUTES = [
    ("SimulateOption", [
        ("timestep", "float"), ("gravity", "Optional[list[float]]"), ("constraint_solver_iterations", "int"),
        ("constraint_solver_tolerance", "float"), ("friction_model", "int"), ("solver_type", "SolverType"),
        ("disable_constraints", "bool"), ("disable_contacts", "bool"), ("disable_actuators", "bool"),
        ("disable_frictionloss", "bool"), ("disable_equality", "bool"), ("disable_limit", "bool"),
        ("disable_damping", "bool"), ("disable_gravity", "bool"), ("safty_damping_clamp", "bool"),
        ("override_contact_force", "Optional[ForceOverride]"), ("override_friction", "Optional[list[float]]"),
        ("override_contact_margin", "Optional[float]"), ("sdf_iterations", "int"), ("sdf_initpoints", "int"),
        ("coacd_strategy", "CoACDConfig"), ("runtime_max_convex_hulls_per_mesh", "int")]),
    ("Inertia", [("pos", "Optional[numpy.ndarray]"), ("orientation", "Optional[numpy.ndarray]"),
                 ("mass", "Optional[float]"), ("diag_inertia", "Optional[numpy.ndarray]")]),
    ("JointTendon", [
        ("name", "Optional[str]"), ("joints", "list[JointTendonNode]"), ("limit", "Optional[Range]"),
        ("limit_force", "ImpedanceSpring"), ("spring", "Optional[StiffnessDamping]"),
        ("spring_length", "SpringLengthType"), ("frictionloss", "float"), ("friction_damping", "ImpedanceDamping")]),
    ("JointTendonNode", [("joint_name", "str"), ("weight", "float")]),
    ("TendonSet", [("joint_tendons", "list[JointTendon]")]),
]


def draft_class(name):
    """The class of `name`; ImpedanceDamping and TendonSet are not listed and are reached
    through a joint and a world."""
    if name == "ImpedanceDamping":
        return type(vsd.Joint().friction_damping)
    if name == "TendonSet":
        return type(vsd.World().tendon_set)
    return getattr(vsd, name)


@pytest.mark.parametrize("name, doc", CLASS_DOCS)
def test_class_docstrings(name, doc):
    assert getattr(vsd, name).__doc__ == doc


def test_every_attribute_has_its_docstring_in_field_order():
    by_class = {}
    for name, attribute, doc in ATTRIBUTE_DOCS:
        assert vars(draft_class(name))[attribute].__doc__ == doc, (name, attribute)
        by_class.setdefault(name, []).append(attribute)
    for name, attributes in by_class.items():
        listed = [key for key, value in vars(draft_class(name)).items() if inspect.isgetsetdescriptor(value)]
        assert listed == attributes, name


@pytest.mark.parametrize("name, attributes", TYPED_ATTRIBUTES, ids=[name for name, _ in TYPED_ATTRIBUTES])
def test_attribute_docstrings_open_with_their_python_type(name, attributes):
    cls = draft_class(name)
    listed = [key for key, value in vars(cls).items() if inspect.isgetsetdescriptor(value)]
    assert listed == [attribute for attribute, _ in attributes]
    for attribute, annotation in attributes:
        head = f"{annotation}: (Read/Write) "
        doc = vars(cls)[attribute].__doc__
        assert doc.startswith(head) and doc[len(head):][0].isupper() and doc.endswith("."), (attribute, doc)


@pytest.mark.parametrize(
    "name, variants",
    [
        ("ConstraintForceModel", '"hard", "force_spring", "acceleration_spring", "impedance"'),
        ("SpringDampCoeff", '"stiffness_damping", "frequency_damping_ratio"'),
        ("ForceOverride", '"hard", "force_spring", "acceleration_spring", "impedance"'),
        ("WeldConstraintType", '"link_anchor", "site_pair"'),
        ("ConnectConstraintType", '"link_anchor", "site_pair"'),
        ("SpringLengthType", '"automatic", "fixed", "range"'),
    ],
)
def test_wrapper_variant_docstrings(name, variants):
    doc = getattr(vsd, name).variant.__doc__
    assert doc == f"str: Active variant name.\n\nPossible values: {variants}"


@pytest.mark.parametrize(
    "method, doc",
    [
        (vsd.SpringDampCoeff.stiffness_damping,
         "stiffness_damping(value)\n\nUse stiffness and damping to describe the spring damper system."),
        (vsd.SpringDampCoeff.frequency_damping_ratio,
         "frequency_damping_ratio(value)\n\nUse frequency and damping ratio to describe the spring damper system."
         "\n\n# Note\n\nIn this case, the spring always works in acceleration mode."),
        (vsd.ConstraintForceModel.hard, "hard(bounciness, erp)"),
        (vsd.ConstraintForceModel.impedance, "impedance(value)"),
    ],
)
def test_variant_constructor_docstrings(method, doc):
    assert method.__doc__ == doc


def test_wrapper_value_docstrings():
    for name in ("WeldConstraintType", "ConnectConstraintType"):
        assert getattr(vsd, name).value.__doc__ == (
            "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.")
    assert vsd.SpringDampCoeff.value.__doc__ == (
        "StiffnessDamping | FrequencyDampingRatio: Associated data of the active variant.")
    assert vsd.ConstraintForceModel.value.__doc__ == (
        "dict | StiffnessDamping | ImpedanceSpring: Associated data of the active variant.\n\n"
        "Returns dict for named-field variants.")
