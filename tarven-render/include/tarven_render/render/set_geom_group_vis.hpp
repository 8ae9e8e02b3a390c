#pragma once

#include <cstdint>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::render {

/// The render layers of cameras cover the geometry groups 0 to 7.
inline constexpr std::size_t kGeomGroups = 8;

/// Shows the geometry groups of `mask` and hides the others.
class SetGeomGroupVis final : public command::SyncCommand {
public:
  explicit SetGeomGroupVis(std::uint32_t mask) : mask(mask) {}
  /// Writes the mask into the shell's VisualConfig ("VisualConfig not found" without
  /// it) and gives every camera the render layers of the groups 0 to 7 the mask sets.
  void apply(app_framework::ecs::World& world) && override;

  std::uint32_t mask;
};

}  // namespace tarven_render::render
