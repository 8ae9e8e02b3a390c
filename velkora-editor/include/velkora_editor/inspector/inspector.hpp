#pragma once

// Inspector controls: the buttons and toggles registered per view identity, drawn at
// the end of every default-drawn view, and what the user did with them: the current
// value of every toggle changed at least once (InspectorState) and this frame's clicks
// and changes (InspectorEvents, emptied at the start of each frame's GUI pass).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/desc.hpp"

namespace velkora_editor::inspector {

/// The controls of one view in insertion order; one per ctrl_id.
class ViewControls {
 public:
  /// Adds `control`, or replaces the one with its id in place.
  void insert(desc::UIControl control);
  /// Removes the control `ctrl_id`, keeping the others' order; whether there was one.
  bool remove(std::uint64_t ctrl_id);
  const std::vector<desc::UIControl>& controls() const { return controls_; }
  bool empty() const { return controls_.empty(); }

 private:
  std::vector<desc::UIControl> controls_;
};

/// View identity text → its controls.
struct InspectorControls {
  std::unordered_map<std::string, ViewControls> views;
};

struct InspectorEvents {
  std::set<std::uint64_t> clicked;
  std::map<std::uint64_t, bool> changed;

  void clear() {
    clicked.clear();
    changed.clear();
  }
  bool operator==(const InspectorEvents&) const = default;
};

struct InspectorState {
  std::map<std::uint64_t, bool> values;

  /// Takes every changed toggle's new value; clicks carry no state.
  void apply_events(const InspectorEvents& events) {
    for (const auto& [id, value] : events.changed) values[id] = value;
  }
  bool operator==(const InspectorState&) const = default;
};

/// Draws the controls registered for `identity` in the current ImGui window and
/// records their use in the Editor resource, which is marked changed only when a
/// control was used. Nothing without InspectorControls or controls for the identity;
/// faults naming Editor when there are controls but no Editor.
void draw_controls(std::string_view identity, app_framework::ecs::World& world);

}  // namespace velkora_editor::inspector

TARVEN_TYPE_NAME(velkora_editor::inspector::InspectorControls, "velkora_editor::inspector::InspectorControls");
