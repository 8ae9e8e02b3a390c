#pragma once

// The editor toolbar: the strip of square glyph buttons along the window's left edge.
// Plug-ins register items by group while the app is built; groups are drawn in the order
// their first item came, with separators between them, and the strip ends with the
// button that restores the initially loaded layout.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/tiles/rect.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::toolbar {

/// A toolbar item: stateless, drawn into the toolbar's current ImGui window.
class EditorToolbarItem {
 public:
  virtual ~EditorToolbarItem() = default;
  virtual std::string_view id() const = 0;
  virtual std::string_view group() const = 0;
  virtual void draw(app_framework::ecs::World& world) const = 0;
};

struct EditorToolbarGroup {
  std::string_view group;
  std::vector<std::unique_ptr<const EditorToolbarItem>> items;
};

/// "Editor toolbar item `{}` is registered".
struct EditorToolbarRegistrationError {
  std::string id;
  std::string message() const { return fmt::format("Editor toolbar item `{}` is registered", id); }
};

struct EditorToolbarRegistry {
  std::vector<EditorToolbarGroup> groups;
  bool visible = true;

  bool contains(std::string_view id) const;
  /// Enters the item at the end of its group (a new group at the end when none has its name).
  void insert(std::unique_ptr<const EditorToolbarItem> item);
  /// Draws the strip at the left of `area`, 56 wide by default, and takes its width off
  /// `area`; true when the restore button was clicked. Nothing (false) while not visible.
  /// Faults naming EditorStyle when the world has none.
  bool draw(app_framework::tiles::Rect& area, app_framework::ecs::World& world) const;
};

/// Registers one T (created on first use): faults "failed to register Editor toolbar
/// item: Editor toolbar item `…` is registered" when its id is taken.
template <class T>
app_framework::app::App& register_editor_toolbar_item(app_framework::app::App& app) {
  auto item = std::make_unique<const T>();
  EditorToolbarRegistry& registry = app.world().init_resource<EditorToolbarRegistry>();
  if (registry.contains(item->id()))
    tarven_utils::fault(fmt::format("failed to register Editor toolbar item: {}",
                                    EditorToolbarRegistrationError{std::string(item->id())}.message()));
  registry.insert(std::move(item));
  return app;
}

/// Every item of every group, a separator between groups, each item in an id scope of
/// its own.
void draw_groups(app_framework::ecs::World& world, const std::vector<EditorToolbarGroup>& groups);

/// The toolbar's button: a square of the interaction width showing `glyph` (UTF-8,
/// symbols mapped by glyph_text), framed only while selected or hovered. Whether clicked.
bool tool_button(bool selected, std::string_view glyph);

/// Whether `key` went down this frame; faults naming the keyboard state when absent.
bool just_pressed(const app_framework::ecs::World& world, app_framework::input::KeyCode key);

}  // namespace velkora_editor::toolbar

TARVEN_TYPE_NAME(velkora_editor::toolbar::EditorToolbarRegistry, "velkora_editor::toolbar::EditorToolbarRegistry");
