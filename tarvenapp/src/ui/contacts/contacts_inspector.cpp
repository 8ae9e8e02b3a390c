/*
 * Shows the contact forces of the first simulation instance as a scrolling list of text lines.
 * Drawing the panel also switches force reporting on in the contact model, so the view has an
 * effect on the simulation. contact_lines turns the instance state into text, and draw chooses
 * between nothing, a notice and the list.
 */
#include "tarvenapp/ui/contacts/contacts_inspector.hpp"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "../writable_sim.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::contacts {

/// The scroll area of the force lines grows with them up to this height.
constexpr float max_list_height = 300.0f;

std::string contact_force_text(const Eigen::Vector3f& force) {
  return fmt::format("force:({:.3f},{:.3f},{:.3f})", force.x(), force.y(), force.z());
}

ContactLines contact_lines(const tarvensim_core::data::InstanceState& state) {
  using namespace tarvensim_collision::low::data;
  const auto* contacts = state.try_get<ContactData>();
  if (contacts == nullptr) return {};
  const auto* report = state.try_get<ContactReport>();
  // Contact data without a force report is a state of its own, so the panel can say that forces
  // are off instead of showing an empty list.
  if (report == nullptr || !report->forces) return {.kind = ContactLines::Kind::Disabled, .lines = {}};
  const auto& forces = report->forces->first;
  ContactLines shown{.kind = ContactLines::Kind::Forces, .lines = {}};
  // The contact set and the force array can differ in length; 5 contacts with 3 forces give 3
  // lines.
  const std::size_t count = std::min(contacts->set.contacts.size(), forces.size());
  for (std::size_t i = 0; i < count; ++i) shown.lines.push_back(contact_force_text(forces[i]));
  return shown;
}

void ContactsInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<ContactsInspector>(app, default_title, false);
}

void ContactsInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  tarvensim::TarvenSim& sim = writable_sim(ctx.world);
  if (sim.model) {
    using tarvensim_collision::low::model::ContactModel;
    // Set on each draw and not cleared here. The report is read from the state separately, so the
    // notice can still appear until one with forces exists.
    if (auto* contact_model = sim.model->store_mut().try_get_mut<ContactModel>())
      contact_model->report_flags.contact_forces = true;
  }
  if (sim.instances.instances.empty()) return;
  const ContactLines shown = contact_lines(sim.instances.instances.front().state);
  if (shown.kind == ContactLines::Kind::Nothing) return;
  if (shown.kind == ContactLines::Kind::Disabled) {
    ImGui::TextUnformatted("Contact force computation is disabled");
  } else {
    // A height of 0 would fill the pane; an empty list keeps a sliver.
    const float content = static_cast<float>(shown.lines.size()) * ImGui::GetTextLineHeightWithSpacing();
    // Thirty lines of 17 would need 510 and are held at 300, with the rest reached by scrolling.
    ImGui::BeginChild("contact_forces", ImVec2(0.0f, std::clamp(content, 1.0f, max_list_height)));
    for (const std::string& line : shown.lines) ImGui::TextUnformatted(line.c_str());
    ImGui::EndChild();
  }
  ImGui::Separator();
}

}  // namespace tarvenapp::ui::contacts
