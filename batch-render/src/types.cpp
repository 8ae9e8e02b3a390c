/*
 * Holds the per-product lookups and the bookkeeping of recorded worlds and outputs. record_entity
 * and remove_world both mark the info dirty, which is what makes build_batch_world rebuild;
 * clear_generated_resources empties the outputs at the start of such a rebuild and on shutdown.
 */
#include "batch_render/types.hpp"

namespace batch_render {

std::uint32_t channel_count(BatchOutputFormat product) {
  switch (product) {
    case BatchOutputFormat::Rgb: return 3;
    case BatchOutputFormat::RgbDepth:
    case BatchOutputFormat::Rgba: return 4;
    case BatchOutputFormat::LinearUnnormalizedDepth:
    case BatchOutputFormat::Segmentation: return 1;
  }
  return 1;
}

std::string_view shader_name(BatchOutputFormat product) {
  switch (product) {
    case BatchOutputFormat::Rgb: return "RGB";
    case BatchOutputFormat::RgbDepth: return "RGBDEPTH";
    case BatchOutputFormat::Rgba: return "RGBA";
    case BatchOutputFormat::LinearUnnormalizedDepth: return "LINEARDEPTH";
    case BatchOutputFormat::Segmentation: return "SEGMENTATION";
  }
  return "RGB";
}

std::string_view variant_name(BatchOutputFormat product) {
  switch (product) {
    case BatchOutputFormat::Rgb: return "Rgb";
    case BatchOutputFormat::RgbDepth: return "RgbDepth";
    case BatchOutputFormat::Rgba: return "Rgba";
    case BatchOutputFormat::LinearUnnormalizedDepth: return "LinearUnnormalizedDepth";
    case BatchOutputFormat::Segmentation: return "Segmentation";
  }
  return "Rgb";
}

// Tables and slots grow on demand, so entities may arrive in any order. Mesh index 1 of world 2,
// recorded into an empty info, gives two visuals, the second with slots {none, none, entity}, and
// a world count of 3. Recording the same place again replaces the entity.
void record_entity(BatchWorldInfo& info, app_framework::ecs::Entity entity, std::size_t world_index, bool is_camera,
                   std::size_t index) {
  auto& table = is_camera ? info.cameras : info.meshes;
  if (table.size() <= index) table.resize(index + 1);
  auto& slots = table[index];
  if (slots.size() <= world_index) slots.resize(world_index + 1);
  slots[world_index] = entity;
  info.world_count = std::max(info.world_count, world_index + 1);
  info.dirty = true;
}

// Erasing a slot moves the later worlds down by one: after world 0 of three is removed, the former
// world 1 answers to index 0.
void remove_world(BatchWorldInfo& info, std::size_t world_index) {
  for (auto* table : {&info.meshes, &info.cameras})
    for (auto& slots : *table)
      if (world_index < slots.size()) slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(world_index));
  if (info.world_count > 0) --info.world_count;
  info.dirty = true;
}

void clear_generated_resources(BatchRenderOutputs& outputs) {
  outputs.images.clear();
  outputs.world_count = 0;
  ++outputs.generation;  // unsigned: wraps
}

}  // namespace batch_render
