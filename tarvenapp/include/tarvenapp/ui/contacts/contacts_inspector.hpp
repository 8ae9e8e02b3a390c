#pragma once

// The "Contacts" panel: the force of every contact of the first world. Drawing it
// switches the model's contact-force report on (and never off), so forces appear from
// the next step.

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/data/instance_state.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::contacts {

/// "force:(x,y,z)", three decimals each.
std::string contact_force_text(const Eigen::Vector3f& force);

/// What the panel shows of a world.
struct ContactLines {
  enum class Kind : std::uint8_t {
    /// The world has no contact data: nothing at all.
    Nothing,
    /// "Contact force computation is disabled": no report, or one without forces.
    Disabled,
    /// One line per contact that has a force.
    Forces,
  };
  Kind kind = Kind::Nothing;
  std::vector<std::string> lines;
};

ContactLines contact_lines(const tarvensim_core::data::InstanceState& state);

struct ContactsInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::contacts";
  static constexpr const char* default_title = "Contacts";

  void on_register(app_framework::app::App& app) const override;
  /// The lines in a scroll area at most 300 points high, or the disabled label; a
  /// separator after either.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::contacts
