/*
 * Drives a batched render of two worlds on the GPU and checks how requests to copy its output
 * buffers are served and reported. A test puts entity and buffer-index pairs in `to_request`; a
 * system in Update hands them to SyncRequest, the render world copies the asked outputs into the
 * GpuData buffers, and an observer appends the reported entities to `ready`. The first two tests
 * start from buffers swapped for readable ones filled with a marker byte, so a copy can be told
 * from memory nobody wrote. The last test asks before anything is drawn and so keeps the buffers
 * the plugins made.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"
#include "batch_render/plugin.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "render_toolkit/render_utils/plugin.hpp"

namespace render_toolkit::render_utils {
namespace {

using namespace app_framework;

// The observer and the request system added here capture `this`, so the fixture has to be alive
// whenever the app updates.
class RenderWorldSyncTest : public app_framework_testing::GpuTest {
protected:
  /// Two worlds of a red box, seen by an Rgb and a depth camera, not rendered yet; every
  /// report is recorded in `ready`, and `to_request` is requested in the next frame.
  app::App& batch_app() {
    app::App& app = make_app();
    app.add_plugins(transform::TransformPlugin{});
    app.add_plugins(pbr::PbrPlugin{});
    app.add_plugins(RenderUtilsPlugin{true, true});
    ecs::World& main = app.world();
    // Both worlds use output index 0 for colour and 1 for depth, so four cameras fill two output
    // buffers. The indices in the tests' requests follow this numbering.
    for (std::size_t w = 0; w < 2; ++w) {
      pbr::StandardMaterial material = pbr::StandardMaterial::from_color({1, 0, 0, 1});
      // No light is spawned, so the box has to show its colour without one for the colour output
      // to become non-zero.
      material.unlit = true;
      main.spawn(mesh::Mesh3d{main.resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.5f, 0.5f, 0.5f}))},
                 pbr::MeshMaterial3d<pbr::StandardMaterial>{
                     main.resource<asset::Assets<pbr::StandardMaterial>>().add(std::move(material))},
                 transform::Transform{}, batch_render::BatchableMesh{w, 0, 0});
      for (const auto& [index, product] : {std::pair{std::size_t{0}, batch_render::BatchOutputFormat::Rgb},
                                          std::pair{std::size_t{1}, batch_render::BatchOutputFormat::LinearUnnormalizedDepth}}) {
        render::Camera camera;
        // The cameras are left inactive and still fill the outputs: the batch draws them through
        // BatchableCamera.
        camera.is_active = false;
        main.spawn(camera, transform::Transform::from_xyz(0, 0, 3), render::Projection{render::PerspectiveProjection{}},
                   batch_render::BatchableCamera{w, index, 32, 32, product});
      }
    }
    ecs::add_observer<BufferIsReady>(main, [this](const ecs::Trigger<BufferIsReady>& trigger, ecs::Commands&) {
      ready.push_back(*trigger.target);
    });
    app.add_systems(app::Update, app::system("request buffers", [this](app::ResMut<SyncRequest> sync) {
      // The exchange empties the list as it is read, so each pair is requested once, in the first
      // update after a test sets it, and later frames ask for nothing.
      for (const SyncItem& item : std::exchange(to_request, {})) sync->request(item.entity, item.buffer_index);
    }));
    return app;
  }

  /// The batch app rendered until its export buffers are built and the colour output
  /// holds the red box; the test then swaps the export buffers for buffers it can read.
  app::App& sync_app() {
    app::App& app = batch_app();
    ecs::World& render = render::render_app(app).world();
    // Drawn once the colour output holds the red box.
    const bool drawn = app_framework_testing::update_until(app, [&] {
      const auto* outputs = render.get_resource<batch_render::ComputeStorageBuffer>();
      // In early frames either resource can be absent and the buffer list short, so this returns
      // before `output_bytes` indexes into it.
      if (!outputs || outputs->buffers.size() != 2 || !render.contains_resource<gpu_ext::GpuData>()) return false;
      const auto bytes = output_bytes(app, 0);
      return std::ranges::any_of(bytes, [](std::byte b) { return b != std::byte{0}; });
    });
    EXPECT_TRUE(drawn);
    auto& exports = render.resource<gpu_ext::GpuData>().buffers;
    EXPECT_EQ(exports.size(), 2u);
    // The loop works on references into the render world's own list, so the assignment replaces
    // the buffer the copies go to. The new one takes the old one's size, read before the
    // assignment; CopyDst lets it be filled and copied into, CopySrc lets it be read back.
    for (auto& buffer : exports) {
      buffer = render::Buffer::create(render::render_device(render),
                                      {"readable export", buffer->size(),
                                       render::BufferUsage::Storage | render::BufferUsage::CopyDst |
                                           render::BufferUsage::CopySrc});
      // A non-zero filler separates "nothing was copied" from "an output still all zero was
      // copied".
      const std::vector<std::byte> untouched(buffer->size(), untouched_byte);
      render::write_buffer(render::render_device(render), buffer, 0, untouched);
    }
    return app;
  }

  // Reads the whole output back from the GPU. `index` is not checked, so both resources and their
  // buffers must exist before this or `export_bytes` is called.
  static std::vector<std::byte> output_bytes(app::App& app, std::size_t index) {
    ecs::World& render = render::render_app(app).world();
    const auto& output = render.resource<batch_render::ComputeStorageBuffer>().buffers[index].buffer;
    return render::read_buffer(render::render_device(render), output, 0, output->size());
  }
  static std::vector<std::byte> export_bytes(app::App& app, std::size_t index) {
    ecs::World& render = render::render_app(app).world();
    const auto& buffer = render.resource<gpu_ext::GpuData>().buffers[index];
    return render::read_buffer(render::render_device(render), buffer, 0, buffer->size());
  }

  static constexpr std::byte untouched_byte{0xab};
  std::vector<SyncItem> to_request;
  std::vector<ecs::Entity> ready;
};

TEST_F(RenderWorldSyncTest, TwoRequestsOfOneFrameAreReportedInOrderInTheNextFrameWithTheOutputsCopied) {
  app::App& app = sync_app();
  ASSERT_FALSE(HasFailure());
  // Idle frames first, so that a report made without a request would show up before any is sent.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_TRUE(ready.empty()) << "no request, no report";

  const ecs::Entity first = app.world().spawn_empty(), second = app.world().spawn_empty();
  // The later entity and the higher index come first, so the order expected below can't arise from
  // sorting by either.
  to_request = {{second, 1}, {first, 0}};
  // This update only passes the requests on and records the copies; the reports arrive at the
  // start of the following one.
  app.update();
  EXPECT_TRUE(ready.empty()) << "reported in the next frame's pre-update";
  app.update();
  EXPECT_EQ(ready, (std::vector<ecs::Entity>{second, first}));
  // Being reported marks the entity for cleanup but leaves it alive for the rest of that frame;
  // the next update removes it.
  EXPECT_TRUE(app.world().has<PendingCleanupEntity>(first));
  // The copies were recorded after the linearisation of the frame that asked.
  EXPECT_EQ(export_bytes(app, 0), output_bytes(app, 0));
  EXPECT_EQ(export_bytes(app, 1), output_bytes(app, 1));
  app.update();
  EXPECT_FALSE(app.world().is_alive(first));
  EXPECT_FALSE(app.world().is_alive(second));
  // Still two after a further frame: a request is reported once, not again while its entity is
  // cleaned up.
  EXPECT_EQ(ready.size(), 2u);
}

TEST_F(RenderWorldSyncTest, AnIndexBeyondTheBuffersIsReportedAndCopiesNothing) {
  app::App& app = sync_app();
  ASSERT_FALSE(HasFailure());
  const ecs::Entity beyond = app.world().spawn_empty();
  // With two buffers the valid indices are 0 and 1, so 2 is the first one out of range. The entity
  // is still reported, so whoever waits for it is not left hanging.
  to_request = {{beyond, 2}};
  app.update();
  app.update();
  EXPECT_EQ(ready, std::vector<ecs::Entity>{beyond});
  for (std::size_t i = 0; i < 2; ++i) {
    const auto bytes = export_bytes(app, i);
    EXPECT_TRUE(std::ranges::all_of(bytes, [](std::byte b) { return b == untouched_byte; })) << "export " << i;
  }
}

TEST_F(RenderWorldSyncTest, ARequestBeforeTheBatchDrewIsHeldUntilTheFrameThatWritesItsOutput) {
  // Uses `batch_app`, since `sync_app` returns only after the colour output was drawn and the
  // request here has to come earlier.
  app::App& app = batch_app();
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity early = app.world().spawn_empty();
  to_request = {{early, 0}};
  std::size_t unwritten_frames = 0;
  bool reported_unwritten = false;
  const bool reported = app_framework_testing::update_until(app, [&] {
    const auto* outputs = render.get_resource<batch_render::ComputeStorageBuffer>();
    const bool written = outputs && outputs->buffers.size() == 2 && outputs->buffers[0].linearized;
    if (!written) ++unwritten_frames;
    // Latches: once a report is seen while output 0 is missing or not linearised, the value stays
    // true, even if the output is written by the next check.
    reported_unwritten = reported_unwritten || (!written && !ready.empty());
    return !ready.empty();
  });
  ASSERT_TRUE(reported);
  EXPECT_GT(unwritten_frames, 0u) << "the request came before the output was written";
  EXPECT_FALSE(reported_unwritten);
  EXPECT_EQ(ready, std::vector<ecs::Entity>{early});
  // What was copied is the drawn box, not the empty buffer.
  const auto bytes = output_bytes(app, 0);
  EXPECT_TRUE(std::ranges::any_of(bytes, [](std::byte b) { return b != std::byte{0}; }));
}

}  // namespace
}  // namespace render_toolkit::render_utils
