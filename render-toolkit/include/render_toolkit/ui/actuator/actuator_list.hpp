#pragma once

// The control values of one world's actuators, one row each: a slider over the control
// range, or a drag value for an actuator without one. The list only edits `controls`;
// the caller applies those marked changed to the world.

#include <vector>

#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace render_toolkit::ui::actuator {

struct ActuatorControl {
  float value = 0.0f;
  /// The row's value changed in the last `show`.
  bool changed = false;
};

class ActuatorList {
public:
  /// Over the compiled model's modules and the world's data.
  ActuatorList(const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::Module>& model,
               const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::AnyData>& data)
      : model_(model), data_(data) {}

  /// One row per actuator, labelled with its name or "Control {index}", showing the
  /// world's current control; `controls` gets the rows' values and change flags. Faults
  /// with "Data not found: …" for a model without ApparentActuatorSet, "ActuatorData
  /// not found" for a world without its actuator data, "downcast failed" for an entry of
  /// another type.
  void show();

  /// One entry per actuator of the model (after `show`).
  std::vector<ActuatorControl> controls;

private:
  const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::Module>& model_;
  const tarvensim_core::anyset::AnySet<tarvensim_core::plugin::AnyData>& data_;
};

}  // namespace render_toolkit::ui::actuator
