#pragma once

// The gizmo plug-in: the GizmoConfigStore with the default group (DefaultGizmoConfigGroup)
// and its buffer, Gizmos<DefaultGizmoConfigGroup>. Each group's buffer is emptied in First
// and, when the render sub-app existed as the group was registered, extracted after the
// frame: a group's lines reach the render world as ExtractedGizmos (nothing for a
// disabled group). With a device, and the PBR renderer's 3-D passes, every 3-D view draws
// them in its transparent phase (after the blended meshes): wide lines as screen-space
// quads, depth-tested against the view's depth, not writing it.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gizmos {

class GizmoPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

/// One group's lines of the frame in the render world.
struct ExtractedGizmoGroup {
  GizmoConfig config;
  std::vector<GizmoSegment> segments;
};
/// Every registered group's lines of the frame, by group name (a render-world resource).
struct ExtractedGizmos {
  std::map<std::string, ExtractedGizmoGroup, std::less<>> groups;
};

/// Counters of the gizmo renderer (a render-world resource), for tests and diagnostics.
struct GizmoRenderStats {
  /// Group draws queued into the views' transparent phases in the last frame.
  std::size_t queued_groups = 0;
  /// Of those, the ones not drawn because the line pipeline was not ready.
  std::size_t skipped_groups = 0;
};

namespace detail {
using BufferOf = GizmoBuffer& (*)(ecs::World&);
void add_gizmo_group(app::App& app, std::string_view name, GizmoConfig config, BufferOf buffer_of);
}  // namespace detail

/// Registers group G with `config` (unless it is registered already): its entry in the
/// configuration store and its buffer Gizmos<G>.
template <class G>
void init_gizmo_group(app::App& app, GizmoConfig config = {}) {
  if (app.world().contains_resource<Gizmos<G>>()) return;
  app.world().insert_resource(Gizmos<G>{});
  detail::add_gizmo_group(app, tarven_utils::type_name<G>(), config,
                          [](ecs::World& world) -> GizmoBuffer& { return world.resource<Gizmos<G>>(); });
}

}  // namespace app_framework::gizmos

TARVEN_TYPE_NAME(app_framework::gizmos::GizmoPlugin, "app_framework::gizmos::GizmoPlugin");
TARVEN_TYPE_NAME(app_framework::gizmos::ExtractedGizmos, "app_framework::gizmos::ExtractedGizmos");
TARVEN_TYPE_NAME(app_framework::gizmos::GizmoRenderStats, "app_framework::gizmos::GizmoRenderStats");
