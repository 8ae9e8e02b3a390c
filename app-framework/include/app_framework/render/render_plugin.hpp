#pragma once

// The render sub-app's skeleton: a sub-app "RenderApp" with its own world. Each update,
// after the main frame: entities are synced (sync.hpp), then ExtractSchedule runs on
// the render world with the main world reachable through the MainWorld resource, then
// the schedule Render.

#include <string_view>

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

inline constexpr std::string_view RenderApp = "RenderApp";
inline constexpr std::string_view ExtractSchedule = "ExtractSchedule";
inline constexpr std::string_view Render = "Render";

/// The main world, present in the render world only while ExtractSchedule runs.
struct MainWorld {
  ecs::World* world;
};

class RenderPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

/// The render sub-app; faults when RenderPlugin was not added.
app::SubApp& render_app(app::App& app);

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::RenderPlugin, "app_framework::render::RenderPlugin");
