/*
 * Builds the bind groups for the whole screen-space global illumination chain of each view, and
 * for the lighting that uses its result. Inputs shared between views are gathered first, then a
 * view's own textures and buffers are combined with its prepass textures. Reflection and diffuse
 * light follow the same path, from a noisy texture through a spatial, a temporal and two denoise
 * groups, and both go through one temporary texture. The finished groups are attached to the views
 * as components, together with the inputs for deferred lighting.
 */
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssgi/denoise_params_buffer.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;
using namespace app_framework::render;

namespace {

/// What every view's groups share this frame.
struct SharedBindings {
  std::shared_ptr<TextureView> blue_noise;
  // Each binding covers a limited range rather than the whole buffer; a view's settings, for one,
  // are reached through its SsgiSettingsUniformOffset.
  BufferBinding view, previous_view, sample_data, settings, denoise_params;
};

// Returns nothing until the blue noise image is available and each uniform buffer exists on the
// GPU. The sample, settings and denoise holders are dereferenced before that test, so they must
// already be filled when this runs.
std::optional<SharedBindings> shared_bindings(ecs::World& render, const ScreenSpaceGiPipelines& pipelines) {
  const GpuImage* noise = render.resource<RenderAssets<GpuImage>>().get(pipelines.blue_noise_image.id());
  const auto* views = render.get_resource<ViewUniforms>();
  const DynamicUniformBuffer& samples = *render.resource<SampleDataBuffer>().buffer;
  const DynamicUniformBuffer& settings = *render.resource<SsgiSettingsUniforms>().buffer;
  const DynamicUniformBuffer& denoise = *render.resource<DenoiseParamsBuffer>().buffer;
  if (!noise || !views || !views->views.buffer() || !views->previous_views.buffer() || !samples.buffer() ||
      !settings.buffer() || !denoise.buffer())
    return std::nullopt;
  // The order follows the members of SharedBindings. Five of them have the same type, so swapping
  // two would still compile and bind the wrong data.
  return SharedBindings{noise->view,
                        views->views.binding(sizeof(ViewUniform)),
                        views->previous_views.binding(sizeof(PreviousViewData)),
                        samples.binding(sizeof(SampleData)),
                        settings.binding(sizeof(ScreenSpaceGlobalIllumination)),
                        denoise.binding(denoise_params_binding_size)};
}

// The view covers exactly one mip, which lets a level be bound apart from the rest of the depth
// chain.
std::shared_ptr<TextureView> hi_z_mip(const ScreenSpaceGiResources& r, std::uint32_t mip) {
  return TextureView::create(r.hierarchical_depth_texture.texture, {"hi_z_texture_mip_view", TextureViewDimension::D2, mip, 1});
}

BufferBinding whole(const std::shared_ptr<Buffer>& buffer) { return {buffer}; }

// Expects all prepass textures to be present, which the caller checks. The binding numbers have to
// match the layouts in ScreenSpaceGiPipelines and, for the resolve group, the one owned by
// deferred lighting.
ScreenSpaceGiBindGroups make_bind_groups(RenderDevice& device, const ScreenSpaceGiPipelines& p,
                                         const deferred::DeferredLightingLayout& lighting, const SharedBindings& shared,
                                         const ScreenSpaceGiResources& r, const pbr::ViewPrepassTextures& prepass) {
  const auto group = [&](const char* label, const ScreenSpaceGiPipelines::Layout& layout,
                         std::vector<BindGroupEntry> entries) {
    return BindGroup::create(device, label, layout, std::move(entries));
  };
  const auto& depth = prepass.depth;
  const auto& normals = r.hierarchical_normal_texture.default_view;
  const auto& hi_z = r.hierarchical_depth_texture.default_view;
  const auto& temp = r.ssgi_temp_texture.default_view;
  const auto& radiance = r.ssgi_radiance_texture.default_view;
  const auto& reflection = r.ssgi_reflection_texture.default_view;
  const auto& tags = r.surface_tags_texture.default_view;
  const auto& noisy_reflection = r.ssgi_reflection_noisy_texture.default_view;
  const auto& pdf = r.ssgi_reflection_pdf_texture.default_view;
  const BufferBinding tiles = whole(r.denoise_tile_list_buffer), counters = whole(r.ray_counter_buffer);
  // The denoise steps differ only in input and output. Used in pairs, the first goes into the
  // temporary texture and the second brings the result back to where it started.
  const auto denoise = [&](const char* label, const std::shared_ptr<TextureView>& in,
                           const std::shared_ptr<TextureView>& out) {
    return group(label, p.denoise_layout, {{0, normals}, {1, hi_z}, {2, in}, {3, tiles}, {4, out}, {5, counters}});
  };
  // The current input is fixed to the temporary texture, where the spatial step must have left its
  // result; only the history and the output differ between reflection and diffuse light.
  const auto temporal = [&](const char* label, const std::shared_ptr<TextureView>& history,
                            const std::shared_ptr<TextureView>& out) {
    return group(label, p.temporal_layout,
                 {{0, prepass.motion_vectors}, {1, depth}, {2, temp}, {3, history}, {4, tiles}, {5, tags}, {6, out},
                  {7, counters}, {8, prepass.previous_depth}});
  };

  ScreenSpaceGiBindGroups g;
  const std::array<std::shared_ptr<TextureView>, 5> low_mips{hi_z_mip(r, 0), hi_z_mip(r, 1), hi_z_mip(r, 2),
                                                              hi_z_mip(r, 3), hi_z_mip(r, 4)};
  g.ssgi_common_bind_group = group("ssgi_common_bind_group", p.common_layout,
                                   {{0, p.point_clamp_sampler},
                                    {1, shared.view},
                                    {2, shared.previous_view},
                                    {3, shared.sample_data},
                                    {4, shared.settings}});
  g.hi_z_bind_group = group("hi_z_bind_group", p.hi_z_layout,
                            {{0, depth}, {1, low_mips[0]}, {2, low_mips[1]}, {3, low_mips[2]}, {4, low_mips[3]},
                             {5, low_mips[4]}});
  // Continues from mip 4, the last level of the first group, to mips 5 and 6, so the depth texture
  // needs at least seven levels and the first group must run before this one.
  g.hi_z_additional_bind_group = group("hi_z_additional_bind_group", p.hi_z_additional_layout,
                                       {{0, hi_z_mip(r, 4)}, {1, hi_z_mip(r, 5)}, {2, hi_z_mip(r, 6)}});
  g.surface_tags_bind_group =
      group("surface_tags_bind_group", p.surface_tags_layout, {{0, depth}, {1, prepass.deferred}, {2, normals}, {3, tags}});
  // The previous radiance bound here is the texture that is also handed to the lighting pass,
  // which is how one frame's light reaches the next.
  g.prepare_bind_group = group("prepare_bind_group", p.prepare_layout,
                               {{0, depth}, {1, r.ssgi_prev_radiance_texture.default_view}, {2, radiance}});
  g.ssr_bind_group = group("ssr_bind_group", p.ssr_layout,
                           {{0, normals}, {1, hi_z}, {2, radiance}, {3, shared.blue_noise},
                            {4, whole(r.extract_tags_buffer)}, {5, whole(r.ray_list_buffer)}, {6, counters},
                            {7, noisy_reflection}, {8, pdf}});
  g.ssr_spatial_bind_group = group("ssr_spatial_bind_group", p.ssr_spatial_layout,
                                   {{0, normals}, {1, hi_z}, {2, noisy_reflection}, {3, shared.blue_noise}, {4, tiles},
                                    {5, tags}, {6, pdf}, {7, temp}, {8, counters}});
  g.ssr_temporal_bind_group =
      temporal("ssr_temporal_bind_group", r.ssgi_prev_reflection_texture.default_view, reflection);
  // Reflection goes out to the temporary texture and comes back, so the upsample group below finds
  // the denoised image under the same view.
  g.ssr_denoise_bind_group1 = denoise("ssr_denoise_bind_group1", reflection, temp);
  g.ssr_denoise_bind_group2 = denoise("ssr_denoise_bind_group2", temp, reflection);
  g.ssid_bind_group = group("ssid_bind_group", p.ssid_layout,
                            {{0, normals}, {1, hi_z}, {2, radiance}, {3, shared.blue_noise},
                             {4, whole(r.ray_list_buffer)}, {5, counters}, {6, r.ssgi_noisy_texture.default_view}});
  // From here the temporary texture serves the diffuse half, so the reflection steps must be
  // finished with it before this group is dispatched.
  g.indirect_spatial_bind_group = group("indirect_spatial_bind_group", p.indirect_spatial_layout,
                                        {{0, normals}, {1, hi_z}, {2, r.ssgi_noisy_texture.default_view},
                                         {3, shared.blue_noise}, {4, tiles}, {5, tags}, {6, temp}, {7, counters}});
  // The radiance texture is an input of both the ssr and ssid groups and the output here, so those
  // passes have to be done before this one replaces its contents.
  g.temporal_bind_group = temporal("temporal_bind_group", r.ssgi_prev_indirect_texture.default_view, radiance);
  g.denoise_bind_group1 = denoise("denoise_bind_group1", radiance, temp);
  g.denoise_bind_group2 = denoise("denoise_bind_group2", temp, radiance);
  // Holds nothing but the parameter buffer, which is shared by all views, so it stays apart from
  // the groups that name a view's textures.
  g.denoise_dynamic_bind_group =
      group("denoise_dynamic_bind_group", p.denoise_dynamic_layout, {{0, shared.denoise_params}});
  // Takes the prepass normals where the other groups use the hierarchical ones. Its last two
  // textures are the ones the resolve group hands to lighting.
  g.upsample_bind_group = group("upsample_bind_group", p.upsample_layout,
                                {{0, depth}, {1, prepass.normal}, {2, radiance}, {3, reflection}, {4, prepass.deferred},
                                 {5, r.ssgi_texture.default_view}, {6, r.ssao_texture.default_view}});
  // Its buffers tie the chain together: the ray list is also bound by the ssr and ssid groups, the
  // tile list by the spatial, temporal and denoise groups, and the counters by all of those.
  g.tile_compact_bind_group = group("tile_compact_bind_group", p.tile_compact_layout,
                                    {{0, tags}, {1, whole(r.extract_tags_buffer)}, {2, whole(r.ray_list_buffer)},
                                     {3, tiles}, {4, counters}});
  g.prepare_indirect_args_bind_group = group("prepare_indirect_args_bind_group", p.indirect_args_layout,
                                             {{0, counters}, {1, whole(r.indirect_args_buffer)}});
  // Made with the lighting's own layout, because it is deferred lighting that receives this group,
  // through SsgiLightingInputs.
  g.resolve_bind_group = group("resolve_bind_group", lighting.resolve_layout,
                               {{0, r.ssgi_texture.default_view}, {1, r.ssao_texture.default_view}, {2, shared.settings}});
  return g;
}

}  // namespace

void prepare_screen_space_gi_bind_group(ecs::World& render) {
  const ScreenSpaceGiPipelines& pipelines = render.resource<ScreenSpaceGiPipelines>();
  const auto* lighting = render.get_resource<deferred::DeferredLightingLayout>();
  const std::optional<SharedBindings> shared = shared_bindings(render, pipelines);
  // If the lighting layout or one shared input is missing, no view gets new groups in this run.
  if (!lighting || !shared) return;
  RenderDevice& device = render_device(render);
  // Groups are collected here and inserted after the loop, so views gain no components while the
  // query is being walked.
  std::vector<std::pair<ecs::Entity, ScreenSpaceGiBindGroups>> made;
  for (auto [view, resources, prepass] :
       ecs::query<std::tuple<ecs::Entity, ScreenSpaceGiResources, pbr::ViewPrepassTextures>>(render).items()) {
    // Each of these five textures is bound by at least one group, so a view that lacks one is
    // skipped whole rather than given a partial set.
    if (!prepass.depth || !prepass.previous_depth || !prepass.normal || !prepass.motion_vectors || !prepass.deferred)
      continue;
    made.emplace_back(view, make_bind_groups(device, pipelines, *lighting, *shared, resources, prepass));
  }
  for (auto& [view, groups] : made) {
    // The lighting pass adds the result and writes this frame's radiance for the next.
    const auto* settings_offset = render.get<SsgiSettingsUniformOffset>(view);
    // A view without a settings offset still gets its groups, but no lighting input. The resources
    // can be dereferenced without a test because the query above yielded only views that have
    // them.
    if (settings_offset)
      render.insert(view, deferred::SsgiLightingInputs{groups.resolve_bind_group, settings_offset->offset,
                                                       render.get<ScreenSpaceGiResources>(view)
                                                           ->ssgi_prev_radiance_texture.default_view});
    // Must follow the lighting input, which copies the resolve group out before the move gives the
    // whole set away.
    render.insert(view, std::move(groups));
  }
}

}  // namespace render_toolkit::ssgi
