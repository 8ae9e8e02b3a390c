#pragma once

// A view kind is a type deriving from View: a fixed identity, a default title and the
// drawing code, with no data of its own (the registry keeps one shared, const object
// per kind). Everything one instance (one panel) remembers lives as components on the
// entity it is materialised into. A kind declares
//
//   struct LogPanel final : View {
//     static constexpr const char* identity = "builtin::log";
//     static constexpr const char* default_title = "Log";
//     void on_register(app::App& app) const override;
//     void draw(ViewDrawContext& ctx) const override;
//   };
//
// and may replace the default declaration with `static ViewBuilder<LogPanel> builder()`.
// Drawing happens inside the current ImGui window: the pane.

#include <string>
#include <string_view>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "velkora_editor/view/view_components.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/view/view_identity.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace velkora_editor::view {

/// What the drawing of one pane gets.
struct ViewDrawContext {
  ViewIdentity identity;
  ViewId view_id;
  app_framework::ecs::Entity entity;
  app_framework::ecs::Entity window;
  app_framework::ecs::World& world;
  /// The tile layout is dragging a tile.
  bool dragging = false;
};

class View {
 public:
  virtual ~View() = default;

  /// The text on the instance's tab; the title unchanged by default.
  virtual std::string tab_title(std::string_view title, app_framework::ecs::Entity entity,
                                const app_framework::ecs::World& world) const;
  /// Runs once, when the kind is registered: adds its Add Panel entry, and may
  /// register its components and make the resources it needs.
  virtual void on_register(app_framework::app::App& app) const = 0;
  /// The whole pane. By default: the panel fill over the pane, the view palette's text
  /// colour, a vertical scroll area filling the pane, the padded body (`draw`), then the
  /// inspector controls registered for the identity. Faults naming EditorStyle when the
  /// resource is absent.
  virtual void draw_raw(ViewDrawContext& ctx) const;
  /// The kind's body.
  virtual void draw(ViewDrawContext& ctx) const = 0;
};

/// The declaration of one instance of kind V, before it becomes a layout leaf.
template <class V>
struct ViewBuilder {
  std::string title;
  ViewIdentity identity;
  ViewId id;
  ViewComponents components;

  workspace::ViewerLayout into_layout() && {
    return workspace::ViewerLayout(
        workspace::ViewLeaf{std::move(title), std::move(identity), id, std::move(components)});
  }
};

/// V's declaration with a fresh id: its default title, its identity, no components.
template <class V>
ViewBuilder<V> default_builder() {
  const ViewId id = ViewId::next();
  return ViewBuilder<V>{std::string(V::default_title), ViewIdentity(V::identity), id, {}};
}

/// V's own builder when it has one, else the default.
template <class V>
ViewBuilder<V> builder() {
  if constexpr (requires { V::builder(); })
    return V::builder();
  else
    return default_builder<V>();
}

/// A fresh instance of V as a one-leaf layout (also V's Add Panel factory).
template <class V>
workspace::ViewerLayout new_view() {
  return builder<V>().into_layout();
}

}  // namespace velkora_editor::view
