/*
 * Sets up the 3D core pipeline: the order of its render stages, extraction of the settings the
 * render world needs, and a one-time error for cameras asking for unsupported multisampling.
 * Render-side work depends on the RenderApp sub-app; without it, the main-world resource and the
 * MSAA report remain.
 */
#include "app_framework/render/core_3d_plugin.hpp"

#include <set>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::render {

#ifdef TARVEN_RENDER_GPU
// Declared outside the unnamed namespace so it has external linkage and can be defined in another
// source file.
void build_gpu_core_3d(app::App& app);
#endif

namespace {

/// Cameras already told that their sample count is not supported.
struct MsaaReported {
  std::set<ecs::Entity> cameras;
};

void report_unsupported_msaa(ecs::World& main) {
  auto& reported = main.init_resource<MsaaReported>();
  for (auto [entity, msaa] : ecs::query<std::tuple<ecs::Entity, Msaa>>(main).items()) {
    // Off is tested first, so such cameras are not recorded and can still be reported if they
    // switch later. insert returns false for a camera already in the set, which keeps the error
    // from repeating every frame, even if its sample count changes.
    if (msaa == Msaa::Off || !reported.cameras.insert(entity).second) continue;
    TARVEN_LOG_ERROR("app_framework::render",
                     "Camera {} asks for {} MSAA samples, but only one sample is supported: it renders with one",
                     entity.index, static_cast<int>(msaa));
  }
}

}  // namespace

void CorePipelinePlugin::build(app::App& app) {
  app.init_resource<DefaultOpaqueRendererMethod>();
  app::SubApp* render = app.find_sub_app(RenderApp);
  // The default renderer method is already in place by now, so main-world code can read it even
  // when nothing renders.
  if (!render) return;
  app.add_plugins(ExtractResourcePlugin<DefaultOpaqueRendererMethod>{});
  app::Schedule& core = render->schedule(Core3d);
  const std::string_view sets[] = {Core3dSet::Prepass,          Core3dSet::DeferredPrepass, Core3dSet::MainOpaquePass,
                                   Core3dSet::DeferredLighting, Core3dSet::MainTransparentPass,
                                   Core3dSet::EarlyPostProcess, Core3dSet::PostProcess,     Core3dSet::Tonemapping,
                                   Core3dSet::Upscale};
  // Links each set to the one before it, so the nine entries give eight constraints and the array
  // order is the frame order. A new stage belongs at its place in the array.
  for (std::size_t i = 1; i < std::size(sets); ++i)
    core.configure_set(app::set(std::string(sets[i])).after(std::string(sets[i - 1])));
#ifdef TARVEN_RENDER_GPU
  build_gpu_core_3d(app);
#endif
}

void AntiAliasingPlugin::build(app::App& app) {
  app.add_systems(app::PostUpdate, app::system("report_unsupported_msaa", &report_unsupported_msaa));
  // Msaa is extracted just when there is a render world to receive it, and the plugin is added at
  // most once.
  if (app.find_sub_app(RenderApp)) app::add_plugin_if_not(app, ExtractComponentPlugin<Msaa>{});
}

}  // namespace app_framework::render
