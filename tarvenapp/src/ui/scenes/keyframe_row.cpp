/*
 * Draws a load button and a combo box of keyframe names, and triggers a LoadKeyframeEvent when the
 * button is pressed. A missing config is a fault, but an empty list just draws nothing.
 */
#include "app_framework/ecs/observers.hpp"
#include "sections.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"

namespace tarvenapp::ui::scenes {

void draw_keyframe_row(app_framework::ecs::World& world) {
  auto config = world.get_resource_mut<KeyframeConfig>();
  if (!config) tarven_utils::fault("keyframe config system params should be valid");
  KeyframeConfig& keyframes = config->get_mut();
  if (keyframes.keyframes.empty()) return;
  // Every spawn resets the selection, so an index past the list is a broken invariant.
  const std::size_t drawn = tarven_utils::checked_index(keyframes.selected, keyframes.keyframes.size());
  const bool load = ImGui::Button("Load key");
  ImGui::SameLine();
  if (ImGui::BeginCombo("##Keyframe names", keyframes.keyframes[drawn].c_str())) {
    for (std::size_t i = 0; i < keyframes.keyframes.size(); ++i)
      if (ImGui::Selectable(keyframes.keyframes[i].c_str(), i == keyframes.selected)) keyframes.selected = i;
    ImGui::EndCombo();
  }
  // Sends the index that was shown at the start of the frame, even if the combo has just changed
  // it. It comes last, when the reference to the config is no longer needed.
  if (load) app_framework::ecs::trigger(world, LoadKeyframeEvent{drawn});
}

}  // namespace tarvenapp::ui::scenes
