/*
 * Carries a prefilter request from the main world to the render world and keeps track of which
 * target maps are still unwritten. At most one request waits on each side: extraction empties the
 * main-world slot, fills the render-world one and marks its two targets as unfilled until
 * unmark_targets is called for them. The modified flag travels separately, and the sampler is made
 * only while a request is waiting.
 */
#include <utility>

#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "env_prefilter_systems.hpp"

namespace render_toolkit::env_prefilter {

using namespace app_framework;

void mark_env_prefilter_modified_on_pending(app::Res<EnvPrefilterModified> modified,
                                            std::optional<app::Res<PendingEnvPrefilter>> pending) {
  // The entry is only looked at here; extract_pending_prefilter is what takes it.
  if (pending && (*pending)->entry) modified->flag.store(true);
}

void extract_pending_prefilter(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  if (!main.contains_resource<PendingEnvPrefilter>()) return;
  auto& request = main.resource<PendingEnvPrefilter>();
  if (!request.entry) return;
  // The targets light no view until the pass has written them; a newer request replaces
  // an unprocessed older one, whose targets it then no longer writes.
  std::optional<PendingEnvEntry>& entry = render.resource<PendingEnvPrefilter>().entry;
  auto& unfilled = render.resource<pbr::UnfilledEnvironmentMaps>();
  // Must come before the assignment below, which overwrites the ids of the replaced entry.
  if (entry) unmark_targets(unfilled, *entry);
  // Emptying the main-world slot keeps the same request from being extracted again next frame.
  entry = std::exchange(request.entry, std::nullopt);
  unfilled.add(entry->diffuse.id());
  unfilled.add(entry->specular.id());
}

void unmark_targets(pbr::UnfilledEnvironmentMaps& unfilled, const PendingEnvEntry& entry) {
  unfilled.remove(entry.diffuse.id());
  unfilled.remove(entry.specular.id());
}

void extract_env_prefilter_modified(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  const auto* flag = main.get_resource<EnvPrefilterModified>();
  // The swap reads and clears in one step, so one raise is passed on once. The render-world flag
  // is only ever raised here, never lowered.
  if (flag && flag->flag.swap(false)) render.resource<EnvPrefilterModified>().flag.store(true);
}

void prepare_env_prefilter_bind_groups(ecs::World& render) {
  const auto* pending = render.get_resource<PendingEnvPrefilter>();
  if (!pending || !pending->entry) return;
  render::SamplerDescriptor linear;
  linear.label = "env_prefilter_sampler";
  linear.mag_filter = linear.min_filter = linear.mipmap_filter = render::FilterMode::Linear;
  render.insert_resource(EnvPrefilterBindGroups{render::Sampler::create(render::render_device(render), linear)});
}

}  // namespace render_toolkit::env_prefilter
