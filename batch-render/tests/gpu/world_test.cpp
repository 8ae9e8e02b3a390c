/*
 * Checks how a batch is put together from marked cameras and meshes: tile sizes, the camera limit,
 * the group mask, removal of worlds, shut-down and where batched cameras present. No pixels are
 * read. Apart from the direct checks of available_presentation_target, a test spawns its entities,
 * runs app.update() so that the batch is built or refused, then looks at BatchedWorld,
 * BatchRenderOutputs and the components of the batched entities. The fixture's observer adds to
 * builds at each BatchWorldEvent, so its length tells how often a batch was built.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/window.hpp"
#include "basic_render/resolve.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/multi_view.hpp"
#include "batch_render/plugin.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace batch_render {
namespace {

using namespace app_framework;

class BatchWorldTest : public app_framework_testing::GpuTest {
protected:
  app::App& batch_app() {
    auto& app = make_app();
    app.add_plugins(transform::TransformPlugin{});
    app.add_plugins(pbr::PbrPlugin{});
    app.add_plugins(BatchRenderPlugin{});
    // Registered before the first update, so the first build is recorded too. One entry is one
    // build, its value the number of outputs.
    ecs::add_observer<BatchWorldEvent>(app.world(), [this](const ecs::Trigger<BatchWorldEvent>& t, ecs::Commands&) {
      builds.push_back(t.event.output_count);
    });
    return app;
  }
  void spawn_camera(app::App& app, std::size_t world, std::size_t index, std::size_t width = 64, std::size_t height = 64,
                    render::RenderTarget target = {}) {
    render::Camera camera;
    camera.is_active = false;
    camera.target = std::move(target);
    app.world().spawn(camera, transform::Transform::from_xyz(static_cast<float>(world), 0, 3),
                      render::Projection{render::PerspectiveProjection{}},
                      BatchableCamera{world, index, width, height, BatchOutputFormat::Rgb});
  }
  // A mesh stands at x = world, y = visual, so a transform read back later tells which world it
  // came from, even after the worlds are renumbered.
  void spawn_mesh(app::App& app, std::size_t world, std::size_t visual, std::uint32_t group = 0) {
    auto mesh = app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.1f, 0.1f, 0.1f}));
    auto material = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(pbr::StandardMaterial{});
    app.world().spawn(mesh::Mesh3d{mesh}, pbr::MeshMaterial3d<pbr::StandardMaterial>{material},
                      transform::Transform::from_xyz(static_cast<float>(world), static_cast<float>(visual), 0),
                      BatchableMesh{world, visual, group});
  }
  const BatchedWorld& batched(app::App& app) { return app.world().resource<BatchedWorld>(); }
  const BatchRenderOutputs& outputs(app::App& app) { return app.world().resource<BatchRenderOutputs>(); }
  /// The batched mesh of `visual`: its per-world transforms.
  const basic_render::BatchedTransform& transforms(app::App& app, std::size_t visual) {
    // Needs a built batch with this visual: at() throws when the visual has no batched mesh.
    return *app.world().get<basic_render::BatchedTransform>(batched(app).meshes.at(visual));
  }

  std::vector<std::size_t> builds;
};

TEST_F(BatchWorldTest, ASquareOutputOfTheSmallerSideKeepsTheCamerasAspect) {
  auto& app = batch_app();
  for (std::size_t w = 0; w < 4; ++w) {
    spawn_camera(app, w, 0, 640, 480);
    spawn_mesh(app, w, 0);
  }
  app.update();
  ASSERT_EQ(outputs(app).images.size(), 1u);
  // The smaller side gives a square tile of 480, and four worlds make 2 × 2 tiles: 2 · 480 = 960
  // each way.
  EXPECT_EQ(outputs(app).images[0].width, 960u);
  EXPECT_EQ(outputs(app).images[0].height, 960u);
  EXPECT_EQ(outputs(app).images[0].tiles_per_row, 2u);
  ASSERT_EQ(batched(app).cameras.size(), 1u);
  const auto& camera = *app.world().get<basic_render::BatchedCamera>(batched(app).cameras[0]);
  EXPECT_EQ(camera.physical_size, (basic_render::PixelPair{480, 480}));
  ASSERT_TRUE(camera.clip_from_view);
  // In a perspective matrix (1, 1) / (0, 0) is the width over the height of the view. The tile is
  // square, yet the ratio stays 640 / 480 = 1.333, so the wide view is squeezed into the tile and
  // not cropped.
  EXPECT_NEAR((*camera.clip_from_view)(1, 1) / (*camera.clip_from_view)(0, 0), 640.0f / 480.0f, 1e-5f);
  EXPECT_EQ(camera.view_from_worlds.size(), 4u);
  // The four cameras share index 0, so they become one batched camera with one output, made in one
  // build.
  EXPECT_EQ(builds, (std::vector<std::size_t>{1}));
}

TEST_F(BatchWorldTest, FourCamerasAWorldAreTooManyAndNothingIsBuilt) {
  tarven_log_testing::LogCapture log(spdlog::level::err);
  auto& app = batch_app();
  // The limit holds for each world by itself: the message names the 4 cameras of one world, not
  // the 8 spawned.
  for (std::size_t w = 0; w < 2; ++w)
    for (std::size_t c = 0; c < 4; ++c) spawn_camera(app, w, c);
  spawn_mesh(app, 0, 0);
  std::vector<std::string> failures;
  // A refused build ends in this event in place of BatchWorldEvent, which is why builds stays
  // empty.
  ecs::add_observer<BatchBuildFailedEvent>(app.world(),
                                           [&](const ecs::Trigger<BatchBuildFailedEvent>& t, ecs::Commands&) {
                                             failures.push_back(t.event.message);
                                           });
  app.update();
  // The count found in one world, and the most a world may have.
  const std::string refusal = "Too many scene cameras : 4 in one model (Valid count : 3). Failed to enable batch render "
                              "mode.";
  EXPECT_NE(log.text().find(refusal), std::string::npos) << log.text();
  EXPECT_EQ(failures, std::vector<std::string>{refusal}) << "the observers hear the logged text";
  EXPECT_TRUE(outputs(app).images.empty());
  EXPECT_TRUE(batched(app).cameras.empty());
  EXPECT_TRUE(batched(app).meshes.empty());
  EXPECT_TRUE(builds.empty());
}

TEST_F(BatchWorldTest, VisualsOutsideTheGroupMaskGetNoBatchedMesh) {
  auto& app = batch_app();
  for (std::size_t w = 0; w < 2; ++w) {
    spawn_camera(app, w, 0);
    // Mask 15 is 1111 in binary, bits 0 to 3: group 3 passes (15 & 8 = 8), group 4 does not (15 &
    // 16 = 0).
    spawn_mesh(app, w, 0, 3);
    spawn_mesh(app, w, 1, 4);
  }
  app.update();
  EXPECT_TRUE(batched(app).meshes.contains(0));
  EXPECT_FALSE(batched(app).meshes.contains(1)) << "group 4 is not in the default mask 15";
}

TEST_F(BatchWorldTest, RemovingAWorldRebuildsTheRestWithLaterWorldsMovedDown) {
  auto& app = batch_app();
  for (std::size_t w = 0; w < 3; ++w) {
    spawn_camera(app, w, 0);
    spawn_mesh(app, w, 0);
  }
  app.update();
  app.update();  // transforms propagated and synchronised
  ASSERT_EQ(transforms(app, 0).transforms.size(), 3u);
  EXPECT_FLOAT_EQ(transforms(app, 0).transforms[2].translation.x(), 2.0f);

  // Worlds 0 and 2 remain. World 2 becomes world 1 but keeps its pose, so x = 2 is then found at
  // index 1.
  ecs::trigger(app.world(), RemoveOneWorldEvent{1});
  app.update();
  EXPECT_EQ(outputs(app).world_count, 2u);
  EXPECT_EQ(outputs(app).images[0].tiles_per_row, 2u);
  ASSERT_EQ(transforms(app, 0).transforms.size(), 2u);
  EXPECT_FLOAT_EQ(transforms(app, 0).transforms[1].translation.x(), 2.0f) << "world 2 is in tile 1";
  // One build at the first update and one after the removal; the update in between caused none.
  EXPECT_EQ(builds.size(), 2u);
}

TEST_F(BatchWorldTest, AfterTheShutDownNothingIsBuiltAgain) {
  auto& app = batch_app();
  spawn_camera(app, 0, 0);
  spawn_mesh(app, 0, 0);
  app.update();
  ASSERT_EQ(outputs(app).images.size(), 1u);
  // Copied by value, because outputs returns a reference to the live resource, which the shut-down
  // changes.
  const std::uint32_t generation = outputs(app).generation;

  ecs::trigger(app.world(), ShutDownBatchRenderEvent{});
  app.update();
  EXPECT_TRUE(outputs(app).images.empty());
  EXPECT_EQ(outputs(app).world_count, 0u);
  EXPECT_NE(outputs(app).generation, generation);
  EXPECT_TRUE(batched(app).cameras.empty());
  // Fresh entities for another world give the batch something to build; builds still keeps just
  // its one entry from before the shut-down.
  spawn_camera(app, 1, 0);
  spawn_mesh(app, 1, 0);
  app.update();
  EXPECT_TRUE(outputs(app).images.empty());
  EXPECT_TRUE(batched(app).cameras.empty());
  EXPECT_EQ(builds.size(), 1u);
}

// Each camera index presents where its first world's camera draws, when that target
// exists and no other index draws there too.
TEST_F(BatchWorldTest, BatchedCamerasPresentWhereTheirFirstWorldsCameraDrawsUnlessAnotherDoesToo) {
  tarven_log_testing::LogCapture log(spdlog::level::err);
  auto& app = batch_app();
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  const auto own = images.add(image::Image::render_target(32, 32, render::TextureFormat::Rgba8Unorm));
  const auto shared = images.add(image::Image::render_target(32, 32, render::TextureFormat::Rgba8Unorm));
  // Despawned at once, so it names an entity that no longer exists. The cameras of world 1 target
  // it, which shows that later worlds have no say in where a batched camera presents.
  const ecs::Entity gone = app.world().spawn();
  app.world().despawn(gone);
  // Index 0 has an image of its own, with scale 2.0 to show that the scale is carried over with
  // the handle; indices 1 and 2 collide on the shared image.
  const render::RenderTarget first_world[] = {render::ImageTarget{own, 2.0f}, render::ImageTarget{shared, 1.0f},
                                              render::ImageTarget{shared, 1.0f}};
  for (std::size_t w = 0; w < 2; ++w) {
    for (std::size_t c = 0; c < 3; ++c)
      spawn_camera(app, w, c, 64, 64, w == 0 ? first_world[c] : render::RenderTarget{render::WindowTarget{gone}});
    spawn_mesh(app, w, 0);
  }
  app.update();
  ASSERT_EQ(batched(app).cameras.size(), 3u);
  const auto presented = [&](std::size_t index) -> const render::RenderTarget& {
    return app.world().get<render::Camera>(batched(app).cameras[index])->target; };
  const auto* image = std::get_if<render::ImageTarget>(&presented(0));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->handle.id(), own.id());
  EXPECT_EQ(image->scale_factor, 2.0f);
  // Set on the camera that presents, even though the outputs here are Rgb; the conflicting cameras
  // below have no such key.
  EXPECT_EQ(*app.world().get<basic_render::ViewResolveKey>(batched(app).cameras[0]),
            basic_render::ViewResolveKey::ColorfulSegmentation);
  const std::string expected = fmt::format(
      "Multiple logical batch cameras (2) target {}; presentation is disabled for every conflicting camera",
      describe_target(render::ImageTarget{shared, 1.0f}));
  EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
  // Both colliding cameras lose the target, not just the second. They get a surfaceless target as
  // wide as their output: two worlds of 64 give 2 · 64 = 128.
  for (std::size_t index : {1u, 2u}) {
    const auto* surfaceless = std::get_if<render::SurfacelessTarget>(&presented(index));
    ASSERT_TRUE(surfaceless) << "camera " << index;
    EXPECT_EQ(surfaceless->width, outputs(app).images[index].width);
    EXPECT_FALSE(app.world().has<basic_render::ViewResolveKey>(batched(app).cameras[index]));
  }
}

TEST_F(BatchWorldTest, AWindowThatIsGoneOrATargetWithoutSurfaceIsNoPresentationTarget) {
  auto& app = batch_app();
  const ecs::Entity gone = app.world().spawn();
  app.world().despawn(gone);
  const ecs::Entity window = app.world().spawn(window::Window{});
  EXPECT_FALSE(available_presentation_target(render::WindowTarget{gone}, app.world()));
  EXPECT_FALSE(available_presentation_target(render::WindowTarget{app.world().spawn()}, app.world())) << "not a window";
  EXPECT_TRUE(available_presentation_target(render::WindowTarget{window}, app.world()));
  EXPECT_FALSE(available_presentation_target(render::SurfacelessTarget{64, 64}, app.world()));
  EXPECT_FALSE(available_presentation_target(render::ImageTarget{}, app.world())) << "no image";
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  const auto image = images.add(image::Image::render_target(8, 8, render::TextureFormat::Rgba8Unorm));
  EXPECT_TRUE(available_presentation_target(render::ImageTarget{image, 1.0f}, app.world()));
  // The strong handle is still in scope and keeps the image alive, so the refusal hangs on the
  // kind of handle and not on whether the image exists now.
  EXPECT_FALSE(available_presentation_target(render::ImageTarget{image.weak_copy(), 1.0f}, app.world()))
      << "a weak handle does not keep the image";
  EXPECT_EQ(describe_target(render::WindowTarget{window}), fmt::format("window {}v{}", window.index, window.generation));
}

TEST_F(BatchWorldTest, CamerasWithoutAnyWorldLogAnErrorAndBuildNothing) {
  tarven_log_testing::LogCapture log(spdlog::level::err);
  auto& app = batch_app();
  spawn_camera(app, 0, 0);
  spawn_mesh(app, 0, 0);
  app.update();
  // A world index no list has: the lists stay, the count drops to 0.
  ecs::trigger(app.world(), RemoveOneWorldEvent{5});
  app.update();
  EXPECT_NE(log.text().find("but no world: batch render mode is not enabled"), std::string::npos) << log.text();
  EXPECT_TRUE(outputs(app).images.empty());
  EXPECT_TRUE(batched(app).cameras.empty());
  // The entry comes from the first update; the second attempt adds none, yet the outputs of the
  // first are gone.
  EXPECT_EQ(builds.size(), 1u);
}

}  // namespace
}  // namespace batch_render
