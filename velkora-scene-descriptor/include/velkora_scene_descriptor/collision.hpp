#pragma once

#include <array>
#include <string>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::collision {

/// Pairs of links, by name, that are never tested against each other for collision.
struct CollisionIgnores {
  std::vector<std::array<std::string, 2>> link_pairs;
};

constexpr auto serde_declaration(std::type_identity<CollisionIgnores>) {
  return serde::record<CollisionIgnores>("CollisionIgnores",
                                         serde::field("link_pairs", &CollisionIgnores::link_pairs));
}

}  // namespace velkora_scene_descriptor::collision
