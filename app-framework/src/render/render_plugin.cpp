#include "app_framework/render/render_plugin.hpp"

#include "app_framework/render/sync.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::render {

void RenderPlugin::build(app::App& app) {
  app::SubApp& sub = app.sub_app(RenderApp);
  sub.update_order = {std::string(Render)};
  sub.extract = [](ecs::World& main, ecs::World& render, app::SubApp& self) {
    sync_render_world(main, render);
    render.insert_resource(MainWorld{&main});
    struct TakeBack {
      ecs::World& render;
      ~TakeBack() { render.remove_resource<MainWorld>(); }
    } take_back{render};
    self.run_schedule(ExtractSchedule);
  };
}

app::SubApp& render_app(app::App& app) {
  app::SubApp* sub = app.find_sub_app(RenderApp);
  if (!sub) tarven_utils::fault("The render sub-app does not exist: add RenderPlugin first");
  return *sub;
}

}  // namespace app_framework::render
