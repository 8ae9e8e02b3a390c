#include "app_framework/render/render_plugin.hpp"

#include <utility>

#include "app_framework/app/frame_count.hpp"
#include "app_framework/render/sync.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::render {

#ifdef TARVEN_RENDER_GPU
void build_gpu_rendering(app::App& app, const RenderCreation& creation);
#endif

void RenderPlugin::build(app::App& app) {
  app::SubApp& sub = app.sub_app(RenderApp);
  sub.update_order = {std::string(Render)};
  const std::string_view sets[] = {RenderSet::ExtractCommands, RenderSet::PrepareAssets, RenderSet::PrepareMeshes,
                                   RenderSet::ManageViews,     RenderSet::Queue,         RenderSet::PrepareResources,
                                   RenderSet::PrepareBindGroups, RenderSet::Render,      RenderSet::Cleanup};
  // Each set after the one before it; the order passes through sets with no systems.
  for (std::size_t i = 1; i < std::size(sets); ++i)
    sub.schedule(Render).configure_set(app::set(std::string(sets[i])).after(std::string(sets[i - 1])));
  sub.extract = [started = false](ecs::World& main, ecs::World& render, app::SubApp& self) mutable {
    if (!std::exchange(started, true)) self.run_schedule(RenderStartup);
    sync_render_world(main, render);
    render.insert_resource(MainWorld{&main});
    struct TakeBack {
      ecs::World& render;
      ~TakeBack() { render.remove_resource<MainWorld>(); }
    } take_back{render};
    self.run_schedule(ExtractSchedule);
  };
  // The frame being drawn is the main world's frame count as it stands at extraction.
  sub.schedule(ExtractSchedule).add_systems(app::system("extract_frame_count", [](ecs::World& render) {
    if (const auto* count = render.resource<MainWorld>().world->get_resource<app::FrameCount>())
      render.insert_resource(*count);
    else
      render.remove_resource<app::FrameCount>();
  }));
  if (creation) {
#ifdef TARVEN_RENDER_GPU
    build_gpu_rendering(app, *creation);
#else
    tarven_utils::fault("This build has no GPU renderer: configure it with TARVEN_RENDER=ON");
#endif
  }
}

app::SubApp& render_app(app::App& app) {
  app::SubApp* sub = app.find_sub_app(RenderApp);
  if (!sub) tarven_utils::fault("The render sub-app does not exist: add RenderPlugin first");
  return *sub;
}

}  // namespace app_framework::render
