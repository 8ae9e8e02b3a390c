// The override pass of the current view (Core3d, after the transparent pass): its phase
// into `color_image` (none in Depth mode) and the override depth texture, then for a
// depth mode the conversion into `depth_image`.
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "override_systems.hpp"

namespace basic_render {

using namespace app_framework;

void override_pass(ecs::World& render) {
  const ecs::Entity view = render.resource<render::CurrentView>().entity;
  const auto* mode = render.get<CameraRenderMode>(view);
  const auto* pass = render.get<OverridePass>(view);
  const auto* phase = render.get<OverridePhase>(view);
  const auto* depth = render.get<OverrideDepthTexture>(view);
  if (!mode || !drawn_by_override(*mode, render.has<ExtractedBatchCamera>(view)) || !pass || !phase || !depth) return;
  std::vector<render::ColorAttachment> colors;
  if (*mode != CameraRenderMode::Depth) {
    const render::GpuImage* image =
        pass->color_image ? render.resource<render::RenderAssets<render::GpuImage>>().get(pass->color_image->id()) : nullptr;
    if (!image) return;
    colors.push_back({image->view, render::ClearRgba{}, true});
  }
  OverridePassCounts& counts = render.resource<OverridePassCounts>();
  const std::uint64_t waiting_before = counts.waiting;
  {
    render::RenderPass recorded = render::command_encoder(render).begin_render_pass(
        {"Override Pass", std::move(colors), render::DepthAttachment{depth->texture.default_view, depth->clear, true}});
    const auto& functions = render.resource<OverrideDrawFunctions>();
    phase->for_each([&](const OverrideItem& item) {
      functions.get(item.batch_set_key.draw_function)(render, recorded, view, item);
    });
    recorded.end();
  }
  ++counts.passes;
  // A shaded colour drawn while a caster's shadow pipeline is made misses that shadow: the
  // pass waits on the caster as on an item of its own.
  const bool shaded = *mode == CameraRenderMode::Color || *mode == CameraRenderMode::ColorDepth;
  if (shaded && !pbr::shadow_maps_hold_every_caster(render)) ++counts.waiting;
  bool whole = counts.waiting == waiting_before;
  if (converts_depth(*mode)) {
    const bool converted = convert_override_depth(render, view);
    if (converted) ++counts.depth_conversions;
    whole = whole && converted;
  }
  if (!whole) return;
  auto& drawn = render.init_resource<DrawnOverrideImages>();
  for (const auto& image : {pass->color_image, pass->depth_image})
    if (image && !drawn.contains(image->id())) drawn.ids.push_back(image->id());
}

}  // namespace basic_render
