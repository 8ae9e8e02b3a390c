#include "app_framework/app/conditions.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "gpu_ext/extension.hpp"

namespace gpu_ext {

using namespace app_framework;

namespace {

/// True the first time the resource T exists, then never again.
template <class T>
app::Condition first_time_present() {
  return app::condition("first_time_present", [](std::optional<app::Res<T>> present, app::Local<bool> done) {
    if (!present || *done) return false;
    *done = true;
    return true;
  });
}

}  // namespace

void BufferExportPlugin::build(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub) return;
  app.add_plugins(render::ExtractResourcePlugin<ExportDescriptor>{});
  app.add_plugins(render::ExtractResourcePlugin<ClearParam>{});
  // Creation and release each happen at most once in the application's life.
  sub->schedule(render::Render)
      .add_systems(app::system("gpu_ext::build_export_gpu_resources", &build_export_gpu_resources)
                       .in_set(std::string(render::RenderSet::PrepareAssets))
                       .run_if(first_time_present<ExportDescriptor>()));
  sub->schedule(render::Render)
      .add_systems(app::system("gpu_ext::free_export_gpu_resources", &free_export_gpu_resources)
                       .in_set(std::string(render::RenderSet::PrepareAssets))
                       .run_if(first_time_present<ClearParam>()));
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("gpu_ext::export_data", &export_data)
                       .run_if(app::resource_changed<ExportData>()));
}

}  // namespace gpu_ext
