/*
 * Stores gizmo settings by group name and describes line styles as text. Both config overloads go
 * through find and treat an unknown name as a fault, while find itself returns null.
 */
#include "app_framework/gizmos/config.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace app_framework::gizmos {

std::string debug_text(const GizmoLineStyle& style) {
  if (std::holds_alternative<SolidLine>(style)) return "Solid";
  if (std::holds_alternative<DottedLine>(style)) return "Dotted";
  // Dashed is the one style left after the two returns above, so this get cannot throw.
  const DashedLine& dashed = std::get<DashedLine>(style);
  return fmt::format("Dashed {{ gap_scale: {}, line_scale: {} }}", tarven_utils::text::debug(dashed.gap_scale),
                     tarven_utils::text::debug(dashed.line_scale));
}

GizmoConfig& GizmoConfigStore::config(std::string_view name) {
  // Casting const away is valid because this overload runs on a non-const store.
  return const_cast<GizmoConfig&>(std::as_const(*this).config(name));
}

const GizmoConfig& GizmoConfigStore::config(std::string_view name) const {
  const GizmoConfig* found = find(name);
  if (!found) tarven_utils::fault(std::string("No gizmo config group ") + std::string(name));
  return *found;
}

const GizmoConfig* GizmoConfigStore::find(std::string_view name) const {
  const auto found = groups_.find(name);
  return found == groups_.end() ? nullptr : &found->second;
}

// An existing entry wins: registering a group twice keeps the settings it already has.
void GizmoConfigStore::insert(std::string_view name, GizmoConfig config) { groups_.try_emplace(std::string(name), config); }

}  // namespace app_framework::gizmos
