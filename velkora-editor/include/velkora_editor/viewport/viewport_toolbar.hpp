#pragma once

// The viewport's floating toolbar: a row of items other parts of the application
// register, each deciding whether it applies to the viewport's current camera.

#include <fmt/format.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/rect.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/view/view_id.hpp"

namespace velkora_editor::viewport {

class ViewportToolbarItem {
 public:
  virtual ~ViewportToolbarItem() = default;
  /// Unique among the items; also the item's GUI id.
  virtual std::string_view id() const = 0;
  /// Whether the item shows for `viewport`, whose current camera is `camera`.
  virtual bool is_applicable(app_framework::ecs::Entity viewport, std::optional<app_framework::ecs::Entity> camera,
                             const app_framework::ecs::World& world) const = 0;
  /// The width it wants; it gets at least 32.
  virtual float width() const = 0;
  /// Draws into the current ImGui window, exactly its slot's size.
  virtual void draw(view::ViewId view, app_framework::ecs::Entity viewport, app_framework::ecs::World& world) const = 0;
};

/// "Viewport toolbar item `{}` is registered".
struct ViewportToolbarRegistrationError {
  std::string id;
  std::string message() const { return fmt::format("Viewport toolbar item `{}` is registered", id); }
};

/// The items a viewport's toolbar shows and the slot of each, left to right.
struct ViewportToolbarRow {
  std::vector<const ViewportToolbarItem*> items;
  std::vector<app_framework::tiles::Rect> slots;
};

class ViewportToolbarRegistry {
 public:
  /// Appends `item`; refuses an id already registered.
  std::expected<void, ViewportToolbarRegistrationError> push(std::shared_ptr<const ViewportToolbarItem> item);
  const std::vector<std::shared_ptr<const ViewportToolbarItem>>& items() const { return items_; }

  /// The items applicable to `viewport` (for its current camera) in registration order,
  /// in slots from `origin` on.
  ViewportToolbarRow row(app_framework::ecs::Entity viewport, const app_framework::ecs::World& world,
                         app_framework::tiles::Vec2 origin) const;

  /// The row of applicable items at the cursor of the current ImGui window, left to
  /// right in registration order, for the viewport `viewport` of view `view`.
  void draw(view::ViewId view, app_framework::ecs::Entity viewport, app_framework::ecs::World& world) const;

 private:
  std::vector<std::shared_ptr<const ViewportToolbarItem>> items_;
};

/// Registers item T; faults "failed to register Viewport toolbar item: Viewport toolbar
/// item `…` is registered" when its id is taken (the first stays).
template <class T>
app_framework::app::App& register_viewport_toolbar_item(app_framework::app::App& app) {
  app.world().init_resource<ViewportToolbarRegistry>();
  auto registry = *app.world().get_resource_mut<ViewportToolbarRegistry>();
  if (auto pushed = registry->push(std::make_shared<const T>()); !pushed)
    tarven_utils::fault(fmt::format("failed to register Viewport toolbar item: {}", pushed.error().message()));
  return app;
}

/// "Viewport Toolbar ✓" while the toolbar is visible, "Viewport Toolbar" while not.
inline const char* toolbar_visibility_label(bool visible) {
  return visible ? "Viewport Toolbar \u2713" : "Viewport Toolbar";
}

/// The pane menu's switch of the viewport's toolbar: "Viewport Toolbar ✓" while it is
/// visible, "Viewport Toolbar" while not; a click flips it.
void toolbar_visibility_menu_entry(app_framework::ecs::Entity viewport, bool visible, app_framework::ecs::World& world);

}  // namespace velkora_editor::viewport

TARVEN_TYPE_NAME(velkora_editor::viewport::ViewportToolbarRegistry,
                 "velkora_editor::viewport::ViewportToolbarRegistry");
