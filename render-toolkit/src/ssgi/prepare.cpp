/*
 * Turns the SSGI settings of extracted views into per-view GPU data: a settings uniform, a
 * sample-sequence uniform, and textures and buffers sized from the viewport. The three prepare
 * functions walk the same query, collect results in a local vector and insert components only
 * after their loop. Views without a known viewport get no settings offset and no new resources,
 * yet their sample sequence still advances. That sequence is the state carried between runs, held
 * per view in SsgiSampleStates.
 */
#include <set>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;
using namespace app_framework::render;

namespace {

/// The camera's physical viewport, when known.
std::optional<Size2> viewport_of(const ExtractedCamera& camera) {
  // A zero in either dimension counts as unknown, which also keeps size_record from dividing by
  // zero.
  if (camera.viewport.width == 0 || camera.viewport.height == 0) return std::nullopt;
  return Size2{camera.viewport.width, camera.viewport.height};
}

// Packs the size with its reciprocals: 1920 × 1080 gives {1920, 1080, 1/1920, 1/1080}. Both
// dimensions must be nonzero.
std::array<float, 4> size_record(Size2 size) {
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  return {w, h, 1.0f / w, 1.0f / h};
}

auto ssgi_views(ecs::World& render) {
  return ecs::query<std::tuple<ecs::Entity, ExtractedCamera, ScreenSpaceGlobalIllumination>, ecs::With<ExtractedView>>(
      render);
}

}  // namespace

void prepare_ssgi_data(ecs::World& render) {
  DynamicUniformBuffer& uniforms = *render.resource<SsgiSettingsUniforms>().buffer;
  uniforms.clear();
  std::vector<std::pair<ecs::Entity, std::uint32_t>> offsets;
  for (auto [view, camera, settings] : ssgi_views(render).items()) {
    const std::optional<Size2> viewport = viewport_of(camera);
    if (!viewport) {
      // An offset left from an earlier run would point into a buffer that has since been cleared
      // and refilled for other views.
      render.remove<SsgiSettingsUniformOffset>(view);
      continue;
    }
    // The SSGI textures have the viewport's size, so the target the shaders see is it too.
    ScreenSpaceGlobalIllumination& s = *render.get_mut<ScreenSpaceGlobalIllumination>(view).value();
    // Written through the component itself, not the query's item, so the pushed uniform and later
    // readers of the settings agree on the sizes.
    s.target = s.viewport = size_record(*viewport);
    offsets.emplace_back(view, uniforms.push(s));
  }
  if (offsets.empty()) return;
  uniforms.write_buffer(render_device(render));
  for (auto [view, offset] : offsets) render.insert(view, SsgiSettingsUniformOffset{offset});
}

void prepare_sample_data(ecs::World& render) {
  auto& states = render.resource<SsgiSampleStates>().views;
  std::set<ecs::Entity> current;
  for (auto [view, camera, settings] : ssgi_views(render).items()) current.insert(view);
  // Runs before the early return, so the state also goes when the last view does. A view that
  // comes back later starts from a fresh entry, made by states[view] below.
  std::erase_if(states, [&](const auto& state) { return !current.contains(state.first); });
  if (current.empty()) return;

  DynamicUniformBuffer& uniforms = *render.resource<SampleDataBuffer>().buffer;
  uniforms.clear();
  std::vector<std::pair<ecs::Entity, std::uint32_t>> offsets;
  for (auto [view, camera, settings] : ssgi_views(render).items()) {
    // Steps the stored state in place and returns what to upload. The lower bound of 1 matters
    // because the scale is a divisor there. With scale 2 the index repeats after 128 calls and the
    // sub-frame after 4.
    const SampleData upload = advance_sample_data(states[view], std::max(1u, settings.resolution_scale));
    offsets.emplace_back(view, uniforms.push(upload));
  }
  uniforms.write_buffer(render_device(render));
  for (auto [view, offset] : offsets) render.insert(view, SampleDataUniformOffset{offset});
}

void prepare_screen_space_buffer(ecs::World& render) {
  RenderDevice& device = render_device(render);
  TextureCache& cache = render.resource<TextureCache>();
  const TextureFormat hi_z_format = render.resource<ScreenSpaceGiPipelines>().hi_z_format;
  std::vector<std::pair<ecs::Entity, ScreenSpaceGiResources>> made;
  for (auto [view, camera, settings] : ssgi_views(render).items()) {
    const std::optional<Size2> viewport = viewport_of(camera);
    if (!viewport) continue;
    const auto textures = ssgi_texture_descriptors(*viewport, std::max(1u, settings.resolution_scale), hi_z_format);
    ScreenSpaceGiResources r;
    // The order must match that of ssgi_texture_descriptors, as the loop pairs the two by
    // position. There are 14 slots, so a new descriptor needs a new entry here or the loop runs
    // past the end.
    ScreenSpaceGiResources::Texture* members[] = {
        &r.hierarchical_depth_texture,  &r.hierarchical_normal_texture,   &r.ssgi_temp_texture,
        &r.ssgi_reflection_texture,     &r.ssgi_reflection_pdf_texture,   &r.ssgi_noisy_texture,
        &r.ssgi_reflection_noisy_texture, &r.ssgi_prev_indirect_texture,  &r.ssgi_prev_reflection_texture,
        &r.ssgi_radiance_texture,       &r.ssgi_texture,                  &r.ssgi_prev_radiance_texture,
        &r.ssao_texture,                &r.surface_tags_texture};
    for (std::size_t i = 0; i < textures.size(); ++i) *members[i] = cache.get(device, textures[i]);

    // Buffers of an unchanged size are kept: their contents live only within a frame.
    const ScreenSpaceGiResources* previous = render.get<ScreenSpaceGiResources>(view);
    // Paired by position with ssgi_buffer_descriptors, under the same rule as the textures above.
    ScreenSpaceGiResources::Buffer ScreenSpaceGiResources::*buffers[] = {
        &ScreenSpaceGiResources::extract_tags_buffer, &ScreenSpaceGiResources::ray_list_buffer,
        &ScreenSpaceGiResources::denoise_tile_list_buffer, &ScreenSpaceGiResources::ray_counter_buffer,
        &ScreenSpaceGiResources::indirect_args_buffer};
    const auto descriptors = ssgi_buffer_descriptors(*viewport);
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
      // A view without earlier resources gets new buffers throughout. Otherwise each buffer is
      // judged by its own size, so a resize may replace some and keep others.
      const auto& kept = previous ? previous->*buffers[i] : nullptr;
      r.*buffers[i] = kept && kept->size() == descriptors[i].size ? kept : Buffer::create(device, descriptors[i]);
    }
    made.emplace_back(view, std::move(r));
  }
  // `previous` pointed into the component replaced here, so the insertion waits until the loop is
  // done with it.
  for (auto& [view, resources] : made) render.insert(view, std::move(resources));
}

}  // namespace render_toolkit::ssgi
