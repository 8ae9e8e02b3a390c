#pragma once

// Copies of the batch renderer's output buffers into the exported buffers, reported back
// to the main world once the GPU finished them.
//
// Main-world code asks with SyncRequest::request(entity, buffer); SyncRequest is cloned
// into the render world, which records the copies after the linearisation and hands the
// list, once its frame has finished on the GPU, through a tarven-utils channel to the
// main world. The main world then triggers BufferIsReady on each entity (its observers
// read the export buffer) and despawns the entities at the start of the frame after.
//
// Main world:
//   First      render_toolkit::render_utils::reset_sync_request
//   PreUpdate  render_toolkit::render_utils::main_world_sync_from_render_world
//   observer   render_toolkit::render_utils::observe_batch_world_build (BatchWorldEvent)
// Render world, Render schedule:
//   Render     render_toolkit::render_utils::copy_to_export, after the linearisation;
//              a request for an output not linearised yet is held (HeldSyncItems) until
//              the frame that writes it
//   Cleanup    render_toolkit::render_utils::render_world_sync_to_main_world, before the
//              frame is submitted; without a window, render_toolkit::render_utils::manual_poll
//              after it, so that the list arrives in the next main-world frame

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/world.hpp"
#include "batch_render/types.hpp"
#include "gpu_ext/extension.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::render_utils {

/// A buffer to export: the entity to notify and the index of the output buffer.
struct SyncItem {
  app_framework::ecs::Entity entity;
  std::uint64_t buffer_index = 0;
  bool operator==(const SyncItem&) const = default;
};

/// The buffers the main world wants this frame (main world; cloned into the render world).
struct SyncRequest {
  std::vector<SyncItem> requests;
  std::optional<std::chrono::steady_clock::time_point> requested_at;
  bool pending = false;

  void request(app_framework::ecs::Entity entity, std::uint64_t buffer_index);
};

/// Requests whose output the linearisation has not written yet (render world): copied
/// and reported in the first frame that writes it.
struct HeldSyncItems {
  std::vector<SyncItem> items;
};

/// The lists of reported items, from the render world to the main world: an unbounded
/// channel, so that a frame's completion never waits to report.
using SyncItems = std::vector<SyncItem>;

/// The receiving end (main world).
struct MainWorldSync {
  tarven_utils::channel::Receiver<SyncItems> receiver;
};
/// The sending end (render world).
struct RenderWorldSync {
  tarven_utils::channel::Sender<SyncItems> sender;
};

/// On an entity whose buffer was reported ready: despawned at the start of the next frame.
struct PendingCleanupEntity {};

/// Triggered on a request's entity once the frame that copied its buffer finished on the GPU.
struct BufferIsReady {};

/// One export buffer per output of a batch world of `world_count` worlds, in order:
///   channels = channel_count(product), size = width · height · channels · 4 bytes,
///   tile = (width / tiles_per_row, height / tiles_per_row).
/// Faults on an output without tiles.
std::vector<gpu_ext::ExportBufferDesc> export_buffer_descs(const batch_render::BatchRenderOutputs& outputs);

void reset_sync_request(app_framework::ecs::World& main);
void main_world_sync_from_render_world(app_framework::ecs::World& main);
void copy_to_export(app_framework::ecs::World& render);
void render_world_sync_to_main_world(app_framework::ecs::World& render);
/// Waits for every submitted frame, which runs their completion callbacks; faults with
/// "Failed to poll device" when the wait fails.
void manual_poll(app_framework::ecs::World& render);
/// On a successful build (kind 0) queues BuildExportedBufferCmd with export_buffer_descs.
/// Faults when the outputs are not as many as the event reports.
void observe_batch_world_build(const app_framework::ecs::Trigger<batch_render::BatchWorldEvent>& trigger,
                               app_framework::ecs::Commands& commands);

}  // namespace render_toolkit::render_utils

TARVEN_TYPE_NAME(render_toolkit::render_utils::SyncRequest, "render_toolkit::render_utils::SyncRequest");
TARVEN_TYPE_NAME(render_toolkit::render_utils::HeldSyncItems, "render_toolkit::render_utils::HeldSyncItems");
TARVEN_TYPE_NAME(render_toolkit::render_utils::MainWorldSync, "render_toolkit::render_utils::MainWorldSync");
TARVEN_TYPE_NAME(render_toolkit::render_utils::RenderWorldSync, "render_toolkit::render_utils::RenderWorldSync");
TARVEN_TYPE_NAME(render_toolkit::render_utils::PendingCleanupEntity, "render_toolkit::render_utils::PendingCleanupEntity");
TARVEN_TYPE_NAME(render_toolkit::render_utils::BufferIsReady, "render_toolkit::render_utils::BufferIsReady");
