#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

#include <Eigen/Core>

#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::constraint {

/// Welds `link_a` to `link_b` (the world when absent) at `anchor`.
struct WeldLinkAnchor {
  std::string link_a;
  std::optional<std::string> link_b;
  Eigen::Vector3f anchor = Eigen::Vector3f::Zero();
  /// Position x, y, z, then the orientation scalar first: w, x, y, z. Absent: the links'
  /// relative pose when the model is built.
  std::optional<std::array<float, 7>> relative_pose;
  float torque_scale = 1.0f;
};

/// Welds two sites.
struct WeldSitePair {
  std::string site_a;
  std::string site_b;
  float torque_scale = 1.0f;
};

struct WeldConstraintType : std::variant<WeldLinkAnchor, WeldSitePair> {
  using variant::variant;
};

constexpr auto serde_declaration(std::type_identity<WeldConstraintType>) {
  using namespace serde;
  return variant_enum<WeldConstraintType>(
      "WeldConstraintType",
      struct_variant<WeldLinkAnchor>("LinkAnchor", field("link_a", &WeldLinkAnchor::link_a),
                                     field("link_b", &WeldLinkAnchor::link_b),
                                     field("anchor", &WeldLinkAnchor::anchor),
                                     field("relative_pose", &WeldLinkAnchor::relative_pose),
                                     field("torque_scale", &WeldLinkAnchor::torque_scale)),
      struct_variant<WeldSitePair>("SitePair", field("site_a", &WeldSitePair::site_a),
                                   field("site_b", &WeldSitePair::site_b),
                                   field("torque_scale", &WeldSitePair::torque_scale)));
}

struct EqualityWeld {
  std::optional<std::string> name;
  bool active = true;
  force::ImpedanceSpring spring;
  WeldConstraintType weld_type;

  /// The name when present, then `link_a` and a present `link_b`, or `site_a` and `site_b`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<EqualityWeld>) {
  using namespace serde;
  return record<EqualityWeld>("EqualityWeld", field("name", &EqualityWeld::name), field("active", &EqualityWeld::active),
                              field("spring", &EqualityWeld::spring), field("weld_type", &EqualityWeld::weld_type));
}

}  // namespace velkora_scene_descriptor::constraint
