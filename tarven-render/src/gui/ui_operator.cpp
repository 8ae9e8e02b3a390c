/*
 * Gives each new client control an id and queues the command that adds it to the GUI. An operator
 * works on state owned by the registry, so it must not outlive it.
 */
#include "tarven_render/gui/ui_operator.hpp"

#include <memory>
#include <tuple>

#include "tarven_render/gui/gui_command.hpp"

namespace tarven_render::gui {

UiOperator UiOperator::of(framework::state::ClientStateRegistry& states) {
  auto [queue, input, ids] = states.query_from<command::CommandQueue&, input::Input&, CtrlIdState&>();
  return UiOperator(queue, input, ids);
}

std::uint64_t UiOperator::add(UIType control) {
  const std::uint64_t id = ids_.next++;
  // Stores a toggle's default at once, so it has a value before the GUI reports any change.
  // Buttons hold no value.
  if (const auto* toggle = std::get_if<ToggleType>(&control)) input_.inspector_state.values[id] = toggle->default_value;
  queue_.push(std::make_unique<GuiCommand>(GuiCommand::Add{with_id(std::move(control), id)}));
  return id;
}

}  // namespace tarven_render::gui
