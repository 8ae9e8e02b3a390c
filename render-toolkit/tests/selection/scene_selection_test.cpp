/*
 * Plays pointer gestures into a PointerApp and checks which entities end up selected. Input is
 * only queued until app.update() runs a frame; there a press deselects other entities, a click
 * selects its target, and a left button with no press event counts as a click on nothing.
 * SelectionScene sets up named entities and reports the selection as a set of letters. Further
 * tests cover the GUI holding the pointer, the messages sent, the Shift state kept on pointers and
 * reflection.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"
#include "support/pointer_app.hpp"

namespace render_toolkit::scene_selection {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::picking::PointerButton;
using af::picking::PointerId;
using render_toolkit_test::PointerApp;

/// What the frame's pointer brings: a press and a click on one entity, or a left click on
/// nothing (the mouse button with no press event).
struct Gesture {
  enum class Kind { PressAndClick, EmptyClick } kind;
  // Left at 0 for an empty click, where perform returns before looking it up.
  char target = 0;
  PointerButton button = PointerButton::Primary;
};
constexpr Gesture on(char target, PointerButton button = PointerButton::Primary) {
  return {Gesture::Kind::PressAndClick, target, button};
}
constexpr Gesture empty_click{Gesture::Kind::EmptyClick};

/// Entities a and b and c are selectable, n has NoDeselect only, m has both.
struct SelectionScene {
  PointerApp t;
  std::map<char, af::ecs::Entity> entities;

  // Entities whose letter is in selected start out selected. The set may name a, b, c and m, as n
  // gets no ScenePickSelection.
  SelectionScene(const SceneSelectionPluginSettings& settings, const std::set<char>& selected) : t(settings) {
    for (char name : {'a', 'b', 'c', 'm'}) entities[name] = t.app.world().spawn(ScenePickSelection{selected.contains(name)});
    entities['n'] = t.app.world().spawn(NoDeselect{});
    t.app.world().insert(entities['m'], NoDeselect{});
    // Runs one frame before any gesture, so the pointers exist and have their multiselect state by
    // the time a test presses Shift or a button.
    t.app.update();
  }
  // Only queues the input; the caller has to run update() for it to take effect, and may queue
  // more for the same frame first.
  void perform(const Gesture& gesture) {
    if (gesture.kind == Gesture::Kind::EmptyClick) {
      t.left_button(ButtonState::Pressed);
      return;
    }
    // Press and click land in one frame, so the deselection caused by the press and the selection
    // caused by the click are seen together.
    t.press(entities.at(gesture.target), gesture.button);
    t.click(entities.at(gesture.target), gesture.button);
  }
  std::set<char> selected() {
    std::set<char> out;
    for (const auto& [name, entity] : entities)
      if (t.is_selected(entity)) out.insert(name);
    return out;
  }
};

TEST(SceneSelection, PressesAndClicksChangeTheSelectionAsTheSettingsAndShiftSay) {
  const SceneSelectionPluginSettings defaults;
  const SceneSelectionPluginSettings no_empty_click{.deselect_on_empty_click = false};
  const SceneSelectionPluginSettings no_multiselect{.multiselect = false};
  const SceneSelectionPluginSettings disabled{.enabled = false};
  struct Case {
    const char* what;
    SceneSelectionPluginSettings settings;
    std::set<char> before;
    bool shift;
    Gesture gesture;
    std::set<char> after;
  };
  // Take {a, b} and a plain click on a: the press deselects b but spares its own target, and the
  // click leaves a selected. With Shift the press deselects nothing and the click toggles, so the
  // same click gives {b}. NoDeselect holds back the press's deselection only, so m, which is
  // selectable as well, joins a to give {a, m}.
  const Case cases[] = {
      {"a click selects its target and the press deselects the others", defaults, {'a', 'b'}, false, on('c'), {'c'}},
      {"a click on a selected entity keeps it alone selected", defaults, {'a', 'b'}, false, on('a'), {'a'}},
      {"Shift adds an unselected entity", defaults, {'a'}, true, on('b'), {'a', 'b'}},
      {"Shift takes a selected entity out", defaults, {'a', 'b'}, true, on('a'), {'b'}},
      {"a press on NoDeselect keeps the selection, its click selects nothing", defaults, {'a'}, false, on('n'), {'a'}},
      {"a selectable NoDeselect entity joins the selection", defaults, {'a'}, false, on('m'), {'a', 'm'}},
      {"an empty click clears the selection", defaults, {'a', 'b'}, false, empty_click, {}},
      {"an empty click keeps it with the setting off", no_empty_click, {'a', 'b'}, false, empty_click, {'a', 'b'}},
      {"an empty click keeps it with Shift", defaults, {'a', 'b'}, true, empty_click, {'a', 'b'}},
      {"with multiselect off Shift does nothing", no_multiselect, {'a'}, true, on('b'), {'b'}},
      {"the secondary button selects nothing", defaults, {'a'}, false, on('b', PointerButton::Secondary), {'a'}},
      {"disabled, nothing changes", disabled, {'a'}, false, on('b'), {'a'}},
      {"disabled, an empty click changes nothing", disabled, {'a'}, false, empty_click, {'a'}},
  };
  for (const Case& c : cases) {
    // A new scene per case, so neither the selection nor a held Shift carries over.
    SelectionScene scene(c.settings, c.before);
    // Shift and the gesture share one frame, so the key must be taken into account before the
    // selection is worked out.
    if (c.shift) scene.t.shift(ButtonState::Pressed);
    scene.perform(c.gesture);
    scene.t.app.update();
    EXPECT_EQ(scene.selected(), c.after) << c.what;
  }
}

TEST(SceneSelection, APressDeselectsTheOthersInItsFrameAndTheClickSelectsInItsOwn) {
  SelectionScene scene({}, {'a', 'b'});
  scene.t.press(scene.entities['c']);
  scene.t.app.update();
  // Between the two frames nothing is selected: the press has cleared a and b, and c has to wait
  // for its click.
  EXPECT_EQ(scene.selected(), std::set<char>{});
  scene.t.click(scene.entities['c']);
  scene.t.app.update();
  EXPECT_EQ(scene.selected(), std::set<char>{'c'});
}

TEST(SceneSelection, WhileTheGuiWantsThePointerNothingChangesNorLaterWhenItLetsGo) {
  SelectionScene scene({}, {'a', 'b'});
  // The GUI holds selection back only when a primary context exists and the flag is set. This sets
  // up the first half, the next line the second.
  const af::ecs::Entity gui_camera = scene.t.app.world().spawn(af::gui::PrimaryGuiContext{});
  scene.t.app.insert_resource(af::gui::GuiWantsInput{.wants_pointer = true});
  scene.perform(on('c'));
  scene.perform(empty_click);
  scene.t.app.update();
  EXPECT_EQ(scene.selected(), (std::set<char>{'a', 'b'})) << "a click on a panel";

  // The gestures queued earlier must have been used up while the GUI held the pointer. Were they
  // merely left unread, this frame would act on them and clear a and b.
  scene.t.app.world().resource<af::gui::GuiWantsInput>().wants_pointer = false;
  scene.t.app.update();
  EXPECT_EQ(scene.selected(), (std::set<char>{'a', 'b'})) << "the panel's click is not acted on a frame later";

  // Without a primary context, the flag alone does not hold selection back.
  scene.t.app.world().despawn(gui_camera);
  scene.t.app.world().resource<af::gui::GuiWantsInput>().wants_pointer = true;
  scene.perform(on('c'));
  scene.t.app.update();
  EXPECT_EQ(scene.selected(), std::set<char>{'c'});
}

TEST(SceneSelection, MessagesCarryTheEnvelopeOfThePressOrClickOrTheFirstPointerForAnEmptyClick) {
  SelectionScene scene({}, {'a'});
  af::picking::Pointer<af::picking::Press> press = scene.t.mouse_event(scene.entities['c'], af::picking::Press{});
  // Depth and position get unusual values so that they can be recognised in the Deselect that the
  // press causes.
  press.hit.depth = 2.5f;
  press.pointer_location.position = {7, 8};
  scene.t.send(press);
  scene.t.click(scene.entities['c']);
  scene.t.app.update();
  const auto deselects = scene.t.app.world().resource<af::ecs::Messages<af::picking::Pointer<Deselect>>>().all();
  ASSERT_EQ(deselects.size(), 1u);
  // The envelope is copied from the press, but the target is the entity that loses its selection,
  // not the one pressed.
  EXPECT_EQ(deselects[0]->target, scene.entities['a']);
  EXPECT_EQ(deselects[0]->pointer_id, PointerId::mouse());
  EXPECT_EQ(deselects[0]->pointer_location.position, Eigen::Vector2f(7, 8));
  EXPECT_EQ(deselects[0]->hit.depth, 2.5f);
  const auto selects = scene.t.app.world().resource<af::ecs::Messages<af::picking::Pointer<Select>>>().all();
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0]->target, scene.entities['c']);

  scene.t.app.update();  // the messages above age out
  scene.t.app.update();
  // By now c is the selected entity, so the empty click must send its Deselect for c.
  scene.perform(empty_click);
  scene.t.app.update();
  const auto cleared = scene.t.app.world().resource<af::ecs::Messages<af::picking::Pointer<Deselect>>>().all();
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0]->target, scene.entities['c']);
  // With no press to copy from, the location comes from the pointer itself: its window and its
  // cursor position.
  EXPECT_EQ(cleared[0]->pointer_location.window, scene.t.window);
  EXPECT_EQ(cleared[0]->pointer_location.position, Eigen::Vector2f(40, 30)) << "where the cursor is";
}

TEST(SceneSelection, AnEmptyClickWhileThePointerIsInNoWindowDeselectsNothing) {
  SelectionScene scene({}, {'a'});
  // Without a cursor position the pointer has no location to put in a Deselect, so the empty click
  // must leave a selected.
  scene.t.app.world().get_mut<af::window::Window>(scene.t.window).value()->cursor_position.reset();
  scene.perform(empty_click);
  scene.t.app.update();
  EXPECT_EQ(scene.selected(), std::set<char>{'a'});
}

TEST(SceneSelection, NewPointersStartWithoutMultiselectAndShiftTurnsItOnWhileHeld) {
  PointerApp t;
  // Spawned by hand, whereas the mouse pointer appears with the first update. Both must be given a
  // PointerMultiselect without asking for one.
  const af::ecs::Entity touch = t.app.world().spawn(PointerId::touch(1));
  t.app.update();  // the mouse pointer too
  // Collects the flags in query order. The expected lists hold equal values throughout, so it does
  // not matter which pointer comes first.
  const auto multiselect = [&] {
    std::vector<bool> out;
    for (const auto& [id, state] : af::ecs::query<std::tuple<PointerId, PointerMultiselect>>(t.app.world()).items())
      out.push_back(state.is_multiselect);
    return out;
  };
  ASSERT_TRUE(t.app.world().has<PointerMultiselect>(touch));
  EXPECT_EQ(multiselect(), (std::vector<bool>{false, false})) << "the mouse and the touch";
  t.shift(ButtonState::Pressed);
  t.app.update();
  EXPECT_EQ(multiselect(), (std::vector<bool>{true, true}));
  // No key event arrives in this frame, so the flags must follow the key being held and not the
  // moment it was pressed.
  t.app.update();
  EXPECT_EQ(multiselect(), (std::vector<bool>{true, true})) << "held";
  t.shift(ButtonState::Released);
  t.app.update();
  EXPECT_EQ(multiselect(), (std::vector<bool>{false, false}));

  t.shift(ButtonState::Pressed);
  t.app.update();
  // Switched off while Shift is down. The release that follows is then not carried over to the
  // pointers, so their flags stay true.
  t.app.world().resource<SceneSelectionPluginSettings>().multiselect = false;
  t.shift(ButtonState::Released);
  t.app.update();
  EXPECT_EQ(multiselect(), (std::vector<bool>{true, true})) << "with multiselect off each pointer keeps its value";
}

TEST(SceneSelection, TheMessagePayloadsAndNoDeselectAreReflectedAtLoadAndByThePlugin) {
  for (const char* path : {"render_toolkit::scene_selection::Select", "render_toolkit::scene_selection::Deselect",
                           "render_toolkit::scene_selection::NoDeselect"}) {
    // A registry outside any app, filled from the static registrations alone. The app's registry
    // below shows that the types are present there as well.
    af::reflect::TypeRegistry at_load;
    at_load.register_static_types();
    ASSERT_NE(at_load.get_by_path(path), nullptr) << path;
    EXPECT_EQ(at_load.get_by_path(path)->module_path, "render_toolkit::scene_selection");

    PointerApp t;
    // Kept in a local while registration is in use, because that pointer leads into the registry
    // being read.
    const af::reflect::AppTypeRegistry::Read read = t.app.world().resource<af::reflect::AppTypeRegistry>().read();
    const af::reflect::TypeRegistration* registration = read.registry.get_by_path(path);
    ASSERT_NE(registration, nullptr) << path;
    EXPECT_TRUE(registration->default_value().as<af::reflect::DynamicStruct>()) << "a field-less struct";
  }
  PointerApp t;
  const af::ecs::Entity entity = t.app.world().spawn_empty();
  const auto read = t.app.world().resource<af::reflect::AppTypeRegistry>().read();
  // Inserts the component through its path and an empty dynamic struct, with no C++ type named in
  // the call. This works because NoDeselect has no fields to fill in.
  read.registry.get_by_path("render_toolkit::scene_selection::NoDeselect")
      ->insert_component(t.app.world(), entity, af::reflect::DynamicValue{af::reflect::DynamicStruct{}});
  EXPECT_TRUE(t.app.world().has<NoDeselect>(entity));
}

}  // namespace
}  // namespace render_toolkit::scene_selection
