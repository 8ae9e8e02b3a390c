/*
 * Registers small toolbar items on an app and reads back the EditorToolbarRegistry resource, which
 * keeps items in groups. A group takes its place when its first item arrives, and later items of
 * that group join it there. Item ids must be unique across the whole toolbar, not just within a
 * group.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"

namespace velkora_editor_test {
namespace {

// Each pair of id and group makes a type of its own, which is what registration by type needs. Two
// items with the same id but different groups are therefore distinct types, and just the id makes
// them collide.
template <const char* Id, const char* Group>
struct Item final : velkora_editor::toolbar::EditorToolbarItem {
  std::string_view id() const override { return Id; }
  std::string_view group() const override { return Group; }
  void draw(app_framework::ecs::World&) const override {}
};

// These are named arrays because a string literal cannot be a template argument; the address of a
// constexpr array at namespace scope can.
constexpr char kSimulation[] = "simulation", kHelp[] = "help";
constexpr char kScene[] = "scene_controls", kViewerHelp[] = "viewer_help", kPlayback[] = "editor_playback";

TEST(EditorToolbar, GroupsKeepTheOrderOfTheirFirstItem) {
  app_framework::app::App app;
  velkora_editor::toolbar::register_editor_toolbar_item<Item<kScene, kSimulation>>(app);
  velkora_editor::toolbar::register_editor_toolbar_item<Item<kViewerHelp, kHelp>>(app);
  velkora_editor::toolbar::register_editor_toolbar_item<Item<kPlayback, kSimulation>>(app);
  const auto& registry = app.world().resource<velkora_editor::toolbar::EditorToolbarRegistry>();
  std::vector<std::string> seen;
  // Flattens each group to one string such as "help: viewer_help", so a single comparison checks
  // group order and item order together.
  for (const auto& group : registry.groups) {
    seen.push_back(std::string(group.group) + ":");
    for (const auto& item : group.items) seen.back() += " " + std::string(item->id());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"simulation: scene_controls editor_playback", "help: viewer_help"}));
  EXPECT_TRUE(registry.contains("viewer_help"));
  // Lookup goes by item id, so a group's name is not found.
  EXPECT_FALSE(registry.contains("simulation"));
  EXPECT_TRUE(registry.visible);
}

TEST(EditorToolbar, ADuplicateIdFaultsAtItsSecondRegistration) {
  app_framework::app::App app;
  velkora_editor::toolbar::register_editor_toolbar_item<Item<kViewerHelp, kHelp>>(app);
  try {
    velkora_editor::toolbar::register_editor_toolbar_item<Item<kViewerHelp, kSimulation>>(app);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "failed to register Editor toolbar item: Editor toolbar item `viewer_help` is registered");
  }
  // The refused item named a new group, `simulation`, and no empty group may remain from it.
  EXPECT_EQ(app.world().resource<velkora_editor::toolbar::EditorToolbarRegistry>().groups.size(), 1u);
}

}  // namespace
}  // namespace velkora_editor_test
