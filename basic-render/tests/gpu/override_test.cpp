/*
 * Runs the override passes in a live GPU app and checks both the bookkeeping held in the render
 * world and the pixels read back. A test builds its scene in the main world, calls
 * render_overrides until the pipelines are ready, and then looks results up through `twin`,
 * because the caches and components examined there are keyed by render-world entities. Later
 * changes are again made in the main world and reach the render world with the next app.update().
 */
#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/segmentation.hpp"
#include "support/override_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class OverrideTest : public app_framework_testing::GpuTest {};

namespace {

ecs::World& render_world(app::App& app) { return render::render_app(app).world(); }

// The result refers into the live cache, so the tests copy the pipeline id out before they update
// again. `at` throws for a view without an entry, which is the state of a camera in Color mode.
const std::map<ecs::Entity, render::CachedPipelineId>& view_pipelines(app::App& app, const OverrideCamera& camera) {
  return render_world(app).resource<SpecializedOverridePipelineCache>().views.at(twin(app, camera.entity));
}

}  // namespace

TEST_F(OverrideTest, SwitchingFromSegmentationToDepthSpecialisesTheViewAgainWithoutAFragmentStage) {
  auto& app = make_app();
  add_override_plugins(app);
  const ecs::Entity box = spawn_unlit(app, mesh::cuboid({0.3f, 0.3f, 0.3f}), {1, 0, 0}, Eigen::Vector3f::Zero());
  app.world().insert(box, SegmentationTag{2});
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Segmentation);
  ASSERT_TRUE(render_overrides(app));
  const render::CachedPipelineId segmentation = view_pipelines(app, camera).at(twin(app, box));
  // Copied before the mode changes. With one box in one view, the switch must raise the count by
  // exactly one.
  const auto made = render_world(app).resource<OverridePipelines>().specializations;

  app.world().insert(camera.entity, CameraRenderMode::Depth);
  // A single update rather than render_overrides, which runs several frames and would hide a
  // pipeline that was replaced a frame late.
  app.update();
  const render::CachedPipelineId depth = view_pipelines(app, camera).at(twin(app, box));
  EXPECT_NE(depth, segmentation) << "made again in the frame the mode arrived";
  EXPECT_EQ(render_world(app).resource<OverridePipelines>().specializations, made + 1);
  ASSERT_TRUE(render_overrides(app));
  // Row 32, column 32 is element 2080 of the 64×64 image. The eye is at z = 3 and the box's front
  // face at z = 0.3, hence 2.7.
  EXPECT_NEAR(read_depth(app, camera).at(32 * side + 32), 2.7f, 3e-5f) << "the box's face, 2.7 m ahead";

  // What the two pipelines were made from.
  const OverridePipelineSpecializer specializer{render_world(app).resource<OverridePipeline>()};
  const mesh::MeshVertexLayoutKey layout = mesh::cuboid({1, 1, 1}).layout_key();
  const auto depth_descriptor = specializer.specialize({"m", {}, 0, CameraRenderMode::Depth}, layout);
  EXPECT_FALSE(depth_descriptor.fragment.has_value());
  EXPECT_TRUE(depth_descriptor.targets.empty());
  // This stops the test on a mismatch because the next line indexes group 3.
  ASSERT_EQ(depth_descriptor.layout.bind_group_layouts.size(), 4u);
  EXPECT_TRUE(depth_descriptor.layout.bind_group_layouts[3]->entries().empty()) << "the empty group 3";
  const auto ids_descriptor = specializer.specialize({"m", {}, 0, CameraRenderMode::Segmentation}, layout);
  ASSERT_TRUE(ids_descriptor.fragment.has_value());
  EXPECT_EQ(ids_descriptor.fragment->module, "basic_render/render/segmentation");
  ASSERT_EQ(ids_descriptor.targets.size(), 1u);
  EXPECT_EQ(ids_descriptor.targets[0].format, render::TextureFormat::R32Uint);
  EXPECT_EQ(ids_descriptor.label, "Override Pipeline");
}

TEST_F(OverrideTest, AZeroWidthTurnsTheOverrideOffAndAnEmptyColourImageDrawsNothing) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::cuboid({0.3f, 0.3f, 0.3f}), {1, 0, 0}, Eigen::Vector3f::Zero());
  const OverrideCamera zero_width = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Depth);
  // Set before the first frame, so the render world has not yet received an override for this
  // camera.
  app.world().get_mut<OverridePass>(zero_width.entity).value()->width = 0;
  const OverrideCamera no_image = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Segmentation);
  app.world().get_mut<OverridePass>(no_image.entity).value()->color_image.reset();
  const OverrideCamera colour = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Color);
  ASSERT_TRUE(render_overrides(app));
  ecs::World& render = render_world(app);
  EXPECT_FALSE(render.has<OverridePass>(twin(app, zero_width.entity)));
  EXPECT_FALSE(render.has<OverrideDepthTexture>(twin(app, zero_width.entity)));
  EXPECT_TRUE(render.has<OverrideDepthTexture>(twin(app, colour.entity))) << "a colour camera keeps its depth texture";
  EXPECT_FALSE(render.resource<SpecializedOverridePipelineCache>().views.contains(twin(app, colour.entity)));
  // Each of the three cameras drops out for its own reason: zero width, no colour image, and Color
  // mode.
  EXPECT_EQ(render.resource<OverridePassCounts>().passes, 0u) << "no camera has anything to draw";
  EXPECT_EQ(render.resource<OverridePassCounts>().depth_conversions, 0u);
  const auto picture = app_framework_testing::screenshot(app, zero_width.target);
  ASSERT_TRUE(picture);
  // Byte 8320 is the red channel of the centre pixel. A resolved depth would be near / distance =
  // 0.1 / 2.7 there, about 9 instead of 255.
  EXPECT_EQ(std::to_integer<int>(picture->data.at(4 * (32 * side + 32))), 255) << "its own red box: not resolved";

  // Given its size, the first camera draws and converts every frame.
  app.world().get_mut<OverridePass>(zero_width.entity).value()->width = side;
  ASSERT_TRUE(render_overrides(app));
  // A copy, taken once the pipelines have settled, so that the one update after it accounts for
  // exactly one pass and one conversion.
  const auto counts = render.resource<OverridePassCounts>();
  app.update();
  EXPECT_EQ(render.resource<OverridePassCounts>().passes, counts.passes + 1);
  EXPECT_EQ(render.resource<OverridePassCounts>().depth_conversions, counts.depth_conversions + 1);
}

}  // namespace basic_render_test
