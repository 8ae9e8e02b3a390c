#pragma once

#include <array>
#include <optional>
#include <string>

#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::constraint {

/// Couples two joints: q_b = c0 + c1·q_a + c2·q_a² + c3·q_a³ + c4·q_a⁴ (`polycoeff`).
struct EqualityJoint {
  std::optional<std::string> name;
  bool active = true;
  force::ImpedanceSpring spring;
  std::string joint_a;
  std::optional<std::string> joint_b;
  std::array<float, 5> polycoeff{};

  /// The name when present, `joint_a`, and a present `joint_b`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<EqualityJoint>) {
  using namespace serde;
  using J = EqualityJoint;
  return record<J>("EqualityJoint", field("name", &J::name), field("active", &J::active), field("spring", &J::spring),
                   field("joint_a", &J::joint_a), field("joint_b", &J::joint_b), field("polycoeff", &J::polycoeff));
}

}  // namespace velkora_scene_descriptor::constraint
