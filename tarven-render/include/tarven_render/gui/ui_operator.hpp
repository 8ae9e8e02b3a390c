#pragma once

// What a script's control calls reach on the client: the command queue, the control id
// counter and the input state, borrowed together for one call.
//
//   const std::uint64_t id = gui::UiOperator::of(app.states()).add(gui::ToggleType{"Grid", true});

#include <cstdint>

#include "tarven_render/command/command_queue.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/gui/ctrl_id_state.hpp"
#include "tarven_render/gui/ui_type.hpp"
#include "tarven_render/input/input.hpp"

namespace tarven_render::gui {

class UiOperator {
public:
  UiOperator(command::CommandQueue& queue, input::Input& input, CtrlIdState& ids)
      : queue_(queue), input_(input), ids_(ids) {}

  /// The three states of `states` ("Type not found: {}" for a missing one).
  static UiOperator of(framework::state::ClientStateRegistry& states);

  /// Gives `control` the next id, records a toggle's default as its current value (so
  /// the client knows it before the first change), queues the control for the next
  /// frame and returns the id.
  std::uint64_t add(UIType control);

private:
  command::CommandQueue& queue_;
  input::Input& input_;
  CtrlIdState& ids_;
};

}  // namespace tarven_render::gui
