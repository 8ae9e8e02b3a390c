#pragma once

// The render sub-app's skeleton: a sub-app "RenderApp" with its own world. Each update,
// after the main frame: entities are synced (sync.hpp), then ExtractSchedule runs on
// the render world with the main world reachable through the MainWorld resource, then
// the schedule Render.

#include <optional>
#include <string_view>

#include "app_framework/app/app.hpp"
#include "app_framework/render/render_creation.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

inline constexpr std::string_view RenderApp = "RenderApp";
inline constexpr std::string_view ExtractSchedule = "ExtractSchedule";
inline constexpr std::string_view Render = "Render";
/// Runs once on the render world before its first frame.
inline constexpr std::string_view RenderStartup = "RenderStartup";

/// The sets of the Render schedule, run in this order each frame.
namespace RenderSet {
inline constexpr std::string_view ExtractCommands = "ExtractCommands";
inline constexpr std::string_view PrepareAssets = "PrepareAssets";
inline constexpr std::string_view PrepareMeshes = "PrepareMeshes";
inline constexpr std::string_view ManageViews = "ManageViews";
inline constexpr std::string_view Queue = "Queue";
inline constexpr std::string_view PrepareResources = "PrepareResources";
inline constexpr std::string_view PrepareBindGroups = "PrepareBindGroups";
inline constexpr std::string_view Render = "Render";
inline constexpr std::string_view Cleanup = "Cleanup";
}  // namespace RenderSet

/// The main world, present in the render world only while ExtractSchedule runs.
struct MainWorld {
  ecs::World* world;
};

/// The render sub-app. With creation settings (and a build with TARVEN_RENDER) it also
/// makes the GPU device and everything that draws (gpu_render.hpp); without, the render
/// world is CPU-only, as in tests of extraction.
class RenderPlugin final : public app::Plugin {
public:
  RenderPlugin() = default;
  explicit RenderPlugin(RenderCreation creation) : creation(std::move(creation)) {}
  void build(app::App& app) override;

  std::optional<RenderCreation> creation;
};

/// The render sub-app; faults when RenderPlugin was not added.
app::SubApp& render_app(app::App& app);

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::RenderPlugin, "app_framework::render::RenderPlugin");
