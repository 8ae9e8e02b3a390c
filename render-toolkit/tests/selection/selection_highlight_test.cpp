/*
 * Runs the selection highlight plug-in in a small app and checks, frame by frame, which material
 * an entity shows while it is hovered, pressed, selected or deselected. Pointer input and hits are
 * written first, then one update carries them through picking and selection to the entity's
 * material component. The expected handles are read back from the global set, which the plug-in
 * builds from the function each scene passes in. The last test adds the default plug-in to an
 * empty app and checks only what got registered.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/picking/hover.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "app_framework/picking/picking_plugin.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/selection_highlight/highlightable.hpp"
#include "render_toolkit/selection_highlight/selection_highlight_plugin.hpp"
#include "support/pointer_app.hpp"

namespace render_toolkit::selection_highlight {
namespace {

namespace af = app_framework;
using af::asset::Handle;
using af::input::ButtonState;
using af::pbr::MeshMaterial3d;
using af::pbr::StandardMaterial;
using af::picking::PickingInteraction;
using scene_selection::ScenePickSelection;

using Highlight = std::function<GlobalSelectionHighlight<StandardMaterial>(af::asset::Assets<StandardMaterial>&)>;

/// The pointer app with highlighting of standard materials made by `highlight`; the mouse
/// drives the picking plug-in, the test writes the backend's hits.
struct HighlightScene {
  render_toolkit_test::PointerApp t;
  Handle<StandardMaterial> own;

  // The order matters: the highlight function takes the material assets, so that resource exists
  // before the plug-in is added, and `global()` has a set to return only after the first update.
  explicit HighlightScene(Highlight highlight = &default_selection_highlight) {
    t.app.world().init_resource<af::asset::Assets<StandardMaterial>>();
    t.app.add_plugins(SelectionHighlightPlugin<StandardMaterial>(std::move(highlight)));
    t.app.update();  // makes the global set
    own = materials().add(StandardMaterial::from_color({0.8f, 0.1f, 0.1f, 1.0f}));
  }
  af::asset::Assets<StandardMaterial>& materials() {
    return t.app.world().resource<af::asset::Assets<StandardMaterial>>();
  }
  const GlobalSelectionHighlight<StandardMaterial>& global() {
    return t.app.world().resource<GlobalSelectionHighlight<StandardMaterial>>();
  }
  // All three components are needed to be highlighted: the material that gets swapped, the
  // selection state and the `Highlightable` marker. Leaving out the marker is a test case of its
  // own further down.
  af::ecs::Entity spawn_highlightable() {
    return t.app.world().spawn(MeshMaterial3d<StandardMaterial>{own}, ScenePickSelection{}, Highlightable{});
  }
  // Reads the handle in the component now, so a result describes the last finished frame. The
  // entity must have a standard material, since the pointer is not checked.
  Handle<StandardMaterial> shown(af::ecs::Entity entity) {
    return t.app.world().get<MeshMaterial3d<StandardMaterial>>(entity)->handle;
  }
  /// One frame with the pointer over `over` (or over nothing).
  void frame(std::optional<af::ecs::Entity> over, std::optional<ButtonState> left = std::nullopt) {
    // Hits and button state go in before the update, so the same frame sees both. Without `left`
    // the button keeps the state an earlier frame gave it.
    if (over) t.hover(*over);
    if (left) t.left_button(*left);
    t.app.update();
  }
  /// Press and release over `target` in two frames: the click.
  void click(af::ecs::Entity target) {
    // Two frames are needed for the interaction to pass through Pressed; with both in one frame it
    // would stay Hovered.
    frame(target, ButtonState::Pressed);
    frame(target, ButtonState::Released);
  }
};

TEST(SelectionHighlight, TheDefaultSetShowsNothingOnHoverOrPressAndGreenWhenSelected) {
  HighlightScene scene(&default_selection_highlight);
  const af::ecs::Entity box = scene.spawn_highlightable();
  // A frame away from the pointer lets the plug-in record the box's own material in
  // `InitialHighlight` before anything could replace it.
  scene.frame(std::nullopt);
  ASSERT_TRUE(scene.t.app.world().has<InitialHighlight<StandardMaterial>>(box));
  EXPECT_EQ(scene.t.app.world().get<InitialHighlight<StandardMaterial>>(box)->initial, scene.own);
  EXPECT_FALSE(scene.global().hovered);
  EXPECT_FALSE(scene.global().pressed);
  ASSERT_TRUE(scene.global().selected);
  // The set holds only a handle, so the colour has to be looked up in the assets, where a missing
  // entry gives null.
  const StandardMaterial* green = scene.materials().get(scene.global().selected->id());
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->base_color, (af::render::LinearRgba{0.2f, 0.9f, 0.3f, 1.0f}));
  EXPECT_EQ(green->perceptual_roughness, StandardMaterial{}.perceptual_roughness) << "otherwise the default";

  // Hovered and pressed are unset in the default set, so the interaction changes in these two
  // frames while the material must not.
  scene.frame(box);
  EXPECT_EQ(*scene.t.app.world().get<PickingInteraction>(box), PickingInteraction::Hovered);
  EXPECT_EQ(scene.shown(box), scene.own) << "hovered";
  scene.frame(box, ButtonState::Pressed);
  EXPECT_EQ(*scene.t.app.world().get<PickingInteraction>(box), PickingInteraction::Pressed);
  EXPECT_EQ(scene.shown(box), scene.own) << "pressed";
  // The release over the box selects it, and the highlight must follow in the same update, not one
  // frame later.
  scene.frame(box, ButtonState::Released);
  EXPECT_TRUE(scene.t.is_selected(box));
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "selected in the frame of the click";
  EXPECT_TRUE(scene.shown(box).is_strong()) << "a clone of the handle";

  // Off the box, a click into empty space deselects it: its own material comes back.
  scene.frame(std::nullopt);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "still selected off the pointer";
  // Over empty space the press alone deselects; no release is sent before the checks.
  scene.frame(std::nullopt, ButtonState::Pressed);
  EXPECT_FALSE(scene.t.is_selected(box));
  EXPECT_EQ(scene.shown(box), scene.own);
}

/// A set with all three materials, told apart by their colours.
GlobalSelectionHighlight<StandardMaterial> full_set(af::asset::Assets<StandardMaterial>& materials) {
  // Each state gets a separate asset, so comparing handles is enough to tell which state won.
  GlobalSelectionHighlight<StandardMaterial> set;
  set.hovered = materials.add(StandardMaterial::from_color({1, 1, 0, 1}));
  set.pressed = materials.add(StandardMaterial::from_color({0, 1, 1, 1}));
  set.selected = materials.add(StandardMaterial::from_color({0, 0, 1, 1}));
  return set;
}

// Checks the precedence: selected beats pressed and hovered, and those two show only while the box
// is not selected.
TEST(SelectionHighlight, HoverAndPressShowTheirMaterialsAndASelectedEntityKeepsItsOwnUnderThePointer) {
  HighlightScene scene(&full_set);
  const af::ecs::Entity box = scene.spawn_highlightable();
  scene.frame(std::nullopt);
  scene.frame(box);
  EXPECT_EQ(scene.shown(box), *scene.global().hovered);
  scene.frame(box, ButtonState::Pressed);
  EXPECT_EQ(scene.shown(box), *scene.global().pressed);
  scene.frame(box, ButtonState::Released);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "selected while hovered";
  // A second plain click on a selected box leaves it selected, so the material stays the selected
  // one through press, release and leaving.
  scene.frame(box, ButtonState::Pressed);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "selected while pressed";
  scene.frame(box, ButtonState::Released);
  scene.frame(std::nullopt);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "selected, the pointer gone";
}

TEST(SelectionHighlight, AnEntityDeselectedUnderThePointerShowsItsHoveredOrOwnMaterialAtOnce) {
  // The two sets take both branches of the last check: the default one has no hovered material and
  // falls back to the box's own, the full one gives its yellow hovered material.
  for (const Highlight& highlight : {Highlight(&default_selection_highlight), Highlight(&full_set)}) {
    HighlightScene scene(highlight);
    const af::ecs::Entity box = scene.spawn_highlightable();
    scene.frame(std::nullopt);
    scene.click(box);
    ASSERT_TRUE(scene.t.is_selected(box));
    // Shift, then a press and release within one frame: the interaction stays Hovered.
    scene.t.shift(ButtonState::Pressed);
    scene.frame(box);
    // This press is written without an update, and `frame` adds the release before running one. As
    // the interaction never leaves Hovered, the deselection alone has to bring about the change of
    // material.
    scene.t.left_button(ButtonState::Pressed);
    scene.frame(box, ButtonState::Released);
    EXPECT_FALSE(scene.t.is_selected(box));
    EXPECT_EQ(*scene.t.app.world().get<PickingInteraction>(box), PickingInteraction::Hovered);
    EXPECT_EQ(scene.shown(box), scene.global().hovered.value_or(scene.own));
  }
}

TEST(SelectionHighlight, AnEntitysOwnSetOverridesTheGlobalOneFieldByField) {
  HighlightScene scene(&full_set);
  const Handle<StandardMaterial> own_hovered = scene.materials().add(StandardMaterial::from_color({1, 0, 1, 1}));
  const af::ecs::Entity box = scene.spawn_highlightable();
  // Only `hovered` is filled in; the empty `pressed` and `selected` must fall through to the
  // global set one by one, not blank out the whole state.
  SelectionHighlight<StandardMaterial> own_set;
  own_set.hovered = own_hovered;
  scene.t.app.world().insert(box, own_set);
  scene.frame(std::nullopt);
  scene.frame(box);
  EXPECT_EQ(scene.shown(box), own_hovered);
  scene.frame(box, ButtonState::Pressed);
  EXPECT_EQ(scene.shown(box), *scene.global().pressed) << "unset: the global pressed";
  scene.frame(box, ButtonState::Released);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "unset: the global selected";
  // Deselecting goes back to the material the box was spawned with, which is neither in its own
  // set nor in the global one.
  scene.frame(std::nullopt, ButtonState::Pressed);
  EXPECT_EQ(scene.shown(box), scene.own);
}

TEST(SelectionHighlight, WithoutHighlightableOrWhileDisabledNothingChanges) {
  HighlightScene scene;
  // Like `spawn_highlightable` but without the marker: selection still works, yet no material is
  // swapped and no initial one is recorded.
  const af::ecs::Entity plain = scene.t.app.world().spawn(MeshMaterial3d<StandardMaterial>{scene.own}, ScenePickSelection{});
  scene.frame(std::nullopt);
  scene.click(plain);
  EXPECT_TRUE(scene.t.is_selected(plain));
  EXPECT_EQ(scene.shown(plain), scene.own);
  EXPECT_FALSE(scene.t.app.world().has<InitialHighlight<StandardMaterial>>(plain));

  const af::ecs::Entity box = scene.spawn_highlightable();
  // Runs while still enabled, so the box goes through one normal frame before the switch is turned
  // off.
  scene.frame(std::nullopt);
  scene.t.app.world().resource<SelectionHighlightPluginSettings>().enabled = false;
  // The switch stops only the highlighting; picking and selection go on, so the box ends up
  // selected with its own material.
  scene.click(box);
  EXPECT_TRUE(scene.t.is_selected(box));
  EXPECT_EQ(scene.shown(box), scene.own) << "disabled";
  scene.t.app.world().resource<SelectionHighlightPluginSettings>().enabled = true;
  // No new input arrives in this frame, so the selection made while disabled must still count as a
  // change to handle.
  scene.frame(std::nullopt);
  EXPECT_EQ(scene.shown(box), *scene.global().selected) << "enabled again, the change is caught up";
}

TEST(SelectionHighlight, TheDefaultPluginAddsMeshPickingOnceAndHighlightsStandardMaterials) {
  // Both orders are tried because an app may already have mesh picking when the default plug-in is
  // added; it must then be left as it is and not added again.
  for (const bool mesh_picking_first : {false, true}) {
    af::app::App app;
    if (mesh_picking_first) app.add_plugins(af::picking::MeshPickingPlugin{});
    app.add_plugins(DefaultSelectionHighlightPlugin{});
    EXPECT_TRUE(app.is_plugin_added<af::picking::MeshPickingPlugin>());
    EXPECT_TRUE(app.is_plugin_added<af::picking::PickingPlugin>());
    EXPECT_TRUE(app.is_plugin_added<SelectionHighlightPlugin<StandardMaterial>>());
    EXPECT_TRUE(app.world().resource<SelectionHighlightPluginSettings>().enabled);
    // The name spells out the material type, which keeps the plug-in's instances for different
    // materials apart.
    EXPECT_EQ(tarven_utils::type_name<SelectionHighlightPlugin<StandardMaterial>>(),
              "render_toolkit::selection_highlight::SelectionHighlightPlugin<app_framework::pbr::StandardMaterial>");
  }
}

}  // namespace
}  // namespace render_toolkit::selection_highlight
