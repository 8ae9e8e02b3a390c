#pragma once

// Placing one world inside another.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor::instance {

/// One placed copy of a world: the world and the options that prepare it for merging.
class VsdInstance {
public:
  /// An owned default world, every option absent.
  VsdInstance() = default;
  /// Owns `world`; every option absent.
  explicit VsdInstance(World world) : world_(std::move(world)) {}
  /// Borrows `world`; it is copied before anything changes it.
  static VsdInstance borrowed(const World& world);

  /// When present, the world is replaced by the sub-world under the link of this name.
  std::optional<std::string> link_name;
  /// Put before every name of the world.
  std::optional<std::string> prefix;
  /// Put after every name of the world.
  std::optional<std::string> suffix;
  /// Applied to every top-level element of the world's hierarchy.
  std::optional<multibody::hierarchy::Placement> transform;

  const World& world() const;
  bool owns_world() const { return std::holds_alternative<World>(world_); }

  /// Consumes the options in order: the sub-world under `link_name` (its error ends the
  /// call, the world unchanged), an own copy of a borrowed world, the prefix, the suffix
  /// (both with asset names renamed too), then the placement. Afterwards the instance owns
  /// its world and a second call changes nothing.
  std::expected<void, std::string> apply_options();

  /// Moves the world out of an instance that owns it (a borrowed world is copied).
  World into_world() &&;

private:
  std::variant<World, std::reference_wrapper<const World>> world_;
};

/// Attaches `other` to `world`: under the link named `link_name` (its bodies' base links
/// become that link's children and its world-level items that link's items), or at the top
/// level; then merges the rest with `World::merge`, whose result is returned. Before that,
/// when `other` has a source path, its relative asset file paths are rewritten to stay
/// valid from `world`'s directory. Fails, `world` unchanged, with "Path has no parent: {}",
/// a path error's text, "Link '{}' not found in the world {}", "Body '{}' is free and
/// cannot be attached to a link" or "Body '{}' is mocap and cannot be attached to a link"
/// (the base link's name; "Unnamed body #{}" with the body's position in `other` when
/// the base link has none).
std::expected<void, std::string> attach_vsd(World& world, std::optional<std::string_view> link_name, World other);

}  // namespace velkora_scene_descriptor::instance
