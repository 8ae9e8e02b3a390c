// Redraws on demand: in a frame that nothing from outside may have changed, the batch
// views whose pictures are complete are held back as if their cameras were off, so
// that their images and linear buffers keep the picture a redraw would give again.
#include <algorithm>

#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "batch_systems.hpp"

namespace batch_render {

using namespace app_framework;

namespace {

/// Every output of the main world's batch has been drawn whole and linearised into its
/// buffer; a batch rebuilt since has new images, drawn by no pass yet.
bool outputs_complete(ecs::World& render, const ecs::World& main) {
  const auto* outputs = main.get_resource<BatchRenderOutputs>();
  const auto* storage = render.get_resource<ComputeStorageBuffer>();
  const auto* read_back = main.get_resource<CpuReadBack>();
  if (!outputs || outputs->images.empty() || !storage || storage->buffers.size() != outputs->images.size()) return false;
  // The CPU read-back buffers keep no record of what they were packed from.
  if (read_back && read_back->enabled) return false;
  return std::ranges::all_of(outputs->images, [&](const BatchRenderImage& image) { return drawn_whole(render, image); }) &&
         std::ranges::all_of(storage->buffers, &BatchRenderBuffer::linearized);
}

}  // namespace

void hold_settled_batch_views(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  const auto* demand = main.get_resource<BatchRedrawDemand>();
  HeldBatchViews& held = render.init_resource<HeldBatchViews>();
  // An item skipped since the last decision left a picture unfinished: draw again.
  const auto* counts = render.get_resource<basic_render::OverridePassCounts>();
  const std::uint64_t waiting = counts ? counts->waiting : 0;
  const bool last_draw_whole = waiting == held.waiting_seen;
  held.waiting_seen = waiting;
  held.held = demand && !demand->requested && last_draw_whole && outputs_complete(render, main);
  if (!held.held) return;
  for (ecs::Entity camera : main.resource<BatchedWorld>().cameras) {
    const auto* twin = main.get<render::RenderEntity>(camera);
    if (!twin || !render.is_alive(twin->id)) continue;
    render.remove<render::ExtractedCamera>(twin->id);
    render.remove<render::ExtractedView>(twin->id);
  }
}

}  // namespace batch_render
