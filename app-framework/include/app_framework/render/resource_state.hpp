#pragma once

// What the encoder remembers of a buffer or of one mip and layer of a texture: the last
// write and the reads since, so that the next use gets exactly the barrier it needs.

#include <vulkan/vulkan.h>

namespace app_framework::render {

/// One use: the pipeline stages and memory accesses, and whether it writes.
struct Access {
  VkPipelineStageFlags2 stage = VK_PIPELINE_STAGE_2_NONE;
  VkAccessFlags2 access = VK_ACCESS_2_NONE;
  bool writes = false;
};

struct ResourceState {
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;  ///< textures only
  VkPipelineStageFlags2 write_stage = VK_PIPELINE_STAGE_2_NONE;
  VkAccessFlags2 write_access = VK_ACCESS_2_NONE;
  VkPipelineStageFlags2 read_stages = VK_PIPELINE_STAGE_2_NONE;
  VkAccessFlags2 read_accesses = VK_ACCESS_2_NONE;
};

/// The barrier scopes a use needs after `state`, or nothing; `state` becomes the state after it.
struct BarrierScopes {
  VkPipelineStageFlags2 src_stage, dst_stage;
  VkAccessFlags2 src_access, dst_access;
  VkImageLayout old_layout, new_layout;
};

/// A read after a write waits for the write, unless an earlier read at the same stages
/// and accesses already did; a write (or a layout change, which writes) waits for the
/// reads since the last write and for that write.
inline bool next_use(ResourceState& state, const Access& use, VkImageLayout layout, BarrierScopes& out) {
  const bool relayout = layout != state.layout;
  const bool had_write = state.write_stage != VK_PIPELINE_STAGE_2_NONE;
  bool needed;
  if (use.writes || relayout) {
    needed = had_write || state.read_stages != VK_PIPELINE_STAGE_2_NONE || relayout;
    out = {state.write_stage | state.read_stages, use.stage, state.write_access, use.access,
           state.layout, layout};
    state.layout = layout;
    if (use.writes) {
      state.write_stage = use.stage;
      state.write_access = use.access;
      state.read_stages = VK_PIPELINE_STAGE_2_NONE;
      state.read_accesses = VK_ACCESS_2_NONE;
    } else {
      // The layout change is the write this read follows.
      state.write_stage = use.stage;
      state.write_access = VK_ACCESS_2_NONE;
      state.read_stages = use.stage;
      state.read_accesses = use.access;
    }
  } else {
    const bool covered = (state.read_stages & use.stage) == use.stage &&
                         (state.read_accesses & use.access) == use.access;
    needed = had_write && !covered;
    out = {state.write_stage, use.stage, state.write_access, use.access, layout, layout};
    state.read_stages |= use.stage;
    state.read_accesses |= use.access;
  }
  if (out.src_stage == VK_PIPELINE_STAGE_2_NONE) out.src_stage = VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT;
  return needed;
}

}  // namespace app_framework::render
