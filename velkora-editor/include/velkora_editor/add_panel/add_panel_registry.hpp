#pragma once

// The entries of the editor's "Add Panel" menu, in registration order: one per view
// kind, made by the kind's on_register through register_add_panel.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/view/view.hpp"

namespace velkora_editor::add_panel {

struct RegisteredAddPanelItem {
  std::string title;
  view::ViewIdentity identity;
  /// Declares a fresh instance of the kind.
  workspace::ViewerLayout (*factory)();
  /// Every pick opens a new instance; clear, the kind is a single panel whose
  /// instances the pick shows or hides together.
  bool allow_multiple = false;
};

struct AddPanelRegistry {
  std::vector<RegisteredAddPanelItem> items;
};

/// "Add Panel item `{}` is registered".
struct AddPanelRegistrationError {
  std::string identity;
  std::string message() const { return fmt::format("Add Panel item `{}` is registered", identity); }
};

/// Appends V's entry; faults "failed to register Add Panel item: Add Panel item `…` is
/// registered" when an entry has V's identity (titles may repeat).
template <class V>
app_framework::app::App& register_add_panel(app_framework::app::App& app, std::string_view title, bool allow_multiple) {
  app.world().init_resource<AddPanelRegistry>();
  auto registry = *app.world().get_resource_mut<AddPanelRegistry>();
  const view::ViewIdentity identity(V::identity);
  for (const RegisteredAddPanelItem& item : registry.read().items)
    if (item.identity == identity)
      tarven_utils::fault(fmt::format("failed to register Add Panel item: {}",
                                      AddPanelRegistrationError{std::string(identity.text())}.message()));
  registry->items.push_back({std::string(title), identity, &view::new_view<V>, allow_multiple});
  return app;
}

}  // namespace velkora_editor::add_panel

TARVEN_TYPE_NAME(velkora_editor::add_panel::AddPanelRegistry, "velkora_editor::add_panel::AddPanelRegistry");
