#pragma once

// Frame sensors: sample the frame of a link, geometry or site and express one frame
// quantity in a chosen reference frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::sensor {

/// The inertial frame of the named link (MJCF object type "body").
struct LinkInertiaObject {
  std::string value;
  bool operator==(const LinkInertiaObject&) const = default;
};
/// The named link's own frame (MJCF object type "xbody").
struct LinkObject {
  std::string value;
  bool operator==(const LinkObject&) const = default;
};
struct GeomObject {
  std::string value;
  bool operator==(const GeomObject&) const = default;
};
struct SiteObject {
  std::string value;
  bool operator==(const SiteObject&) const = default;
};

/// The object whose frame is sampled, by name. Default: `LinkInertia("")`.
struct ObjectType : std::variant<LinkInertiaObject, LinkObject, GeomObject, SiteObject> {
  using variant::variant;

  /// The name of the object, whatever its kind.
  std::string& object_name();
  const std::string& object_name() const;
  bool operator==(const ObjectType&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ObjectType>) {
  using namespace serde;
  return variant_enum<ObjectType>("ObjectType", newtype_variant("LinkInertia", &LinkInertiaObject::value),
                                  newtype_variant("Link", &LinkObject::value),
                                  newtype_variant("Geom", &GeomObject::value),
                                  newtype_variant("Site", &SiteObject::value));
}

/// The sampled object's own frame.
struct LocalFrame {
  bool operator==(const LocalFrame&) const = default;
};
struct WorldFrame {
  bool operator==(const WorldFrame&) const = default;
};
/// The frame of another object.
struct ObjectFrame {
  ObjectType value;
  bool operator==(const ObjectFrame&) const = default;
};

/// The frame in which a frame sensor's output is expressed. Default: `Local`.
struct FrameSensorRef : std::variant<LocalFrame, WorldFrame, ObjectFrame> {
  using variant::variant;
  bool operator==(const FrameSensorRef&) const = default;
};

constexpr auto serde_declaration(std::type_identity<FrameSensorRef>) {
  using namespace serde;
  return variant_enum<FrameSensorRef>("FrameSensorRef", unit_variant<LocalFrame>("Local"),
                                      unit_variant<WorldFrame>("World"),
                                      newtype_variant("Object", &ObjectFrame::value));
}

/// The measured frame quantity (3 values each, 4 for `FrameQuat`).
enum class FrameSensorType : std::uint8_t {
  FramePos = 0,
  FrameQuat = 1,
  FrameLinVel = 2,
  FrameAngVel = 3,
  FrameLinAcc = 4,
  XAxis = 5,
  YAxis = 6,
  ZAxis = 7,
};

constexpr auto serde_declaration(std::type_identity<FrameSensorType>) {
  return serde::unit_enum<FrameSensorType>("FrameSensorType", "FramePos", "FrameQuat", "FrameLinVel", "FrameAngVel",
                                           "FrameLinAcc", "XAxis", "YAxis", "ZAxis");
}

struct FrameSensor {
  std::optional<std::string> name;
  ObjectType object_type;
  FrameSensorRef ref_frame;
  FrameSensorType sensor_type = FrameSensorType::FramePos;

  /// The name when present, the sampled object's name and, for an `Object` reference,
  /// the reference object's name.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const FrameSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<FrameSensor>) {
  using namespace serde;
  using S = FrameSensor;
  return record<S>("FrameSensor", field("name", &S::name), field("object_type", &S::object_type),
                   field("ref_frame", &S::ref_frame), field("sensor_type", &S::sensor_type));
}

}  // namespace velkora_scene_descriptor::sensor
