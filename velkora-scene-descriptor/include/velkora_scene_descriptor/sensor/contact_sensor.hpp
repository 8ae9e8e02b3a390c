#pragma once

// Contact sensors: watch the contacts between two named objects.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::sensor {

/// Two geometries.
struct GeomPair {
  std::string a;
  std::string b;
  bool operator==(const GeomPair&) const = default;
};
/// Two links.
struct LinkPair {
  std::string a;
  std::string b;
  bool operator==(const LinkPair&) const = default;
};
/// Two links, each standing for its subtree.
struct SubtreePair {
  std::string a;
  std::string b;
  bool operator==(const SubtreePair&) const = default;
};

/// The pair of objects whose contacts are watched, first object first. Default: a
/// `GeomPair` of two empty names.
struct ContactMatch : std::variant<GeomPair, LinkPair, SubtreePair> {
  using variant::variant;
  bool operator==(const ContactMatch&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ContactMatch>) {
  using namespace serde;
  return variant_enum<ContactMatch>("ContactMatch", tuple_variant("GeomPair", &GeomPair::a, &GeomPair::b),
                                    tuple_variant("LinkPair", &LinkPair::a, &LinkPair::b),
                                    tuple_variant("SubtreePair", &SubtreePair::a, &SubtreePair::b));
}

/// How the contacts found are reduced.
enum class ContactSensorReduce : std::uint8_t { None_ = 0, MinDist = 1, MaxForce = 2, NetForce = 3 };

constexpr auto serde_declaration(std::type_identity<ContactSensorReduce>) {
  return serde::unit_enum<ContactSensorReduce>("ContactSensorReduce", "None_", "MinDist", "MaxForce", "NetForce");
}

/// Which quantities are reported, written in this order when several are set (value
/// counts 1, 3, 3, 1, 3, 3, 3).
struct ContactSensorReport {
  bool found = true;
  bool force = false;
  bool torque = false;
  /// Penetration (signed) distance.
  bool dist = false;
  bool pos = false;
  bool normal = false;
  bool tangent = false;

  bool operator==(const ContactSensorReport&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ContactSensorReport>) {
  using namespace serde;
  using R = ContactSensorReport;
  return record<R>("ContactSensorReport", field("found", &R::found), field("force", &R::force),
                   field("torque", &R::torque), field("dist", &R::dist), field("pos", &R::pos),
                   field("normal", &R::normal), field("tangent", &R::tangent));
}

struct ContactSensor {
  std::optional<std::string> name;
  ContactMatch match_;
  /// The most contacts recorded.
  std::size_t max_num = 1;
  ContactSensorReport report;
  ContactSensorReduce reduce = ContactSensorReduce::None_;

  /// The name when present and both names of `match_`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const ContactSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ContactSensor>) {
  using namespace serde;
  using S = ContactSensor;
  return record<S>("ContactSensor", field("name", &S::name), field("match_", &S::match_), field("max_num", &S::max_num),
                   field("report", &S::report), field("reduce", &S::reduce));
}

}  // namespace velkora_scene_descriptor::sensor
