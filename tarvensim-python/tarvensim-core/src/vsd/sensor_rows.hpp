/*
 * Attaches Python documentation text to the sensor descriptor types as compile-time constants,
 * through one explicit specialisation of ClassFacts per type. A row declares just the texts it
 * has, and a lookup of any other name continues in its base. Types with plain attributes carry a
 * table of name and text pairs, while tagged unions list their variants in the class text and
 * describe the payload in value_doc. The rows do not depend on each other's order, but they must
 * be visible before anything instantiates ClassFacts for one of these types, because C++ forbids
 * specialising a template after such a use.
 */
#pragma once

// The rows of the sensor classes: class, attribute, member, constructor and `value`
// docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

// A specialisation inherits nothing from the general template by itself, so defaults reach this
// row only through the ClassFacts<void> base.
template <>
struct ClassFacts<descriptor::sensor::SensorSet> : ClassFacts<void> {
  static constexpr const char* doc = "Collection of all sensor types in a scene.";
  // The outer braces open the std::array and the inner ones the built-in array inside it. The size
  // has to follow the entries: a seventh entry with size 6 fails to compile, whereas removing one
  // and leaving the size at 6 can still compile and leaves a last element initialised from empty
  // braces.
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"subtree", "list[SubtreeSensor]: (Read/Write) Subtree sensors."},
      {"frame", "list[FrameSensor]: (Read/Write) Frame sensors."},
      {"joint", "list[JointSensor]: (Read/Write) Joint sensors."},
      {"touch", "list[TouchSensor]: (Read/Write) Touch sensors."},
      {"contact", "list[ContactSensor]: (Read/Write) Contact sensors."},
      {"lidar", "list[LidarSensor]: (Read/Write) TarvenSim extension lidar sensors."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::FrameSensor> : ClassFacts<void> {
  // The row declares no doc, so that lookup goes to the base. The object and the reference are
  // separate choices: object_type picks what is sampled, ref_frame picks the frame the numbers are
  // expressed in.
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional sensor name."},
      {"object_type", "ObjectType: (Read/Write) Target object whose frame is sampled."},
      {"ref_frame", "FrameSensorRef: (Read/Write) Reference frame used to express output."},
      {"sensor_type", "FrameSensorType: (Read/Write) Frame quantity to measure."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::JointSensor> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional sensor name."},
      {"joint", "str: (Read/Write) Target joint name."},
      {"type_", "JointSensorType: (Read/Write) Joint quantity to measure."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::SubtreeSensor> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional sensor name."},
      {"link", "str: (Read/Write) Root link name of the monitored subtree."},
      {"type_", "SubtreeSensorType: (Read/Write) Subtree quantity to measure."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::TouchSensor> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional sensor name."},
      {"site", "str: (Read/Write) Target site name used for touch sensing."},
  }};
};
// The base here is ComparedRow rather than ClassFacts<void>, so replacing it with the usual base
// would drop whatever ComparedRow adds for this type.
template <>
struct ClassFacts<descriptor::sensor::ObjectType> : ComparedRow {
  // Each of the four variants holds one string, which is why value_doc can name str alone. A
  // variant with another payload needs both texts changed.
  static constexpr const char* doc = "\nVariants:\n   link_inertia(str)\n   link(str)\n   geom(str)\n   site(str)";
  static constexpr const char* value_doc = "str: Associated data of the active variant.";
};
template <>
struct ClassFacts<descriptor::sensor::FrameSensorRef> : ClassFacts<void> {
  static constexpr const char* doc = "\nVariants:\n   local\n   world\n   object(ObjectType)";
  // The union with None is needed because local and world carry no data; only object yields an
  // ObjectType.
  static constexpr const char* value_doc =
      "None | ObjectType: Associated data of the active variant.\n\nReturns None for unit variants.";
};
template <>
struct ClassFacts<descriptor::sensor::ContactSensor> : ClassFacts<void> {
  static constexpr const char* doc = "Sensor to report contact information between objects.";
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional contact sensor name."},
      {"match_", "ContactMatch: (Read/Write) Define the contact pair to monitor."},
      {"max_num", "int: (Read/Write) Maximum number of contacts to record."},
      {"report", "ContactSensorReport: (Read/Write) Type of contact data to report."},
      {"reduce", "ContactSensorReduce: (Read/Write) How to reduce the contacts"},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::ContactSensorReport> : ClassFacts<void> {
  // The order is fixed by the field and not by the order of request. With just force and normal
  // on, force takes numbers 0 to 2 and normal 3 to 5; with all seven on, a contact takes
  // 1+3+3+1+3+3+3 = 17 numbers.
  static constexpr const char* doc =
      "Type of contact data to report. If multiple fields are requested, they are reported in the\n"
      "order:`found(1)/force(3)/torque(3)/dist(1)/pos(3)/normal(3)/tangent(3)`.";
  static constexpr std::array<FieldDoc, 7> field_docs{{
      {"found", "bool: (Read/Write) Report whether any contact is found."},
      {"force", "bool: (Read/Write) Report resultant contact force."},
      {"torque", "bool: (Read/Write) Report resultant contact torque."},
      {"dist", "bool: (Read/Write) Report penetration distance (or signed distance)."},
      {"pos", "bool: (Read/Write) Report contact position."},
      {"normal", "bool: (Read/Write) Report contact normal direction."},
      {"tangent", "bool: (Read/Write) Report tangent direction."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::LidarSensor> : ClassFacts<void> {
  // The reportrate and hz texts describe one calculation and must stay in step. For example,
  // reportrate 18000 with hz 10 gives hscan = round(18000 / 10) = 1800 columns per turn, and the
  // period 1/10 = 0.1 s passes the build check for a dt of 0.002 s.
  static constexpr std::array<FieldDoc, 7> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional sensor name."},
      {"site", "str: (Read/Write) Site that defines the lidar frame."},
      {"cutoff", "float: (Read/Write) Maximum ray distance per beam."},
      {"pattern",
       "LidarPattern: (Read/Write) Geometric scan pattern. Flattened into a stable beam table at build time."},
      {"exclude", "LidarExclude: (Read/Write) Self-filter policy. Defaults to `parentbody`."},
      {"reportrate",
       "Optional[float]: (Read/Write) Number of horizontal columns reported per second. For `Grid` and\n"
       "`Rings`, this is mutually exclusive with the pattern's `hscan` and\n"
       "requires `hz`; the builder derives `hscan = round(reportrate / hz)`.\n"
       "`Explicit` patterns do not support report rate based resolution."},
      {"hz",
       "Optional[float]: (Read/Write) Rotation rate in Hz. `None` (default) = static snapshot: one full frame\n"
       "per physics step with no distortion. `Some(n)` = in-frame spreading at\n"
       "`n` Hz; beams are spread across `1/n` seconds using each step's site\n"
       "pose, and a frame is published at the end of each period as an\n"
       "accumulated world-frame point cloud. High-level lidar sensors always publish point\n"
       "output; `1/n >= dt` is checked at build time."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::LidarReturns> : ClassFacts<void> {
  static constexpr const char* doc =
      "Per-beam output fields of a low-level raycast sensor. The requested fields are written in the\n"
      "fixed order `distance`, `point`, `normal`.";
  // Only distance marks a miss unambiguously: -1 cannot be a real distance, while a point of zeros
  // could also be a hit at the origin.
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"distance", "bool: (Read/Write) Report hit distance. No-hit writes -1."},
      {"point",
       "bool: (Read/Write) Report hit point coordinates (world frame under in-frame spreading). No-hit writes "
       "zeros."},
      {"normal", "bool: (Read/Write) Report hit surface normal. No-hit writes zeros."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::LidarExclude> : ClassFacts<void> {
  static constexpr const char* doc =
      "Self-filter policy of a lidar: keeps the sensor from seeing its own mount without reusing the\n"
      "contact filter settings of the colliders. `ParentBody` is the default.";
  // These entries describe enumeration members, hence MemberDoc instead of FieldDoc. The key None_
  // has an underscore because None is a reserved word in Python and cannot be used as an attribute
  // name.
  static constexpr std::array<binding_kit::MemberDoc, 3> member_docs{{
      {"None_", "Do not filter self."},
      {"ParentBody", "Exclude colliders on the sensor site's own link."},
      {"ParentSubtree",
       "Exclude colliders on the sensor site's link subtree. Strengthens\n"
       "[`ParentBody`](Self::ParentBody) for cases where multi-link mounts\nwould otherwise self-hit."},
  }};
};
template <>
struct ClassFacts<descriptor::sensor::ContactMatch> : ClassFacts<void> {
  static constexpr const char* doc =
      "\nVariants:\n   geom_pair(str, str)\n   link_pair(str, str)\n   subtree_pair(str, str)";
  // One type covers the three variants, since each holds exactly two names; the variant alone
  // tells whether they name geoms, links or subtrees.
  static constexpr const char* value_doc = "tuple[str, str]: Associated data of the active variant.";
};
template <>
struct ClassFacts<descriptor::sensor::LidarPattern> : ComparedRow {
  // hscan is optional in grid and rings because it can be derived from the sensor's reportrate and
  // hz instead. With hscan 1800, a grid with vscan 16 expands to 1800 * 16 = 28800 beams, and so
  // does a rings pattern with 16 elevations.
  static constexpr const char* doc =
      "Geometric scan pattern of a lidar. Each variant is expanded into a fixed table of beams when the\n"
      "model is built; `grid` and `rings` are shorthand for `explicit`. Angles are in degrees and are\n"
      "converted to radians by the builder.\n\nVariants:\n"
      "   grid(hscan: Optional[int], vscan: int, hrange: list[float], vrange: list[float])\n"
      "   rings(elevations: numpy.ndarray, hscan: Optional[int], hrange: list[float])\n"
      "   explicit(beams: list[list[float]])";
  // The keys repeat the variant names listed in doc, so renaming a variant means changing both
  // places.
  static constexpr std::array<FieldDoc, 3> method_docs{{
      {"grid", "Equally-spaced rectangular grid of beams."},
      {"rings", "Per-ring elevation table with uniform azimuth sweep."},
      {"explicit", "Arbitrary `(azimuth, elevation)` beam list in degrees."},
  }};
  static constexpr const char* value_doc =
      "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.";
};

}  // namespace tarvensim_python::vsd
