#pragma once

// One change of the model-gizmo settings or of the gizmo line width, sent as a sync
// command of its own. Its kind is the setter's index:
//   0 draw colliders, 1 draw convex colliders, 2 draw joints, 3 draw sites,
//   4 collider colour (RGB), 5 joint colour (RGBA), 6 line width, 7 joint size.

#include <cstdint>

#include "tarven_render/command/sync_command.hpp"
#include "tarvenapp/gizmos/gizmos_setter.hpp"

namespace tarven_render::gizmos {

class GizmosSettingsCommand final : public command::SyncCommand {
public:
  explicit GizmosSettingsCommand(tarvenapp::gizmos::GizmosSetter setter) : setter_(setter) {}

  /// Kinds 0–5 and 7 write `GizmosSettings` (marking it changed), kind 6 the line width
  /// of the default gizmo group in the gizmo configuration store; nothing when that
  /// resource is absent.
  void apply(app_framework::ecs::World& world) && override;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(setter_.index()); }
  const tarvenapp::gizmos::GizmosSetter& setter() const { return setter_; }

private:
  tarvenapp::gizmos::GizmosSetter setter_;
};

}  // namespace tarven_render::gizmos
