#include "app_framework/gizmos/config.hpp"

#include "tarven_utils/fault.hpp"

namespace app_framework::gizmos {

GizmoConfig& GizmoConfigStore::config(std::string_view name) {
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

void GizmoConfigStore::insert(std::string_view name, GizmoConfig config) { groups_.try_emplace(std::string(name), config); }

}  // namespace app_framework::gizmos
