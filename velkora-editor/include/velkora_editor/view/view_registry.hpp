#pragma once

// Every view kind of the application by identity, with its one shared object. Kinds
// join while the app is built (register_view); panes are drawn and their tabs labelled
// through the registry by the identity they carry, the registry lent out of the world
// meanwhile so that the view may use the world freely.

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/view/view.hpp"

namespace velkora_editor::view {

class ViewRegistry {
 public:
  /// Stores `view` under `identity`, replacing an object stored under an equal one.
  void insert(ViewIdentity identity, std::shared_ptr<const View> view) {
    views_.insert_or_assign(std::move(identity), std::move(view));
  }
  /// The kind registered under `identity` (compared by text), or null.
  const View* find(const ViewIdentity& identity) const {
    const auto found = views_.find(identity);
    return found == views_.end() ? nullptr : found->second.get();
  }
  std::size_t size() const { return views_.size(); }

 private:
  std::unordered_map<ViewIdentity, std::shared_ptr<const View>> views_;
};

/// "View identity `{}` is already registered".
struct ViewRegistrationError {
  ViewIdentity identity;
  std::string message() const { return fmt::format("View identity `{}` is already registered", identity); }
};

/// Registers kind V: faults "failed to register View: View identity `…` is already
/// registered" when its identity is taken, before V's on_register runs; otherwise runs
/// on_register (which adds V's Add Panel entry) and enters V's object.
template <class V>
app_framework::app::App& register_view(app_framework::app::App& app) {
  if (app.world().init_resource<ViewRegistry>().find(ViewIdentity(V::identity)))
    tarven_utils::fault(
        fmt::format("failed to register View: {}", ViewRegistrationError{ViewIdentity(V::identity)}.message()));
  auto view = std::make_shared<const V>();
  view->on_register(app);
  // Taken for writing (marked changed); on_register may not remove it.
  auto registry = app.world().get_resource_mut<ViewRegistry>();
  if (!registry) tarven_utils::fault(app_framework::ecs::missing_resource_text<ViewRegistry>());
  (*registry)->insert(ViewIdentity(V::identity), std::move(view));
  return app;
}

/// What the tile behaviour knows of a pane it draws.
struct PaneDraw {
  ViewIdentity identity;
  ViewId view_id;
  app_framework::ecs::Entity entity;
  app_framework::ecs::Entity window;
  bool dragging = false;
};

/// Draws the pane through its kind's draw_raw, or, for an unregistered identity, the
/// label "View identity `…` is not registered" in the error colour. Faults naming
/// ViewRegistry when the world has none.
void draw_view(app_framework::ecs::World& world, const PaneDraw& pane);

/// The tab text of a pane: its kind's tab_title, or the title itself for an
/// unregistered identity. Faults naming ViewRegistry when the world has none.
std::string view_tab_title(app_framework::ecs::World& world, std::string_view title, const ViewIdentity& identity,
                           app_framework::ecs::Entity entity);

}  // namespace velkora_editor::view

TARVEN_TYPE_NAME(velkora_editor::view::ViewRegistry, "velkora_editor::view::ViewRegistry");
