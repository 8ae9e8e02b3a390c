#include "render_app/ui_callbacks.hpp"

#include "tarven_log/log.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

constexpr std::string_view kUiTarget = "tarvensim_py::render_app::ui";

}  // namespace

void UiCallbacks::invoke_click(std::uint64_t id) const {
  const auto found = click.find(id);
  if (found == click.end()) {
    TARVEN_LOG_WARN(kUiTarget, "Click callback not found for ctrl_id: {}", id);
    return;
  }
  // A copy: the callable stays alive while it runs, whatever it does to this map.
  const py::object callback = found->second;
  callback();
}

void UiCallbacks::invoke_toggle(std::uint64_t id, bool value) const {
  const auto found = toggle.find(id);
  if (found == toggle.end()) {
    TARVEN_LOG_WARN(kUiTarget, "Toggle changed callback not found for ctrl_id: {}", id);
    return;
  }
  const py::object callback = found->second;
  callback(py::bool_(value));
}

void UiCallbacks::run(velkora_editor::inspector::InspectorEvents events) const {
  for (const std::uint64_t id : events.clicked) invoke_click(id);
  for (const auto& [id, value] : events.changed) invoke_toggle(id, value);
}

void UiCallbacks::clear() {
  // Moved out first: releasing a callable may run Python code that looks at the maps.
  std::map<std::uint64_t, py::object> clicks = std::move(click);
  std::map<std::uint64_t, py::object> toggles = std::move(toggle);
  click.clear();
  toggle.clear();
}

}  // namespace tarvensim_python::render_app
