/*
 * Runs whole apps with the prefilter plugin and follows a request from its insertion in the main
 * world, through the render world's copy, to the finished diffuse and specular cubes. Each test
 * opens a log capture before it builds the app, inserts a PendingEnvPrefilter and then updates
 * frame by frame. Progress is judged by log lines and by render world state: the remaining
 * request, the modified flag and the set of unfilled maps. What was drawn is read back from the
 * GPU as texels.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"
#include "support/cube_gpu.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using namespace app_framework;
using render_toolkit::env_prefilter::EnvPrefilterModified;
using render_toolkit::env_prefilter::EnvPrefilterPlugin;
using render_toolkit::env_prefilter::PendingEnvEntry;
using render_toolkit::env_prefilter::PendingEnvPrefilter;
using app_framework_testing::add_pbr_plugins;
using app_framework_testing::spawn_camera_3d;

// The beginning of the log line that count() looks for, with target and level. It must stay in
// step with the plugin's message: with other words the waits for it run out, and the checks for
// zero matches hold trivially.
constexpr std::string_view processed = "render_toolkit::env_prefilter|info|env_prefilter: processed entry";

/// A uniform equirectangular source of `color` (RGBA32F, 8 × 4).
asset::Handle<image::Image> uniform_source(app::App& app, const Texel& color) {
  // One RGBA32F texel is four 4-byte floats, hence 16 bytes.
  std::vector<std::byte> texel(16);
  std::memcpy(texel.data(), color.data(), 16);
  image::Image image = image::Image::filled(8, 4, render::TextureFormat::Rgba32Float, texel);
  return app.world().resource<asset::Assets<image::Image>>().add(std::move(image));
}

// The diffuse target is 16 texels wide with one mip, the specular target 256 wide with five. The
// same specular size with a single mip is refused, as a later test shows.
PendingEnvEntry entry_of(app::App& app, asset::Handle<image::Image> source) {
  return {std::move(source), target_cube_image(app, 16, 1), target_cube_image(app, 256, 5)};
}

class EnvPrefilterPass : public GpuTest {
protected:
  // The asset root is set before the plugin is added, so that "sky.hdr" resolves beneath
  // file_path(). No update runs here, which lets a test insert its request before the first frame.
  app::App& make() {
    app::App& app = make_app();
    asset::AssetPlugin assets;
    assets.file_path = file_path();
    app.add_plugins(assets).add_plugins(image::ImagePlugin{});
    add_pbr_plugins(app);
    app.add_plugins(EnvPrefilterPlugin{});
    spawn_camera_3d(app, {0, 0, 3}, Eigen::Vector3f::Zero());
    return app;
  }
  // Without TARVEN_TESTDATA the root is relative to the working directory of the moment, and
  // absolute() fixes it there.
  static std::filesystem::path file_path() {
    const char* root = std::getenv("TARVEN_TESTDATA");
    return std::filesystem::absolute(std::filesystem::path(root ? root : "../testdata") / "render-toolkit");
  }
  /// The texels of one mip and face of a target, from the render world.
  std::vector<Texel> texels(app::App& app, const asset::Handle<image::Image>& image, std::uint32_t mip, std::uint32_t face) {
    const auto* gpu = render::render_app(app).world().resource<render::RenderAssets<render::GpuImage>>().get(image.id());
    // An image not yet uploaded gives an empty vector. A loop over that would check nothing and an
    // index into it would be out of range, so tests first wait for the processed line or test for
    // empty.
    if (!gpu) return {};
    return read_texels(device_of(app), gpu->texture, mip, face);
  }
  /// Updates until the log says the request was processed; the number of updates, or -1.
  int frames_until_processed(app::App& app, const tarven_log_testing::LogCapture& log) {
    // Counting from 1 keeps success positive and apart from -1. A line logged before the call
    // counts as well: the result is then 1, after one more update.
    for (int frame = 1; frame <= 400; ++frame) {
      app.update();
      if (count(log) > 0) return frame;
    }
    return -1;
  }
  /// How often the log says a request was processed.
  static std::size_t count(const tarven_log_testing::LogCapture& log) {
    const std::string text = log.text();
    std::size_t n = 0;
    // The search resumes one character after each match; the text cannot overlap itself, so no
    // line is counted twice.
    for (auto at = text.find(processed); at != std::string::npos; at = text.find(processed, at + 1)) ++n;
    return n;
  }
};

TEST_F(EnvPrefilterPass, AUniformEnvironmentGivesDiffuseAndSpecularMapsOfItsColourOnce) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  // Blue lies above 1, so a stage that clamped to the range 0 to 1 would show. All four values are
  // exact in half floats too.
  const Texel color{0.25f, 0.5f, 2.0f, 1.0f};
  const PendingEnvEntry entry = entry_of(app, uniform_source(app, color));
  app.world().insert_resource(PendingEnvPrefilter{entry});
  ASSERT_GT(frames_until_processed(app, log), 0);
  // Three more frames give a request that was not cleared the chance to be drawn and logged again.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(count(log), 1u) << "once per request";
  EXPECT_FALSE(render::render_app(app).world().resource<PendingEnvPrefilter>().entry) << "the request is cleared";
  EXPECT_FALSE(render::render_app(app).world().resource<EnvPrefilterModified>().flag.load());
  // A normalised weighted mean of a constant is that constant, whatever the samples and weights.
  // So every texel of every face and mip must have the source colour within a small tolerance.
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (const Texel& t : texels(app, entry.diffuse, 0, face)) ASSERT_TRUE(near_texel(t, color, 2e-3f)) << "diffuse face " << face;
    for (std::uint32_t mip = 0; mip < 5; ++mip)
      for (const Texel& t : texels(app, entry.specular, mip, face))
        ASSERT_TRUE(near_texel(t, color, 2e-3f)) << "specular mip " << mip << " face " << face;
  }
}

TEST_F(EnvPrefilterPass, OfTwoRequestsBeforeTheFirstFrameOnlyTheSecondIsProcessed) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  const PendingEnvEntry first = entry_of(app, uniform_source(app, {1, 0, 0, 1}));
  const PendingEnvEntry second = entry_of(app, uniform_source(app, {0, 1, 0, 1}));
  // No frame runs between the two inserts, and the second replaces the first resource of the same
  // type, so extraction only ever meets the second request.
  app.world().insert_resource(PendingEnvPrefilter{first});
  app.world().insert_resource(PendingEnvPrefilter{second});
  ASSERT_GT(frames_until_processed(app, log), 0);
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(count(log), 1u);
  // One texel is enough, as the source is uniform. The first request's target must still hold
  // exact zeros, hence its tolerance of 0.
  EXPECT_TRUE(near_texel(texels(app, second.diffuse, 0, 2)[0], {0, 1, 0, 1}, 2e-3f));
  EXPECT_TRUE(near_texel(texels(app, first.diffuse, 0, 2)[0], {0, 0, 0, 0}, 0.0f)) << "never written";
}

TEST_F(EnvPrefilterPass, ASourceStillLoadingIsProcessedInTheFirstFrameItIsOnTheGpu) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  // With the pipelines compiled, the source is the one thing the request waits for.
  ecs::World& render_world = render::render_app(app).world();
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] {
    // The null check comes first because the pipelines resource may not exist in the first
    // updates. All four pipelines must be ready, or the request below could wait for one of them
    // and `done` would fall behind `arrived`.
    const auto* pipelines = render_world.get_resource<render_toolkit::env_prefilter::EnvPrefilterPipelines>();
    const render::PipelineCache& cache = render::pipeline_cache(render_world);
    return pipelines && cache.get_pipeline(pipelines->equirect_pipeline) && cache.get_pipeline(pipelines->downsample_pipeline) &&
           cache.get_pipeline(pipelines->diffuse_pipeline) && cache.get_pipeline(pipelines->specular_pipeline);
  }));
  auto source = app.world().resource<asset::AssetServer>().load<image::Image>("sky.hdr");
  const PendingEnvEntry entry = entry_of(app, source);
  app.world().insert_resource(PendingEnvPrefilter{entry});
  const auto& gpu_images = render::render_app(app).world().resource<render::RenderAssets<render::GpuImage>>();
  // Both stay -1 until seen and are read after the same update, so arrival and processing in one
  // frame give the same number, say 7 and 7.
  int arrived = -1, done = -1;
  for (int frame = 1; frame <= 2000 && done < 0; ++frame) {
    app.update();
    if (arrived < 0 && gpu_images.get(source.id())) arrived = frame;
    if (count(log) > 0) done = frame;
    if (arrived < 0) {
      EXPECT_EQ(count(log), 0u) << "nothing before the source is on the GPU";
      // Gives the loading thread time; bare updates could use up the 2000 frames before the file
      // is read.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_GT(arrived, 1) << "the file loads on another thread, so at least one frame goes by";
  EXPECT_EQ(done, arrived);
  EXPECT_EQ(count(log), 1u);
}

TEST_F(EnvPrefilterPass, TargetsOfTheWrongShapeDropTheRequestWithAnError) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  // Source and diffuse target are in order. The specular cube has one mip in place of five, and
  // this alone must refuse the entry.
  const PendingEnvEntry entry{uniform_source(app, {1, 1, 1, 1}), target_cube_image(app, 16, 1), target_cube_image(app, 256, 1)};
  app.world().insert_resource(PendingEnvPrefilter{entry});
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return log.text().find("dropped entry") != std::string::npos; }));
  EXPECT_NE(log.text().find("render_toolkit::env_prefilter|error|env_prefilter: dropped entry: the specular target is 256x256 "
                            "with 6 layers and 1 mips"),
            std::string::npos)
      << log.text();
  // One more frame after the drop: the request must not come back and nothing may be reported as
  // processed.
  app.update();
  EXPECT_FALSE(render::render_app(app).world().resource<PendingEnvPrefilter>().entry);
  EXPECT_EQ(count(log), 0u);
}

TEST_F(EnvPrefilterPass, WithContinuousInTheRenderWorldTheRequestStaysAndIsRedrawnEveryFrame) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  // Called by hand because the settings resource in the render world is needed before the first
  // update.
  app.finish();
  ecs::World& render_world = render::render_app(app).world();
  render_world.resource<render_toolkit::env_prefilter::EnvPrefilterSettings>().continuous = true;
  const PendingEnvEntry entry = entry_of(app, uniform_source(app, {0.5f, 0.25f, 0.125f, 1.0f}));
  app.world().insert_resource(PendingEnvPrefilter{entry});
  // No log line can be awaited in continuous mode. An undrawn target reads as zeros and a drawn
  // one has alpha 1, so alpha turning 1 marks the first draw.
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return !texels(app, entry.diffuse, 0, 0).empty() &&
                                                                 texels(app, entry.diffuse, 0, 0)[0][3] == 1.0f; }));
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_TRUE(render_world.resource<PendingEnvPrefilter>().entry) << "kept for the next frame";
  EXPECT_TRUE(render_world.resource<EnvPrefilterModified>().flag.load());
  EXPECT_EQ(count(log), 0u) << "a continuous prefilter does not report";
  EXPECT_TRUE(near_texel(texels(app, entry.specular, 2, 4)[0], {0.5f, 0.25f, 0.125f, 1.0f}, 2e-3f));
}

TEST_F(EnvPrefilterPass, ARequestsTargetsLightNoViewFromItsExtractionUntilTheyAreWritten) {
  const tarven_log_testing::LogCapture log;
  app::App& app = make();
  // A source that never reaches the GPU keeps its request, and its targets, waiting.
  const PendingEnvEntry waiting = entry_of(app, asset::Handle<image::Image>::weak_from_uuid({0, 0x5eed}));
  app.world().insert_resource(PendingEnvPrefilter{waiting});
  for (int i = 0; i < 3; ++i) app.update();
  // Held by reference, so the later checks see the set as each update leaves it.
  const auto& unfilled = render::render_app(app).world().resource<pbr::UnfilledEnvironmentMaps>();
  EXPECT_TRUE(unfilled.contains(waiting.diffuse.id()) && unfilled.contains(waiting.specular.id()));

  // A newer request replaces it: the older targets are no longer to be written.
  const PendingEnvEntry entry = entry_of(app, uniform_source(app, {0.25f, 0.5f, 2.0f, 1.0f}));
  app.world().insert_resource(PendingEnvPrefilter{entry});
  app.update();
  EXPECT_FALSE(unfilled.contains(waiting.diffuse.id()) || unfilled.contains(waiting.specular.id()));
  // This single update may already have drawn the new request, depending on whether its pipelines
  // and source were ready. Either the log says so or both targets are still listed as unfilled.
  EXPECT_TRUE(count(log) > 0 || (unfilled.contains(entry.diffuse.id()) && unfilled.contains(entry.specular.id())))
      << "waiting until written";
  ASSERT_GT(frames_until_processed(app, log), 0);
  EXPECT_TRUE(unfilled.ids.empty()) << "written, the targets light their views";
}

}  // namespace
}  // namespace render_toolkit_test
