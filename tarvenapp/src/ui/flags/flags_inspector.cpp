/*
 * Draws an inspector that edits the simulation's model in place. Every draw reads the current
 * values from the model's store, so the panel holds no copy between frames. The option rows write
 * through one Options reference, the equality and actuator rows go through atomics, and a new
 * broad phase is installed by replacing the algorithm in the model.
 */
#include "tarvenapp/ui/flags/flags_inspector.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "../writable_sim.hpp"
#include "tarvenapp/ui/flags/broad_phase_choice.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_type.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/inspector/float_array_slider.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"

namespace tarvenapp::ui::flags {

namespace {

namespace query = tarvensim_core::query;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;
using tarvensim_core::model::Model;
using velkora_editor::inspector::toggle_switch::toggle_ui;

// The value column is sized from these labels. A row whose label is missing here and wider than
// all of them would run into its own widget.
constexpr std::array labels{"Gravity",  "Constraints", "Contacts",    "FrictionLoss",    "Limit",
                            "Equality", "Actuators",   "Solver Type", "Broad Phase Type"};
constexpr std::array solver_types{SolverType::PGS, SolverType::PVSOR, SolverType::PSOR, SolverType::Newton};
/// Width of the combo boxes.
constexpr float combo_width = 120.0f;

void row_label(const char* label) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine(flags_value_column());
}

/// A switch that is on while `disabled` is clear.
void disable_flag_row(const char* label, bool& disabled) {
  row_label(label);
  // The option stores the opposite of what the switch shows: with `disabled` true the switch is
  // off, and turning it on writes false.
  bool on = !disabled;
  // By ImGui's convention the text after "##" serves as an ID and is not displayed; row_label has
  // already drawn the visible label.
  toggle_ui(std::string("##") + label, on);
  disabled = !on;
}

/// A switch over a module's enabled flag, which stepping threads read.
void enabled_row(const char* label, std::atomic<bool>& enabled) {
  row_label(label);
  bool on = enabled.load();
  // The switch edits a plain copy, and the store happens only on a toggle. Storing on every frame
  // could overwrite a value that another thread set after the load.
  if (toggle_ui(std::string("##") + label, on)) enabled.store(on);
}

void gravity_sliders(tarvensim_core::model::options::Options& options) {
  if (!ImGui::CollapsingHeader("Gravity")) return;
  using Slider = velkora_editor::inspector::FloatArraySlider<3>;
  const Slider slider{"gravity", Slider::default_name(), gravity_slider_min, gravity_slider_max};
  // The slider works on a float array, so the vector is copied out and rebuilt only when the
  // slider reports an edit.
  std::array<float, 3> gravity{options.gravity.x(), options.gravity.y(), options.gravity.z()};
  if (slider.show(gravity)) options.gravity = Eigen::Vector3f(gravity[0], gravity[1], gravity[2]);
}

void solver_row(tarvensim_core::model::options::Options& options) {
  row_label("Solver Type");
  const auto current = static_cast<SolverType>(options.solver_type);
  ImGui::SetNextItemWidth(combo_width);
  // EndCombo may be called only when BeginCombo returned true, which is why it sits inside the
  // branch.
  if (ImGui::BeginCombo("##solver_type", std::string(display(current)).c_str())) {
    for (const SolverType type : solver_types)
      if (ImGui::Selectable(std::string(display(type)).c_str(), type == current))
        options.solver_type = static_cast<std::uint8_t>(type);
    ImGui::EndCombo();
  }
  // Reads the option again instead of `current`, so choosing PSOR in the combo shows the
  // relaxation slider in the same frame.
  if (static_cast<SolverType>(options.solver_type) == SolverType::PSOR)
    ImGui::SliderFloat("Relaxation", &options.relaxation_factor, relaxation_min, relaxation_max, "%.3f",
                       ImGuiSliderFlags_AlwaysClamp);
}

void broad_phase_row(Model& model) {
  using namespace tarvensim_broadphase::impls::model;
  const auto algorithm = query::query<const BroadPhaseAlgorithm&>(model.store()).algorithm();
  const BroadPhaseChoice current = broad_phase_choice_of_name(algorithm ? algorithm->name() : std::string_view());
  // Starts as the current choice, so a closed combo or a click on the selected row leaves the two
  // equal and nothing is replaced.
  BroadPhaseChoice chosen = current;
  row_label("Broad Phase Type");
  ImGui::SetNextItemWidth(combo_width);
  if (ImGui::BeginCombo("##broad_phase_type", std::string(debug_text(current)).c_str())) {
    for (const BroadPhaseChoice choice : broad_phase_choices)
      if (ImGui::Selectable(std::string(debug_text(choice)).c_str(), choice == current)) chosen = choice;
    ImGui::EndCombo();
  }
  if (chosen == current) return;
  // The new algorithm's pair rules come from these; a missing one names its type.
  query::query<const tarvensim_core::model::scene::LowPhyScene&, const tarvensim_hl::model::apparent::ApparentModel&,
               const BroadPhaseModel&>(model.store());
  // Reached only on a real change, such as Grid picked while Bvh is in use, and only after the
  // queries above have found what the new algorithm needs.
  replace_broad_phase(model, acceleration_kind(chosen));
}

}  // namespace

// Measures with the font and style in force at the call, so it needs a running ImGui frame and
// follows a font change. If the widest label takes 110 pixels and the item spacing is 8, values
// start at 118.
float flags_value_column() {
  float widest = 0.0f;
  for (const char* label : labels) widest = std::max(widest, ImGui::CalcTextSize(label).x);
  return widest + ImGui::GetStyle().ItemSpacing.x;
}

void FlagsInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<FlagsInspector>(app, default_title, false);
}

void FlagsInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  tarvensim::TarvenSim& sim = writable_sim(ctx.world);
  // Without a loaded model there is nothing to edit, and the panel stays empty.
  if (!sim.model) return;
  Model& model = *sim.model;
  auto& options = query::query<tarvensim_core::model::options::Options&>(model.store_mut());
  disable_flag_row("Gravity", options.disable_gravity);
  gravity_sliders(options);
  disable_flag_row("Constraints", options.disable_constraints);
  disable_flag_row("Contacts", options.disable_contacts);
  disable_flag_row("FrictionLoss", options.disable_frictionloss);
  disable_flag_row("Limit", options.disable_limit);
  // The query asks for mutable access because the row may store into the flag.
  enabled_row("Equality", query::query<tarvensim_equality::low::model::EqualityModel&>(model.store_mut()).enabled);
  enabled_row("Actuators", query::query<tarvensim_actuator::low::model::LowActuatorModel&>(model.store_mut()).enabled);
  solver_row(options);
  // Comes after the last use of `options`, since it may alter the model that reference points
  // into.
  broad_phase_row(model);
}

}  // namespace tarvenapp::ui::flags
