#pragma once

#include <expected>
#include <optional>
#include <string>

#include "velkora_scene_descriptor/multibody/joint.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::multibody::body {

/// One multibody: its base link with the link tree below it.
struct Body {
  link::Link link;
  /// A motion-captured (kinematic) body; takes effect only for a fixed body.
  bool mocap = false;
  /// Present: a floating body, whose base-link joints would be ignored.
  std::optional<joint::FreeJoint> free;

  /// "Free body should not have joints in the base link." for a free body with base-link
  /// joints; else "Mocap body should not be free or have joints in the base link." for a
  /// mocap body that is free or has base-link joints.
  std::expected<void, std::string> validate() const;
};

constexpr auto serde_declaration(std::type_identity<Body>) {
  using namespace serde;
  return record_with_default<Body>("Body", field("link", &Body::link), field("mocap", &Body::mocap),
                                   field("free", &Body::free));
}

}  // namespace velkora_scene_descriptor::multibody::body
