/*
 * Steps through the export hand-shake on a bare ecs::World, with no app and no render world.
 * Requests gather in SyncRequest, reports arrive over a channel, main_world_sync_from_render_world
 * turns them into BufferIsReady triggers, and reset_sync_request despawns the entities and empties
 * the request. The later tests check how buffer descriptions are derived from the batch outputs
 * and when a build event stores them.
 */
#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_utils {
namespace {

using namespace app_framework;

TEST(SyncRequest, ARequestAppendsMarksPendingAndStampsTheTime) {
  SyncRequest sync;
  const auto before = std::chrono::steady_clock::now();
  sync.request(ecs::Entity{3, 0}, 1);
  sync.request(ecs::Entity{4, 0}, 0);
  EXPECT_TRUE(sync.pending);
  EXPECT_EQ(sync.requests, (std::vector<SyncItem>{{ecs::Entity{3, 0}, 1}, {ecs::Entity{4, 0}, 0}}));
  // Stops the test when no time was stamped, since the next line dereferences it. The clock is
  // monotonic, so the comparison cannot fail through a clock change, and an equal reading passes.
  ASSERT_TRUE(sync.requested_at);
  EXPECT_GE(*sync.requested_at, before);
}

/// A main world with the sync's resources, and the order of BufferIsReady triggers.
struct SyncWorld {
  ecs::World world;
  // Must stay declared after world: its initializer calls open(), which already inserts resources
  // into world.
  tarven_utils::channel::Sender<SyncItems> sender;
  std::vector<ecs::Entity> ready;

  SyncWorld() : sender(open()) {}
  // Puts the receiver into the world and hands back the sender, so a test plays the render world's
  // part. The observer captures this, so a SyncWorld must stay where it was built. It touches
  // ready only when a trigger fires, which is after construction.
  tarven_utils::channel::Sender<SyncItems> open() {
    auto [tx, rx] = tarven_utils::channel::unbounded<SyncItems>();
    world.insert_resource(SyncRequest{});
    world.insert_resource(MainWorldSync{std::move(rx)});
    ecs::add_observer<BufferIsReady>(world, [this](const ecs::Trigger<BufferIsReady>& trigger, ecs::Commands&) {
      ASSERT_TRUE(trigger.target);
      // Marked for clean-up before its observers run.
      EXPECT_TRUE(world.has<PendingCleanupEntity>(*trigger.target));
      ready.push_back(*trigger.target);
    });
    return tx;
  }
};

TEST(MainWorldSync, EveryReportedItemIsNotifiedInOrderAndDespawnedAtTheNextReset) {
  SyncWorld sync;
  const ecs::Entity a = sync.world.spawn_empty(), b = sync.world.spawn_empty(), c = sync.world.spawn_empty();
  main_world_sync_from_render_world(sync.world);
  EXPECT_TRUE(sync.ready.empty()) << "nothing reported, nothing notified";

  // Two messages wait when the sync runs once, so it has to drain the channel and not take just
  // one. Listing b before a shows that the order is that of the reports, not that of spawning.
  sync.sender.send({{b, 0}, {a, 7}});
  sync.sender.send({{c, 1}});
  main_world_sync_from_render_world(sync.world);
  EXPECT_EQ(sync.ready, (std::vector<ecs::Entity>{b, a, c}));

  // Leaves a request open, so the reset has something to clear besides the reported entities.
  sync.world.resource<SyncRequest>().request(a, 2);
  reset_sync_request(sync.world);
  EXPECT_FALSE(sync.world.is_alive(a));
  EXPECT_FALSE(sync.world.is_alive(b));
  EXPECT_FALSE(sync.world.is_alive(c));
  EXPECT_TRUE(sync.world.resource<SyncRequest>().requests.empty());
  EXPECT_FALSE(sync.world.resource<SyncRequest>().pending);
}

// Describes a square image of side pixels with tiles tiles in a row, so one tile measures side /
// tiles: 192 / 3 = 64.
batch_render::BatchRenderImage output(std::uint32_t side, std::uint32_t tiles, batch_render::BatchOutputFormat product) {
  batch_render::BatchRenderImage image;
  image.width = image.height = side;
  image.tiles_per_row = tiles;
  image.product = product;
  return image;
}

TEST(ExportBufferDescs, OneBufferPerOutputWithItsProductsChannels) {
  using enum batch_render::BatchOutputFormat;
  batch_render::BatchRenderOutputs outputs;
  outputs.world_count = 5;
  outputs.images = {output(192, 3, Rgb), output(192, 3, RgbDepth), output(128, 2, Rgba),
                    output(128, 2, LinearUnnormalizedDepth), output(64, 1, Segmentation)};
  const auto descs = export_buffer_descs(outputs);
  // Columns are size in bytes, batch, tile width, tile height and channels. The size covers the
  // whole image at 4 bytes a channel: 192 * 192 * 3 * 4 = 442368. The batch is world_count as it
  // stands, even for the 128-pixel images, whose 2 x 2 tiles are fewer than the 5 worlds.
  const std::vector<std::array<std::uint64_t, 5>> expected = {{192 * 192 * 3 * 4, 5, 64, 64, 3},
                                                              {192 * 192 * 4 * 4, 5, 64, 64, 4},
                                                              {128 * 128 * 4 * 4, 5, 64, 64, 4},
                                                              {128 * 128 * 1 * 4, 5, 64, 64, 1},
                                                              {64 * 64 * 1 * 4, 5, 64, 64, 1}};
  ASSERT_EQ(descs.size(), expected.size());
  for (std::size_t i = 0; i < descs.size(); ++i) {
    const auto& d = descs[i];
    EXPECT_EQ((std::array<std::uint64_t, 5>{d.size, d.batch, d.width, d.height, d.channels}), expected[i]) << "output " << i;
  }
  // With no tiles in a row there is no tile size to derive (64 / 0), so a Fault is expected
  // instead of a description.
  outputs.images.push_back(output(64, 0, Rgb));
  EXPECT_THROW(export_buffer_descs(outputs), tarven_utils::Fault);
}

TEST(ObserveBatchWorldBuild, ABuildRequestsTheExportBuffersOnceAndOtherKindsNothing) {
  ecs::World world;
  batch_render::BatchRenderOutputs outputs;
  outputs.world_count = 2;
  outputs.images = {output(128, 2, batch_render::BatchOutputFormat::Rgb)};
  world.insert_resource(outputs);
  ecs::add_observer<batch_render::BatchWorldEvent>(world, &observe_batch_world_build);

  // The first number is the kind of event, and only 0 counts as a build. Kind 1 must leave the
  // world without a descriptor.
  ecs::trigger(world, batch_render::BatchWorldEvent{1, 1});
  EXPECT_FALSE(world.contains_resource<gpu_ext::ExportDescriptor>());
  ecs::trigger(world, batch_render::BatchWorldEvent{0, 1});
  ASSERT_TRUE(world.contains_resource<gpu_ext::ExportDescriptor>());
  const auto& buffers = world.resource<gpu_ext::ExportDescriptor>().buffers;
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0].size, 128u * 128 * 3 * 4);
  EXPECT_EQ(buffers[0].batch, 2u);
  EXPECT_EQ(buffers[0].width, 64u);

  // The second number is checked against the outputs: 2 does not match the single image, and the
  // Fault passes through trigger to the caller.
  EXPECT_THROW(ecs::trigger(world, batch_render::BatchWorldEvent{0, 2}), tarven_utils::Fault)
      << "two views reported, one output built";
}

}  // namespace
}  // namespace render_toolkit::render_utils
