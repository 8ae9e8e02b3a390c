#pragma once

// The actuator list of one world and its edits: the list draws the rows into an edit
// buffer, and `write_back` stores the entries marked changed into the world's controls.

#include "render_toolkit/ui/actuator/actuator_list.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvenapp::ui::actuator {

class ActuatorUiProvider {
public:
  ActuatorUiProvider(const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::Module>& model,
                     tarvensim_core::anyset::AnySet<tarvensim_core::plugin::AnyData>& data)
      : model_(model), data_(data), list_(model, data) {}

  /// One row per named actuator with the world's current control (the list's faults).
  void show() { list_.show(); }

  /// Stores entry i into control input i for every entry marked changed, i below both
  /// the named actuators and the buffer. "Data not found: …" without
  /// `ApparentActuatorSet`; nothing is written then.
  void write_back();

private:
  const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::Module>& model_;
  tarvensim_core::anyset::AnySet<tarvensim_core::plugin::AnyData>& data_;
  render_toolkit::ui::actuator::ActuatorList list_;
};

}  // namespace tarvenapp::ui::actuator
