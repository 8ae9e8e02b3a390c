/*
 * Describes a connect constraint as data: common settings plus one of two ways to say what is
 * joined. The choice is a variant, so a constraint holds either a link anchor or a site pair,
 * never both. Links and sites are referred to by name, which is why renaming has to reach into the
 * active alternative.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <Eigen/Core>

#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::constraint {

/// Pins `anchor` (in the frame of `link_a`) to `link_b`, or to the world when `link_b` is
/// absent.
struct ConnectLinkAnchor {
  std::string link_a;
  std::optional<std::string> link_b;
  // Eigen leaves a default-constructed fixed-size vector uninitialised, hence the explicit zero.
  Eigen::Vector3f anchor = Eigen::Vector3f::Zero();
};

/// Joins two sites.
struct ConnectSitePair {
  std::string site_a;
  std::string site_b;
};

// Inherits the variant's constructors, so either alternative converts to it directly; default
// construction gives a `ConnectLinkAnchor` with an empty `link_a`.
struct ConnectConstraintType : std::variant<ConnectLinkAnchor, ConnectSitePair> {
  using variant::variant;
};

constexpr auto serde_declaration(std::type_identity<ConnectConstraintType>) {
  using namespace serde;
  // Listed in the order of the variant's alternatives; the serialised tags are these strings, not
  // the C++ type names.
  return variant_enum<ConnectConstraintType>(
      "ConnectConstraintType",
      struct_variant<ConnectLinkAnchor>("LinkAnchor", field("link_a", &ConnectLinkAnchor::link_a),
                                        field("link_b", &ConnectLinkAnchor::link_b),
                                        field("anchor", &ConnectLinkAnchor::anchor)),
      struct_variant<ConnectSitePair>("SitePair", field("site_a", &ConnectSitePair::site_a),
                                      field("site_b", &ConnectSitePair::site_b)));
}

struct EqualityConnect {
  std::optional<std::string> name;
  bool active = true;
  force::ImpedanceSpring spring;
  ConnectConstraintType connect_type;

  /// The name when present, then `link_a` and a present `link_b`, or `site_a` and `site_b`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<EqualityConnect>) {
  using namespace serde;
  return record<EqualityConnect>("EqualityConnect", field("name", &EqualityConnect::name),
                                 field("active", &EqualityConnect::active), field("spring", &EqualityConnect::spring),
                                 field("connect_type", &EqualityConnect::connect_type));
}

}  // namespace velkora_scene_descriptor::constraint
