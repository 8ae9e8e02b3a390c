/*
 * Supplies the Python documentation text for the types that make up a scene tree, plus keyframes,
 * collision ignores, compile options and scene statistics, as compile-time constants in
 * specialisations of ClassFacts. The texts follow the nesting of the data: a Hierarchy holds
 * bodies, a Body holds its base link, and a Link holds joints, attachments and further links.
 * Names a row does not declare are looked up in its ClassFacts<void> base. Nothing here runs or
 * keeps state, but the rows must be visible before ClassFacts is instantiated for any of these
 * types.
 */
#pragma once

// The rows of the tree, joint, geometry, site and companion classes: class, attribute
// and member docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

// Explicit specialisations do not inherit from the general template, so the base has to be named
// in each row for the defaults to be found.
template <>
struct ClassFacts<descriptor::multibody::hierarchy::Hierarchy> : ClassFacts<void> {
  static constexpr const char* doc = "The scene hierarchy, including all bodies, geoms, lights, cameras and sites.";
  // Apart from bodies, the lists repeat the attachment lists of Link, with the world as parent,
  // which makes their content static. Something that should move belongs in the list of a link
  // instead.
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"bodies",
       "list[Body]: (Read/Write) All multibodies in the world. Each element represents the base link of a "
       "multibody."},
      {"geoms", "list[Geometry]: (Read/Write) Static geometries under the world."},
      {"lights", "list[Light]: (Read/Write) Static lights under the world."},
      {"cameras", "list[Camera]: (Read/Write) Static cameras under the world."},
      {"sites", "list[Site]: (Read/Write) Static sites under the world."},
      {"gaussian_splats", "list[GaussianSplat]: (Read/Write) Static Gaussian cloud instances under the world."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::body::Body> : ClassFacts<void> {
  // The three fields constrain one another. Setting free overrides the base link's own joints, so
  // a base link with one slide joint and a free joint moves freely and the slide has no effect.
  // mocap needs a fixed body, which means no free joint and an empty joint list on the base link.
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"link", "Link: (Read/Write) The base link of the body."},
      {"mocap", "bool: (Read/Write) Whether this is a mocap body. only work when the body is fixed type"},
      {"free",
       "Optional[FreeJoint]: (Read/Write) If assigned, the body will be treated as a free body and the "
       "joints of the base link will\n"
       "be ignored."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::link::Link> : ClassFacts<void> {
  // Two entries describe rules that span several values. In inertial, each authored part replaces
  // only its own counterpart: if the geometries add up to mass 2 and mass 3 is authored alone, the
  // mass is 3 while the center of mass still comes from the geometries. A zero mass is judged only
  // after fixed links are merged. In joints, a free joint cancels all others, while a spherical
  // joint cancels the other rotational ones, so a slide beside it still counts. One text contains
  // a curly apostrophe, so the literals must be compiled as UTF-8 for Python to decode them.
  static constexpr std::array<FieldDoc, 13> field_docs{{
      {"name", "Optional[str]: (Read/Write) name of the link."},
      {"local_rotation", "numpy.ndarray: (Read/Write) The link's rotation in the parent frame."},
      {"local_translation", "numpy.ndarray: (Read/Write) The link's translation in the parent frame."},
      {"inertial",
       "Inertia: (Read/Write) Inertial properties expressed in this link's local frame.\n\n"
       "Missing mass, center-of-mass, or inertia data is filled from the compound of this link's\n"
       "contributing geometries. Each authored component overrides only the corresponding aggregate\n"
       "component. `mass = Some(0)` remains a legal component override until fixed-link merging and\n"
       "post-merge positive-mass validation. Legacy diagonal-inertia and orientation authoring\n"
       "follows [`Inertia`] partial-authoring rules."},
      {"gravcomp",
       "float: (Read/Write) Gravity compensation, a value of 1 creates a force counter to the body’s "
       "gravity."},
      {"disable_self_collision",
       "bool: (Read/Write) Disable self collision for this link and its descendants.\n"
       "If false, it should inherit from parent or enable if root link."},
      {"children", "list[Link]: (Read/Write) Child links in the kinematic tree."},
      {"joints",
       "list[Joint]: (Read/Write) The joints connecting this link to the parent body. If empty, the link is "
       "fixed to the\n"
       "parent.\n\nNote:\n\n- When free joint is found, all other joints will be ignored.\n"
       "- When spherical joint is found, all other rotational joints will be ignored. (i.e.\nrevolute)"},
      {"geoms", "list[Geometry]: (Read/Write) The geometries attached to this link."},
      {"lights", "list[Light]: (Read/Write) The lights attached to this link."},
      {"cameras", "list[Camera]: (Read/Write) The cameras attached to this link."},
      {"sites", "list[Site]: (Read/Write) The sites attached to this link."},
      {"gaussian_splats", "list[GaussianSplat]: (Read/Write) The Gaussian cloud instances attached to this link."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::joint::Joint> : ClassFacts<void> {
  // Several entries only take effect together with another one. margin shifts where pos_limit
  // starts to act: with an upper limit of 1.0 and a margin of 0.1, the limit becomes active from
  // 0.9. friction_damping matters only while friction_loss is above zero, and spring_damper acts
  // around ref_. armature is added to the diagonal inertia, so 0.05 with an armature of 0.01
  // becomes 0.06.
  static constexpr std::array<FieldDoc, 13> field_docs{{
      {"name",
       "Optional[str]: (Read/Write) The name of the joint connecting this link to the parent body. Needed "
       "for actuators."},
      {"type_", "JointType: (Read/Write) Joint kinematic type."},
      {"axis", "numpy.ndarray: (Read/Write) Joint axis in parent/body frame (for revolute/slide joints)."},
      {"ref_",
       "float: (Read/Write) The initial position or angle of the joint, only used for slide and hinge "
       "joints."},
      {"margin", "float: (Read/Write) The distance threshold below which limits become active."},
      {"pos_limit", "Range: (Read/Write) The position limit range of the joint."},
      {"limit_force",
       "ConstraintForceModel: (Read/Write) The constraint force applied to the joint when it goes beyond "
       "the limits."},
      {"actuator_force_limit", "Optional[Range]: (Read/Write) The force limit that actuator can apply to the joint."},
      {"friction_loss", "float: (Read/Write) Joint friction-loss magnitude."},
      {"friction_damping",
       "ImpedanceDamping: (Read/Write) The data for frictionloss soft constraint, from solreffriction and "
       "solimpfriction.\n"
       "Only used when frictionloss > 0.0.\n"
       "When damping are zero, the frictionloss acts as a hard constraint.\n"
       "A non-zero damping enables soft constraint behavior with velocity-dependent forces."},
      {"spring_damper", "Optional[SpringDamper]: (Read/Write) Optional spring-damper behavior around `ref_`."},
      {"armature", "float: (Read/Write) Additional diagonal inertia on joint DoFs."},
      {"pos", "numpy.ndarray: (Read/Write) The joint position of attached body in the body coordinate frame."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::joint::FreeJoint> : ClassFacts<void> {
  // A free joint has no axis, limit or reference entry, unlike Joint. The friction_loss and
  // armature texts are the same as in the Joint row, so a change of wording belongs in both.
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional free-joint name."},
      {"friction_loss", "float: (Read/Write) Joint friction-loss magnitude."},
      {"armature", "float: (Read/Write) Additional diagonal inertia on joint DoFs."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::geom::Geometry> : ClassFacts<void> {
  // Sizes are half extents, so a box measuring 1 by 2 by 4 is written [0.5, 1, 2], and a cylinder
  // of radius 0.05 and height 0.4 is [0.05, 0.2, _]. If such a primitive names a mesh, the fitted
  // size wins and these numbers are ignored. With margin 0.02 and gap 0.005, a contact at a
  // distance between 0.015 and 0.02 stays inactive and one below 0.015 is active. priority decides
  // before any mixing: a geometry with 1 against one with 0 supplies its own properties, and only
  // equal priorities are combined.
  static constexpr std::array<FieldDoc, 15> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional geometry name."},
      {"priority",
       "int: (Read/Write) The priority of the geometry.\n\n"
       "When some interaction happens between two geometries (i.e\n"
       "collision), some physics properties should be determined (i.e. friction cofficient). The\n"
       "properties on higher priority geometry will be used first.\n\n"
       "If the priority is the same, the properties will be combined by some rules（i.e. average)."},
      {"shape", "ShapeType: (Read/Write) Geometry primitive/source type."},
      {"position", "numpy.ndarray: (Read/Write) Local translation relative to link frame."},
      {"orientation", "numpy.ndarray: (Read/Write) Local orientation relative to link frame."},
      {"mesh",
       "Optional[str]: (Read/Write) If the geometry is a mesh or sdf-typed, the name of the mesh must be "
       "specified and can be\n"
       "used to look up actual mesh data from `Assets`."},
      {"mesh_scale", "Optional[numpy.ndarray]: (Read/Write) scale mesh to geom"},
      {"hfield", "Optional[str]: (Read/Write) Referenced height-field asset name when `shape` is `HField`."},
      {"size",
       "list[float]: (Read/Write) The size of the geometry. Note it's half-size.\nFor each shape:\n"
       "* Sphere: [radius, _, _]\n* Capsule: [radius, half_height, _]\n"
       "* Cylinder: [radius, half_height, _]\n* Box: [half_x, half_y, half_z]\n"
       "* Ellipsoid: [semi_axis_x, semi_axis_y, semi_axis_z]\n* Plane: [half_x, half_y, _]\n"
       "* Mesh/HField/InfinitePlane/SDF: ignores\n\n"
       "When a non-mesh shape references a mesh, a geometric primitive of that type\n"
       "is fitted to the mesh. In that case the size is obtained from the mesh, and the geom size\n"
       "parameters will be ignored."},
      {"collision_mask", "CollisionMask: (Read/Write) Collision filtering mask."},
      {"visual", "GeomVisualAttrs: (Read/Write) Visual rendering attributes for this geometry."},
      {"inertial", "Inertia: (Read/Write) Inertial properties expressed in this Geometry's local frame."},
      {"physics_material", "PhysicsMaterial: (Read/Write) Contact/friction material parameters."},
      {"margin", "float: (Read/Write) Margin and gap control the distance threshold of contact constraint."},
      {"gap", "float: (Read/Write) Separation distance below `margin` that still keeps contact inactive."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::geom::CollisionMask> : ClassFacts<void> {
  static constexpr const char* doc =
      "Collision mask for a collider. Used to filter which colliders can collide with each other.";
  // collide_with is a mask, so its bits count and not its magnitude: 5 is binary 101, with bits 0
  // and 2 set.
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"collide_group", "int: (Read/Write) The collide group of the collider."},
      {"collide_with", "int: (Read/Write) The collide with mask of the collider."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::geom::GeomVisualAttrs> : ClassFacts<void> {
  static constexpr const char* doc = "Visual rendering attributes for a geometry (material, color, visibility group).";
  // Since groups 0 to 2 are shown by default and 7 is the highest, a geometry put in groups 3 to 7
  // stays hidden until its group is switched on. color is optional here, in contrast to rgba of
  // Site, which holds a value at all times.
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"material",
       "Optional[str]: (Read/Write) The render material name that used to get actual material data from "
       "`Assets`"},
      {"color", "Optional[list[float]]: (Read/Write) The color of the geometry."},
      {"group",
       "int: (Read/Write) By default, groups 0, 1 and 2 are visible, while all other groups are invisible.\n"
       "The max group is 7. See `MAX_GROUP_SIZE`."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::geom::PhysicsMaterial> : ClassFacts<void> {
  static constexpr const char* doc = "Physical material properties governing contact force model and friction.";
  // friction is a bare list, so position gives the meaning: the first number is slide, the second
  // spin, the third roll. force_mix is relative, as it only weighs this contact model against that
  // of the other material. contact_model has the same type as limit_force of Joint.
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"contact_model", "ConstraintForceModel: (Read/Write) The contact force model"},
      {"force_mix",
       "float: (Read/Write) The contact force mixing factor for the material. When combine two force "
       "models, higher\n"
       "mixing factor will get more weight."},
      {"density", "float: (Read/Write) The density of the material."},
      {"friction", "list[float]: (Read/Write) The friction of the material including slide, spin, roll."},
      {"condim", "int: (Read/Write) The condim of the material."},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::site::Site> : ClassFacts<void> {
  // How many entries of size are read depends on shape: one for a sphere, two for a capsule or
  // cylinder, three for a box. A cube with an edge of 0.2 is therefore [0.1, 0.1, 0.1].
  static constexpr std::array<FieldDoc, 9> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional site name."},
      {"position", "numpy.ndarray: (Read/Write) Local site translation in link frame."},
      {"orientation", "numpy.ndarray: (Read/Write) Local site orientation in link frame."},
      {"shape", "SiteShape: (Read/Write) Site primitive shape type."},
      {"group", "int: (Read/Write) The visual group of the site."},
      {"material", "Optional[str]: (Read/Write) The material of the site."},
      {"rgba", "list[float]: (Read/Write) The color of the site."},
      {"size",
       "list[float]: (Read/Write) The size of the site.\n- Sphere: size[0] is the radius\n"
       "- Capsule: size[0] is the radius, size[1] is the half_height\n"
       "- Cylinder: size[0] is the radius, size[1] is the half_height\n"
       "- Box: size[0], size[1], size[2] are the half_extents of the box"},
      {"from_to", "Optional[list[float]]: (Read/Write) TODO: implement 'from_to' for site"},
  }};
};
template <>
struct ClassFacts<descriptor::keyframe::Keyframe> : ClassFacts<void> {
  // dof_pos and dof_vel need not have equal lengths, because a ball joint stores a quaternion as
  // position. One revolute and one ball joint take 1 + 4 = 5 position values but 1 + 3 = 4
  // velocity values.
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional keyframe name."},
      {"time", "Optional[float]: (Read/Write) simulation time"},
      {"dof_pos", "numpy.ndarray: (Read/Write) DoF position vector snapshot at this keyframe."},
      {"dof_vel", "numpy.ndarray: (Read/Write) DoF velocity vector snapshot at this keyframe."},
      {"ctrl", "numpy.ndarray: (Read/Write) Actuator control vector snapshot at this keyframe."},
  }};
};
template <>
struct ClassFacts<descriptor::collision::CollisionIgnores> : ClassFacts<void> {
  // An array with a single entry still takes both pairs of braces. The entries of link_pairs are
  // link names, not geometry names, and a pair reads as an inner list, as in [["upper", "lower"]].
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"link_pairs",
       "list[list[str]]: (Read/Write) The link name pairs that should be ignored in collision detection."},
  }};
};
template <>
struct ClassFacts<descriptor::others::CompileOptions> : ClassFacts<void> {
  // This choice affects only geometries that have a primitive shape and also name a mesh. It
  // selects the box the primitive is fitted to, and the fitted result replaces the size given on
  // the Geometry.
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"shape_fit",
       "ShapeFit: (Read/Write) Fit primitive shapes to mesh's aabb or inertia box when a primitive shape "
       "references a\n"
       "mesh."},
  }};
};
template <>
struct ClassFacts<descriptor::others::SceneStatistic> : ClassFacts<void> {
  // extent is half a side, so the two values together give the box as center minus extent to
  // center plus extent. A model reaching from -1 to 3 along x has center 1 and extent 2 there.
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"extent", "Optional[list[float]]: (Read/Write) half the side of the bounding box of the initial model."},
      {"center", "Optional[list[float]]: (Read/Write) extent box center"},
  }};
};
template <>
struct ClassFacts<descriptor::multibody::joint::JointType> : ClassFacts<void> {
  static constexpr const char* doc = "The type of joint connecting two links.";
  // The keys are the Python member names, and MemberDoc is used because these are enumeration
  // values rather than attributes. The ball text matters for indexing: its four position numbers
  // against three rotational degrees of freedom shift the position offset of later joints by one
  // more than their velocity offset.
  static constexpr std::array<binding_kit::MemberDoc, 3> member_docs{{
      {"Revolute", "Revolute (hinge) joint with 1 DoF rotation around axis."},
      {"Slide", "Slide (prismatic) joint with 1 DoF translation along axis."},
      {"Ball", "Ball joint with 3 DoF rotation (quaternion representation uses 4 DoF in position)."},
  }};
};

}  // namespace tarvensim_python::vsd
