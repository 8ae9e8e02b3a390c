// Visibility of whole scenes and of geometry groups.

#include <memory>

#include "tarven_render/client/render_app.hpp"
#include "tarven_render/render/change_scene_state_cmd.hpp"
#include "tarven_render/render/display_group_state.hpp"
#include "tarven_render/render/set_geom_group_vis.hpp"

namespace tarven_render::client {

// Only queues the change; it takes effect when the frame that carries it is applied to the world.
void RenderApp::set_all_scenes(bool visible) {
  states_.require_mut<command::CommandQueue>().push(
      std::make_unique<render::ChangeSceneStateCmd>(render::ChangeSceneStateCmd::All{visible}));
}

void RenderApp::set_batch_scenes(std::vector<std::size_t> indices, bool visible) {
  states_.require_mut<command::CommandQueue>().push(
      std::make_unique<render::ChangeSceneStateCmd>(render::ChangeSceneStateCmd::Batch{std::move(indices), visible}));
}

// Returns the mask after the change. With mask 0b0101, showing group 1 gives 0b0111, and hiding
// group 0 after that gives 0b0110.
std::uint32_t RenderApp::set_group_visibility(std::uint32_t group, bool visible) {
  std::uint32_t& mask = states_.require_mut<render::DisplayGroupState>().mask;
  // The remainder keeps the shift below the 32-bit width, where a larger shift would be undefined;
  // group 33 therefore addresses bit 1.
  const std::uint32_t bit = std::uint32_t{1} << (group % 32);
  const std::uint32_t changed = visible ? mask | bit : mask & ~bit;
  // Nothing is queued when the group already has the wanted visibility, so repeated calls cost no
  // commands.
  if (changed == mask) return mask;
  mask = changed;
  states_.require_mut<command::CommandQueue>().push(std::make_unique<render::SetGeomGroupVis>(changed));
  return changed;
}

}  // namespace tarven_render::client
