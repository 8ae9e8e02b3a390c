/*
 * Builds the ordered list of compute, compaction and copy steps that make up SSGI for one view.
 * Depth, surface tags and preparation come first, then mirror reflections, glossy reflections and
 * indirect diffuse, and last the upsampling. Each of the three lighting sections opens with its
 * own tile compaction, followed by tracing, a spatial and a temporal filter and a bilateral pair.
 * Steps name pipelines, bind groups and textures by pointer to member, so the list holds no GPU
 * object and must be resolved against a view's actual resources.
 */
#include <algorithm>

#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit::ssgi {

using P = ScreenSpaceGiPipelines;
using G = ScreenSpaceGiBindGroups;
using R = ScreenSpaceGiResources;
using Kind = SsgiStep::Kind;

std::vector<SsgiStep> ssgi_steps(const ScreenSpaceGlobalIllumination& settings, Size2 viewport) {
  const SsgiDispatchSizes sizes = ssgi_dispatch_sizes(viewport);
  // These three carry sizes fixed by the viewport, while `rays` and `tiles` below carry only an
  // offset and no size of their own.
  const SsgiStep::Dispatch v8{false, sizes.v8}, z16{false, sizes.z16}, z128{false, sizes.z128};
  const SsgiStep::Dispatch rays{true, {}, ray_dispatch_offset}, tiles{true, {}, tile_dispatch_offset};
  const auto pass = [](const char* label, P::Id P::*pipeline, G::Group G::*group, SsgiStep::Dispatch dispatch) {
    return SsgiStep{Kind::Compute, label, pipeline, group, dispatch, std::nullopt, nullptr, nullptr};
  };
  // Compactions share one bind group and the full v8 dispatch, so the pipeline alone decides which
  // kind of tile is gathered.
  const auto compaction = [&](P::Id P::*pipeline) {
    return SsgiStep{Kind::Compaction, "tile_compact", pipeline, &G::tile_compact_bind_group, v8, std::nullopt, nullptr,
                    nullptr};
  };
  // The bilateral steps are the ones that set an entry; the other helpers leave it empty.
  const auto bilateral = [&](P::Id P::*pipeline, G::Group G::*group, std::uint32_t entry) {
    return SsgiStep{Kind::Compute, "denoise_bilateral", pipeline, group, tiles, entry, nullptr, nullptr};
  };
  const auto copy = [](R::Texture R::*source, R::Texture R::*destination) {
    return SsgiStep{Kind::Copy, "copy", nullptr, nullptr, {}, std::nullopt, source, destination};
  };
  // Strength s filters with entries 2s − 2 (horizontal) and 2s − 1 (vertical).
  const std::uint32_t r = std::min(settings.r_denoise_offset, 3u), g = std::min(settings.gi_denoise_offset, 3u);

  // The order matters: mirror and glossy steps use the same bind groups, so they work on the same
  // textures one after the other. The reflection history is copied once, when both have been
  // through their temporal filter.
  std::vector<SsgiStep> steps{
      pass("ssgi_hi_z_depth", &P::ssgi_hi_z_pipeline, &G::hi_z_bind_group, z16),
      pass("ssgi_hi_z_depth", &P::ssgi_hi_z_additional_pipeline, &G::hi_z_additional_bind_group, z128),
      pass("surface_tags", &P::ssgi_surface_tags_pipeline, &G::surface_tags_bind_group, v8),
      pass("prepare", &P::ssgi_prepare_pipeline, &G::prepare_bind_group, v8),
      // Mirror reflections: their bilateral pair always runs, one-pixel steps.
      compaction(&P::tile_compact_mirror_pipeline),
      pass("ssr", &P::ssr_mirror_pipeline, &G::ssr_bind_group, rays),
      pass("denoise_spatial", &P::ssr_mirror_spatial_pipeline, &G::ssr_spatial_bind_group, tiles),
      pass("denoise_temporal", &P::ssr_mirror_temporal_pipeline, &G::ssr_temporal_bind_group, tiles),
      bilateral(&P::ssr_mirror_denoise_pipeline, &G::ssr_denoise_bind_group1, 6),
      bilateral(&P::ssr_mirror_denoise_pipeline, &G::ssr_denoise_bind_group2, 7),
      // Glossy reflections; the history is the temporal result before the blur.
      compaction(&P::tile_compact_glossy_pipeline),
      pass("ssr", &P::ssr_glossy_pipeline, &G::ssr_bind_group, rays),
      pass("denoise_spatial", &P::ssr_glossy_spatial_pipeline, &G::ssr_spatial_bind_group, tiles),
      pass("denoise_temporal", &P::ssr_glossy_temporal_pipeline, &G::ssr_temporal_bind_group, tiles),
      copy(&R::ssgi_reflection_texture, &R::ssgi_prev_reflection_texture),
  };
  // Strength 2 runs entries 2 and 3. The cap of 3 keeps entries at 5 or below, clear of the mirror
  // pair's 6 and 7. Zero has to be skipped, since 2 * r - 2 would wrap around in unsigned
  // arithmetic.
  if (r != 0) {
    steps.push_back(bilateral(&P::ssr_glossy_denoise_pipeline, &G::ssr_denoise_bind_group1, 2 * r - 2));
    steps.push_back(bilateral(&P::ssr_glossy_denoise_pipeline, &G::ssr_denoise_bind_group2, 2 * r - 1));
  }
  // Indirect diffuse.
  steps.push_back(compaction(&P::tile_compact_indirect_pipeline));
  steps.push_back(pass("ssid", &P::ssid_pipeline, &G::ssid_bind_group, rays));
  steps.push_back(pass("denoise_spatial", &P::indirect_spatial_pipeline, &G::indirect_spatial_bind_group, tiles));
  steps.push_back(pass("denoise_temporal", &P::temporal_pipeline, &G::temporal_bind_group, tiles));
  // Copied ahead of the bilateral pair, so that the blur isn't fed back through the history and
  // doesn't build up from frame to frame.
  steps.push_back(copy(&R::ssgi_radiance_texture, &R::ssgi_prev_indirect_texture));
  // Same mapping as for reflections: strength 3 runs entries 4 and 5, and 0 leaves the temporal
  // result unblurred.
  if (g != 0) {
    steps.push_back(bilateral(&P::denoise_pipeline, &G::denoise_bind_group1, 2 * g - 2));
    steps.push_back(bilateral(&P::denoise_pipeline, &G::denoise_bind_group2, 2 * g - 1));
  }
  // Dispatched over the whole viewport, not just the compacted tiles.
  steps.push_back(pass("upsample", &P::upsample_pipeline, &G::upsample_bind_group, v8));
  return steps;
}

}  // namespace render_toolkit::ssgi
