/*
 * Checks on a GPU device how uniform values reach memory that the CPU can also read back. Values
 * are pushed into a dynamic buffer, either directly or by the render app during an update, and
 * read from the buffer's mapping at the frame's base offset plus the value's own dynamic offset.
 * The per-view test needs two updates, because the previous-frame matrices of the second must
 * equal the matrices read after the first. The last test drives a ring allocator whose space comes
 * back once the submission that used it has finished.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/camera.hpp"
#include "app_framework/render/component_uniforms.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/uniform_ring.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
struct Tint {
  float rgba[4];
};
}  // namespace app_framework_test
TARVEN_TYPE_NAME(app_framework_test::Tint, "app_framework_test::Tint");

namespace app_framework_test {

using namespace app_framework::render;

class UniformTest : public GpuTest {};

namespace {

/// The block at dynamic offset `offset` of this frame's values.
template <class T>
T read_back(const DynamicUniformBuffer& uniforms, std::uint32_t offset) {
  // The bytes are copied out, not cast in place, so the offset need not suit T's alignment. Only
  // plain bytes travel, so T must not own memory elsewhere. Read after write_buffer or an app
  // update has filled the mapping.
  T value;
  std::memcpy(static_cast<void*>(&value), uniforms.buffer()->mapped().data() + uniforms.base_offset() + offset,
              sizeof(T));
  return value;
}

}  // namespace

TEST_F(UniformTest, DynamicOffsetsAreAlignedAsAskedButNeverBelowTheDeviceMinimum) {
  const std::uint64_t minimum = device().limits().minUniformBufferOffsetAlignment;
  // With a device minimum of 64, for example, asking for 0, 4 or 64 gives 64, while 256 and 1024
  // are kept as asked.
  for (const std::uint64_t asked : {std::uint64_t{0}, std::uint64_t{4}, minimum, 4 * minimum, std::uint64_t{1024}}) {
    DynamicUniformBuffer uniforms(device(), "aligned", asked);
    EXPECT_EQ(uniforms.alignment(), std::max(asked, minimum)) << "asked " << asked;
    const float values[3] = {1.0f, 2.0f, 3.0f};
    std::uint32_t previous = 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t offset = uniforms.push(values[i]);
      EXPECT_EQ(offset % uniforms.alignment(), 0u);
      // The first offset has no predecessor. After it, a four-byte float takes one whole alignment
      // step, so offsets grow by 256 when the alignment is 256.
      if (i > 0) {
        EXPECT_EQ(offset - previous, uniforms.alignment());
      }
      previous = offset;
    }
    uniforms.write_buffer(device());
    // The base offset must be aligned as well: a value is found at base plus dynamic offset, and
    // that sum is aligned only if both parts are.
    EXPECT_EQ(uniforms.base_offset() % uniforms.alignment(), 0u);
    EXPECT_EQ(read_back<float>(uniforms, previous), 3.0f);
  }
}

TEST_F(UniformTest, EachEntitysComponentIsWrittenAtItsOwnOffset) {
  auto& app = make_app();
  app.add_plugins(UniformComponentPlugin<Tint>{});
  // The entities are spawned straight into the render world, so no extraction from the main world
  // takes part in this test.
  auto& render = render_app(app).world();
  const auto red = render.spawn(Tint{{1, 0, 0, 1}});
  const auto blue = render.spawn(Tint{{0, 0, 1, 0.5f}});
  app.update();
  const auto& uniforms = render.resource<ComponentUniforms<Tint>>().uniforms;
  const auto red_offset = render.get<DynamicUniformIndex<Tint>>(red)->offset;
  const auto blue_offset = render.get<DynamicUniformIndex<Tint>>(blue)->offset;
  EXPECT_NE(red_offset, blue_offset);
  EXPECT_EQ(read_back<Tint>(uniforms, red_offset).rgba[0], 1.0f);
  const Tint read_blue = read_back<Tint>(uniforms, blue_offset);
  EXPECT_EQ(read_blue.rgba[2], 1.0f);
  EXPECT_EQ(read_blue.rgba[3], 0.5f);
}

TEST_F(UniformTest, AViewCarriesItsMatricesTheLastFramesMatricesJitterAndMipBias) {
  auto& app = make_app();
  const auto target = add_target_image(app, 40, 20);
  Camera camera;
  camera.target = ImageTarget{target, 1.0f};
  app_framework::transform::GlobalTransform first;
  first.affine.translate(Eigen::Vector3f(0, 0, 5));
  const auto entity = app.world().spawn(camera, first);
  app.update();
  // The first update has created the camera's counterpart in the render world. Its id is kept, as
  // the same counterpart must serve the second update.
  const auto twin = app.world().get<RenderEntity>(entity)->id;
  auto& render = render_app(app).world();
  // Copied by value before the second update, which writes new view values.
  const Eigen::Matrix4f first_clip_from_world =
      read_back<ViewUniform>(render.resource<ViewUniforms>().views, render.get<ViewUniformOffset>(twin)->view)
          .clip_from_world;

  // The camera moves one unit along x so that the two frames have different matrices. Without the
  // move, a previous-view block holding the current matrix would pass too.
  app_framework::transform::GlobalTransform second;
  second.affine.translate(Eigen::Vector3f(1, 0, 5));
  app.world().insert(entity, second);
  app.world().insert(entity, TemporalJitter{{0.5f, -0.25f}});
  app.world().insert(entity, MipBias{-1.0f});
  app.update();
  const ViewUniformOffset offset = *render.get<ViewUniformOffset>(twin);
  const auto view = read_back<ViewUniform>(render.resource<ViewUniforms>().views, offset.view);
  const auto previous = read_back<PreviousViewData>(render.resource<ViewUniforms>().previous_views, offset.previous);
  EXPECT_TRUE(previous.clip_from_world.isApprox(first_clip_from_world));
  EXPECT_TRUE(view.world_position.isApprox(Eigen::Vector4f(1, 0, 5, 1)));
  // Jitter in NDC is 2·offset/size: (2·0.5/40, 2·(−0.25)/20); the unjittered matrix lacks it.
  EXPECT_FLOAT_EQ(view.jitter_mip_bias.x(), 0.025f);
  EXPECT_FLOAT_EQ(view.jitter_mip_bias.y(), -0.025f);
  EXPECT_FLOAT_EQ(view.jitter_mip_bias.z(), -1.0f);
  // Dividing by w gives NDC, where the jitter shows as a plain shift. In clip space the same shift
  // would be scaled by w.
  const Eigen::Vector4f point(1, 0, 0, 1);
  const Eigen::Vector4f jittered = view.clip_from_world * point, plain = view.unjittered_clip_from_world * point;
  EXPECT_NEAR(jittered.x() / jittered.w() - plain.x() / plain.w(), 0.025f, 1e-6f);
  EXPECT_NEAR(jittered.y() / jittered.w() - plain.y() / plain.w(), -0.025f, 1e-6f);
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST_F(UniformTest, ARingReusesAFramesSpaceOnlyAfterItsSubmissionFinishedAndGrowsWhenFull) {
  RenderDevice& gpu = device();
  const std::uint64_t align = gpu.limits().minUniformBufferOffsetAlignment;
  // Four pieces of at least 256 bytes, each a multiple of the device alignment, so quarters can be
  // handed out without padding between them.
  UniformRing ring(gpu, "ring", 4 * std::max<std::uint64_t>(align, 256));
  const std::uint64_t quarter = ring.capacity() / 4;
  const auto first = ring.allocate(quarter);
  const auto second = ring.allocate(quarter);
  EXPECT_EQ(first.offset, 0u);
  EXPECT_EQ(second.offset, quarter);
  // The frame is read by a submission that has not finished yet.
  CommandEncoder encoder(gpu, "reader");
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  const std::uint64_t serial = gpu.submit(std::move(commands));
  // Ties both quarters allocated so far to the submission, so they stay taken until it is known to
  // be finished.
  ring.end_frame(serial);
  EXPECT_EQ(ring.allocate(quarter).offset, 2 * quarter);
  // The third quarter is tied to the same submission, so a single wait releases both frames.
  ring.end_frame(serial);
  gpu.wait_for(serial);
  // Both frames are done: the ring starts over at the front.
  EXPECT_EQ(ring.allocate(quarter).offset, 0u);
  const auto old_buffer = ring.buffer();
  // The argument is computed before the call, so this asks for twice the old capacity. No free
  // space can hold that, and the ring has to move to a larger buffer, starting at its front.
  const auto big = ring.allocate(2 * ring.capacity());
  EXPECT_NE(ring.buffer(), old_buffer);
  EXPECT_EQ(big.offset, 0u);
  EXPECT_GE(ring.capacity(), big.bytes.size());
}

}  // namespace app_framework_test
