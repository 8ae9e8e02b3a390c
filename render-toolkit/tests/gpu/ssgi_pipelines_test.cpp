/*
 * Checks the SSGI pipelines without drawing a frame: the descriptor table, the choice of depth
 * pyramid format, compilation, the blue noise image and the denoise parameter buffer. The
 * descriptor tests build layouts and read the resulting table by position, which needs no compiled
 * shader. The compile test instead queues the pipelines in a render app's cache, waits for each,
 * and loads the noise through a second app that owns the asset server. The last test reads the
 * parameters back from mapped memory.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/app/task_pools.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/blue_noise.hpp"
#include "render_toolkit/ssgi/denoise_params_buffer.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/asset_app.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using namespace render_toolkit::ssgi;
namespace asset = app_framework::asset;
namespace image = app_framework::image;

class SsgiPipelines : public app_framework_testing::GpuTest {};

// Matches the whole define, not a part of it, so USE_R16FLOAT is not found inside a longer name.
bool has_def(const ComputePipelineDescriptor& d, const std::string& def) {
  return std::find(d.shader.defs.begin(), d.shader.defs.end(), def) != d.shader.defs.end();
}

TEST_F(SsgiPipelines, TheTableQueuesTwentyOnePipelinesWithTheirGroupsLabelsAndDefs) {
  const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(device(), TextureFormat::R32Float);
  const std::vector<ComputePipelineDescriptor> table = ssgi_pipeline_descriptors(layouts);
  // The order matters as much as the names: the tests pick entries by index. Entries 7 and 8, the
  // mirror and the glossy march, even share a label, so only their position and defines tell them
  // apart.
  const std::vector<std::string> labels{
      "ssgi_hi_z_pipeline", "ssgi_hi_z_additional_pipeline", "ssgi_surface_tags_pipeline",
      "tile_compact_mirror_pipeline", "tile_compact_glossy_pipeline", "tile_compact_indirect_pipeline",
      "ssgi_prepare_pipeline", "ssr_pipeline", "ssr_pipeline", "ssr_mirror_spatial_pipeline",
      "ssr_glossy_spatial_pipeline", "ssid_pipeline", "indirect_spatial_pipeline", "temporal_pipeline",
      "ssr_mirror_temporal_pipeline", "ssr_glossy_temporal_pipeline", "denoise_pipeline",
      "ssr_mirror_denoise_pipeline", "ssr_glossy_denoise_pipeline", "upsample_pipeline", "indirect_args_pipeline"};
  // Stops the test on a mismatch, as the loop indexes both lists with the same i.
  ASSERT_EQ(table.size(), labels.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ComputePipelineDescriptor& d = table[i];
    SCOPED_TRACE(d.label);
    EXPECT_EQ(d.label, labels[i]);
    EXPECT_FALSE(d.layout.push_constants);
    EXPECT_TRUE(d.shader.module.starts_with("render_toolkit/ssgi/"));
    const auto& groups = d.layout.bind_group_layouts;
    const bool denoise = d.shader.module == "render_toolkit/ssgi/denoise_bilateral";
    // The indirect arguments pass has only its own group. The others add the common group at index
    // 1, and the bilateral denoise passes a third one at index 2 for their parameters.
    const std::size_t count = d.label == "indirect_args_pipeline" ? 1 : denoise ? 3 : 2;
    // The group count is asserted before groups are indexed, since reading groups[2] of a shorter
    // list would be out of bounds.
    ASSERT_EQ(groups.size(), count);
    if (count == 1) {
      EXPECT_EQ(groups[0], layouts.indirect_args_layout);
    } else {
      EXPECT_EQ(groups[1], layouts.common_layout);
    }
    if (count == 3) {
      EXPECT_EQ(groups[2], layouts.denoise_dynamic_layout);
    }
  }
  // The two reflection marches differ only in their ray class.
  ComputePipelineDescriptor mirror = table[7], glossy = table[8];
  EXPECT_TRUE(has_def(mirror, "MIRROR_RAY"));
  EXPECT_TRUE(has_def(glossy, "GLOSSY_RAY"));
  // Swaps the ray class in the copied mirror descriptor, after which the two must agree in full.
  // The defines are compared as lists, so their order has to match as well.
  std::replace(mirror.shader.defs.begin(), mirror.shader.defs.end(), std::string("MIRROR_RAY"),
               std::string("GLOSSY_RAY"));
  EXPECT_EQ(mirror.shader.defs, glossy.shader.defs);
  EXPECT_EQ(mirror.shader.module, glossy.shader.module);
  EXPECT_EQ(mirror.shader.entry, glossy.shader.entry);
  EXPECT_EQ(mirror.layout.bind_group_layouts, glossy.layout.bind_group_layouts);
}

// USE_R16FLOAT must follow the chosen format in the two hi-Z entries alone. From entry 2 on its
// presence is fixed whatever the format: absent from the tile compaction, surface tag and indirect
// argument passes, present in the rest.
TEST_F(SsgiPipelines, TheHiZPairTakesSixteenBitStorageOnlyWhereThirtyTwoBitsCannotBeStored) {
  EXPECT_EQ(ssgi_hi_z_format(device()), TextureFormat::R32Float);  // lavapipe stores R32Float
  for (const TextureFormat format : {TextureFormat::R32Float, TextureFormat::R16Float}) {
    // The format is passed in rather than asked of the device, so the 16-bit variant is covered
    // even where R32Float can be stored.
    const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(device(), format);
    EXPECT_EQ(layouts.hi_z_format, format);
    const std::vector<ComputePipelineDescriptor> table = ssgi_pipeline_descriptors(layouts);
    const bool r16 = format == TextureFormat::R16Float;
    EXPECT_EQ(has_def(table[0], "USE_R16FLOAT"), r16);
    EXPECT_EQ(has_def(table[1], "USE_R16FLOAT"), r16);
    EXPECT_TRUE(has_def(table[1], "HIERARCHICAL_DEPTH_ADDITIONAL"));
    // The others' formats are fixed.
    for (std::size_t i = 2; i < table.size(); ++i)
      EXPECT_EQ(has_def(table[i], "USE_R16FLOAT"), table[i].shader.module.find("tile_compact") == std::string::npos &&
                                                       table[i].shader.module.find("surface_tags") == std::string::npos &&
                                                       table[i].label != "indirect_args_pipeline")
          << table[i].label;
  }
}

TEST_F(SsgiPipelines, AllBecomeReadyAndTheEmbeddedBlueNoiseDecodesTo64By64LinearRgba) {
  app_framework::app::App assets_app;
  assets_app.add_plugins(app_framework::app::TaskPoolPlugin{});
  add_texture_loading(assets_app, std::filesystem::temp_directory_path());
  // The noise has to be in the registry before the pipelines are made below, because making them
  // requests the image from this server.
  embed_blue_noise(assets_app.world().resource<asset::EmbeddedAssetRegistry>());
  asset::AssetServer& server = assets_app.world().resource<asset::AssetServer>();
  app_framework::app::App& app = make_app();
  app_framework::ecs::World& render = render_app(app).world();
  PipelineCache& cache = pipeline_cache(render);
  // The render world's own (R32Float on lavapipe), then a forced 16-bit pyramid.
  for (const bool forced_r16 : {false, true}) {
    SCOPED_TRACE(forced_r16 ? "R16Float" : "R32Float");
    // One overload takes the format from the caller, the other settles it from the render world.
    const ScreenSpaceGiPipelines pipelines =
        forced_r16 ? make_screen_space_gi_pipelines(device_of(app), cache, server, TextureFormat::R16Float)
                   : make_screen_space_gi_pipelines(render, server);
    EXPECT_EQ(pipelines.hi_z_format, forced_r16 ? TextureFormat::R16Float : TextureFormat::R32Float);
    for (const auto id :
         {pipelines.ssgi_hi_z_pipeline, pipelines.ssgi_hi_z_additional_pipeline, pipelines.ssgi_surface_tags_pipeline,
          pipelines.tile_compact_mirror_pipeline, pipelines.tile_compact_glossy_pipeline,
          pipelines.tile_compact_indirect_pipeline, pipelines.ssgi_prepare_pipeline, pipelines.ssr_mirror_pipeline,
          pipelines.ssr_glossy_pipeline, pipelines.ssr_mirror_spatial_pipeline, pipelines.ssr_glossy_spatial_pipeline,
          pipelines.ssid_pipeline, pipelines.indirect_spatial_pipeline, pipelines.temporal_pipeline,
          pipelines.ssr_mirror_temporal_pipeline, pipelines.ssr_glossy_temporal_pipeline, pipelines.denoise_pipeline,
          pipelines.ssr_mirror_denoise_pipeline, pipelines.ssr_glossy_denoise_pipeline, pipelines.upsample_pipeline,
          pipelines.indirect_args_pipeline}) {
      // Waits for this one pipeline, so no frames need to be run, and a shader that fails to
      // compile reports its own error.
      const auto ready = cache.block_on(id);
      EXPECT_TRUE(ready) << (ready ? "" : ready.error().message());
    }
    // The image handle comes from the server of assets_app, so that is the app to run until the
    // load ends, not the render app.
    const asset::LoadState state = settle(assets_app, pipelines.blue_noise_image);
    ASSERT_TRUE(state.is_loaded()) << state.error;
    const image::Image& noise =
        *assets_app.world().resource<asset::Assets<image::Image>>().get(pipelines.blue_noise_image.id());
    EXPECT_EQ(noise.width, 64u);
    EXPECT_EQ(noise.height, 64u);
    // Unorm rather than sRGB, so sampling returns the stored numbers without a gamma conversion
    // that would skew the noise distribution.
    EXPECT_EQ(noise.format, TextureFormat::Rgba8Unorm);
    EXPECT_EQ(noise.mip_level_count, 1u);
    EXPECT_EQ(noise.data.size(), 64u * 64 * 4);
  }
}

TEST_F(SsgiPipelines, TheDenoiseParametersSitAt256ByteStepsAndHoldTheFixedPasses) {
  const DenoiseParamsBuffer params = make_denoise_params_buffer(device());
  // Entry i starts at 256 · i, so the eighth sits at 1792. Dynamic uniform offsets must be
  // multiples of the device's alignment, which Vulkan allows to be as large as 256, so this step
  // suits any device.
  EXPECT_EQ(params.offsets, (std::array<std::uint32_t, 8>{0, 256, 512, 768, 1024, 1280, 1536, 1792}));
  // The parameters may begin part of the way into the underlying buffer. The offsets count from
  // that beginning, so the base offset is skipped first.
  const std::span<const std::byte> bytes = params.buffer->buffer()->mapped().subspan(params.buffer->base_offset());
  for (std::size_t i = 0; i < params.offsets.size(); ++i) {
    DenoiseParams entry;
    std::memcpy(&entry, bytes.data() + params.offsets[i], sizeof entry);
    EXPECT_EQ(entry, denoise_param_entries[i]) << "entry " << i;
  }
  // The loop compares the buffer with the same table it was filled from and would not notice a
  // changed table; this pins one entry to literal values.
  EXPECT_EQ(denoise_param_entries[5], (DenoiseParams{{0, 4}, 32}));
  // A binding covers the size of one pass's parameters, not the whole buffer, and the dynamic
  // offset moves that window from entry to entry.
  EXPECT_EQ(params.buffer->binding(denoise_params_binding_size).size, denoise_params_binding_size);
}

}  // namespace render_toolkit_test
