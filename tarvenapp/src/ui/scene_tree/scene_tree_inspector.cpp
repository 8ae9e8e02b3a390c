/*
 * Draws the scene tree panel and passes its clicks on as messages. In each frame the view state is
 * first matched to the current model, the panel is then drawn from it while clicks queue events in
 * the same state, and the queue is written out at the end. Without a model only a short text is
 * shown.
 */
#include "tarvenapp/ui/scene_tree/scene_tree_inspector.hpp"

#include <imgui.h>

#include <utility>
#include <vector>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "tarvenapp/ui/panel_font.hpp"
#include "tarvenapp/ui/scene_tree/scene_counts.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"
#include "tarvenapp/ui/scene_tree/tree_contents.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::scene_tree {

namespace {

namespace ecs = app_framework::ecs;

/// A selectable that stays as wide as its text and flips `value` when clicked.
void toggle_button(const char* label, bool& value) {
  if (ImGui::Selectable(label, value, ImGuiSelectableFlags_None, ImVec2(ImGui::CalcTextSize(label).x, 0.0f)))
    value = !value;
}

/// The floating window "Counts", 150 wide and not resizable; closing it clears
/// "Show Counts".
void counts_window(SceneTreeViewState& state, const tarvensim_core::model::Model& model) {
  ImGui::SetNextWindowSize(ImVec2(150.0f, 0.0f), ImGuiCond_Always);
  if (ImGui::Begin("Counts", &state.show_counts, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse))
    draw_scene_counts(state.low_level, model);
  // ImGui requires End even when Begin returned false, as for a hidden window, so it stands
  // outside the condition; the same holds for EndChild in draw_panel.
  ImGui::End();
}

void draw_panel(const ecs::World& world, SceneTreeViewState& state, const tarvensim_core::model::Model& model) {
  toggle_button("Show Counts", state.show_counts);
  if (state.show_counts) counts_window(state, model);
  ImGui::Checkbox("Low Level", &state.low_level);
  ImGui::Checkbox("Unique Name", &state.unique_name);
  ImGui::Checkbox("Geometries", &state.geometries);
  ImGui::Checkbox("Joints", &state.joints);
  ImGui::Checkbox("Expand All", &state.expand_all);
  ImGui::Separator();
  // Must be read before the tree is drawn, because handle_selection_click uses it to choose
  // between toggling a node and replacing the selection.
  state.shift_held = ImGui::GetIO().KeyShift;
  // A size of zero takes all the room left, so the tree scrolls on its own while the controls
  // above stay in place.
  if (ImGui::BeginChild("scene_tree_frame", ImVec2(0.0f, 0.0f), true)) {
    // The tree's body text, in either mode.
    const ScopedPanelFont body(world, PanelText::Body);
    draw_tree_contents(state, model);
  }
  ImGui::EndChild();
}

}  // namespace

void SceneTreeInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<SceneTreeInspector>(app, default_title, false);
  app.world().init_resource<SceneTreeViewState>();
}

void SceneTreeInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  ecs::World& world = ctx.world;
  SceneTreeViewState& state = ecs::named_resource<SceneTreeViewState>(world);
  const tarvensim::TarvenSim* sim = world.get_resource<tarvensim::TarvenSim>();
  if (!sim || !sim->model) {
    ImGui::TextUnformatted("No scene loaded");
    return;
  }
  // Has to come before drawing: nodes are plain indices, so a selection kept from an earlier model
  // would mark unrelated rows in this one.
  state.follow_model_generation(sim->model_generation);
  world.resource_scope<tarvensim::TarvenSim>([&](ecs::World& rest, ecs::Mut<tarvensim::TarvenSim> held) {
    draw_panel(rest, state, *held.read().model);
  });
  // Takes the queue and leaves an empty one behind, so that each event is sent once.
  std::vector<SceneTreeSelectionEvent> events = std::exchange(state.pending_events, {});
  using Events = ecs::Messages<SceneTreeSelectionEvent>;
  // Tested even when nothing was clicked, so a missing registration shows up on the first frame
  // with a model, not at the first click.
  if (!world.contains_resource<Events>()) tarven_utils::fault(app_framework::app::kMissingMessage);
  Events& messages = world.resource<Events>();
  for (const SceneTreeSelectionEvent& event : events) messages.write(event);
}

}  // namespace tarvenapp::ui::scene_tree
