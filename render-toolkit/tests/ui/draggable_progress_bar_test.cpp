/*
 * Draws one DraggableProgressBar per app in real ImGui frames and checks how dragging, text
 * editing, hovering and bad ranges act on its value. BarApp's panel and the test share one Bar:
 * the test sets its inputs, the panel passes its value to the widget and stores the outcome of the
 * frame in it. A change made to the Bar therefore takes effect at the next update, and results are
 * to be read after one. The tooltip state lags one frame further behind.
 */
#include "render_toolkit/ui/draggable_progress_bar.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <memory>

#include "render_toolkit/ui/progress_bar_tooltip.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "support/ui_app.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::ui {
namespace {

using app_framework::input::KeyCode;
constexpr float inf = std::numeric_limits<float>::infinity();

/// What the panel's one bar did in the last frame.
struct Bar {
  // The defaults give a finite range of 0 to 10 at speed 1; each test overrides just the fields it
  // is about.
  float value = 0.0f, min = 0.0f, max = 10.0f, speed = 1.0f;
  bool interactive = true;
  ImVec2 rect_min{}, rect_max{};
  // Adds up over the frames since the start instead of describing the last one.
  int changes = 0;
  /// The last item is the bar (not its text field).
  bool bar_shown = false;
  bool tooltip_shown = false;
};

/// A GUI app drawing one bar 150 points wide over `bar`.
struct BarApp {
  explicit BarApp(Bar start) : bar(std::make_shared<Bar>(start)) {
    *gui.panel = [bar = bar](app_framework::ecs::World&) {
      // The lookup gives null until ImGui has created its first tooltip window. After that the
      // window stays known even while hidden, hence the test of its activity as well.
      const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
      bar->tooltip_shown = tooltip != nullptr && tooltip->WasActive;  // in the frame before
      ImGui::TextUnformatted("above the bar");
      const bool changed = DraggableProgressBar(bar->value, bar->min, bar->max)
                               .text("caption")
                               .width(150)
                               .id("bar")
                               .speed(bar->speed)
                               .interactive(bar->interactive)
                               .show();
      bar->changes += changed ? 1 : 0;
      // These getters describe the item submitted last, so they must directly follow `show`,
      // before anything else is drawn.
      bar->rect_min = ImGui::GetItemRectMin();
      bar->rect_max = ImGui::GetItemRectMax();
      bar->bar_shown = ImGui::GetItemID() == ImGui::GetID("bar");
    };
    gui.app.update();
  }

  // Uses the rectangle of the last frame, which the constructor's update has already filled in.
  ImVec2 centre() const { return ImVec2((bar->rect_min.x + bar->rect_max.x) / 2, (bar->rect_min.y + bar->rect_max.y) / 2); }
  /// A double click on the bar, then the frames its text field takes the keyboard in.
  void edit() {
    gui.double_click(centre());
    gui.app.update();
    gui.app.update();
  }

  render_toolkit_test::UiApp gui;
  std::shared_ptr<Bar> bar;
};

TEST(DraggableProgressBar, AValueOutsideAFiniteRangeIsClampedAndWrittenBack) {
  // The constructor's single frame is enough to bring 15 down to 10.
  BarApp app(Bar{.value = 15.0f});
  EXPECT_EQ(app.bar->value, 10.0f);
  EXPECT_EQ(app.bar->changes, 0) << "the clamp is not an edit";
  EXPECT_FLOAT_EQ(app.bar->rect_max.x - app.bar->rect_min.x, 150.0f);
}

TEST(DraggableProgressBar, ADoubleClickEditsTheValueAsTextAndEnterStoresIt) {
  BarApp app(Bar{.value = 2.0f});
  app.edit();
  // The count goes to 1 when the edit opens and to 2 when Enter stores the number; typing in
  // between adds nothing.
  EXPECT_EQ(app.bar->changes, 1) << "entering text edit is reported as a change";
  EXPECT_FALSE(app.bar->bar_shown) << "the text field stands in its place";
  EXPECT_NE(velkora_editor_testing::current_gui(app.gui).ActiveId, 0u) << "the text field has the keyboard";
  app.gui.type("3.5");
  EXPECT_EQ(app.bar->value, 2.0f) << "typing alone stores nothing";
  app.gui.key(KeyCode::Enter);
  EXPECT_EQ(app.bar->value, 3.5f);
  EXPECT_EQ(app.bar->changes, 2);
  app.gui.app.update();
  EXPECT_TRUE(app.bar->bar_shown) << "the bar is back";
}

TEST(DraggableProgressBar, TypedTextOutsideTheRangeIsClampedAndTextThatIsNoNumberIsDropped) {
  struct Case {
    const char* text;
    float stored;
  };
  // 25 and -3 are pulled to the ends of 0 to 10. The word nan is treated like abc, although number
  // parsers commonly accept it, and the old 2 stays.
  for (const Case& c : {Case{"25", 10.0f}, Case{"-3", 0.0f}, Case{"abc", 2.0f}, Case{"nan", 2.0f}}) {
    SCOPED_TRACE(c.text);
    BarApp app(Bar{.value = 2.0f});
    app.edit();
    app.gui.type(c.text);
    app.gui.key(KeyCode::Enter);
    EXPECT_EQ(app.bar->value, c.stored);
  }
}

TEST(DraggableProgressBar, EscapeOrAClickElsewhereLeavesTheTextEditWithoutStoring) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "click elsewhere");
    BarApp app(Bar{.value = 2.0f});
    app.edit();
    // 7 lies within the range, so it would show up in the value if leaving the field stored it.
    app.gui.type("7");
    if (escape) app.gui.key(KeyCode::Escape);
    else app.gui.click(ImVec2(300, 300));
    app.gui.app.update();
    EXPECT_EQ(app.bar->value, 2.0f);
    EXPECT_TRUE(app.bar->bar_shown) << "the bar is back";
    // A later Enter stores nothing either.
    app.gui.key(KeyCode::Enter);
    EXPECT_EQ(app.bar->value, 2.0f);
  }
}

TEST(DraggableProgressBar, DraggingAcrossAFiniteRangeMovesByTheShareOfItsWidth) {
  BarApp app(Bar{.value = 1.0f, .speed = 0.5f});
  // dx / width · (max − min) · speed = 75 / 150 · 10 · 0.5
  app.gui.drag(ImVec2(app.bar->rect_min.x + 10, app.centre().y), 75);
  // 1.0 plus the 2.5 worked out above.
  EXPECT_FLOAT_EQ(app.bar->value, 3.5f);
  // The count depends on how many frames the drag is spread over, so just a lower bound is
  // checked.
  EXPECT_GE(app.bar->changes, 1);
  // Beyond the end the value stays at max.
  app.gui.drag(app.centre(), 200);
  // 200 points are worth 200 / 150 · 10 · 0.5, about 6.67, which would take 3.5 to about 10.17.
  EXPECT_EQ(app.bar->value, 10.0f);
}

TEST(DraggableProgressBar, WithAnInfiniteEndAFullWidthDragMovesBy2NearZeroAndByAHundredthPerPointBeyond) {
  struct Case {
    float value, moved;
  };
  const float speed = 0.5f;
  // |value| ≤ 1: dx / width · 2 · speed; |value| > 1: dx · 0.01 · speed.
  for (const Case& c : {Case{0.5f, 0.5f + 2 * speed}, Case{5.0f, 5.0f + 150 * 0.01f * speed}}) {
    SCOPED_TRACE(c.value);
    BarApp app(Bar{.value = c.value, .min = -inf, .max = inf, .speed = speed});
    // Pressed one point inside the left edge, so that the press hits the bar; the drag ends beyond
    // its right edge and still counts in full.
    app.gui.drag(ImVec2(app.bar->rect_min.x + 1, app.centre().y), 150);
    EXPECT_FLOAT_EQ(app.bar->value, c.moved);
  }
}

TEST(DraggableProgressBar, ABarThatIsNotInteractiveOnlyDisplays) {
  BarApp app(Bar{.value = 2.0f, .interactive = false});
  app.gui.drag(app.centre(), 50);
  app.edit();
  EXPECT_EQ(app.bar->value, 2.0f);
  EXPECT_EQ(app.bar->changes, 0);
  // The pointer still rests on the bar after the double click, so a tooltip would have had its
  // chance to appear.
  EXPECT_FALSE(app.bar->tooltip_shown);
}

TEST(DraggableProgressBar, ABarThatStopsBeingInteractiveDropsItsTextEdit) {
  BarApp app(Bar{.value = 2.0f});
  app.edit();
  app.gui.type("7");
  // The order matters: one frame while not interactive has to drop the edit, and Enter follows
  // before the bar is switched on again, so a 7 that was merely hidden would come to light.
  app.bar->interactive = false;
  app.gui.app.update();
  EXPECT_TRUE(app.bar->bar_shown) << "the bar is back";
  app.gui.key(KeyCode::Enter);
  app.bar->interactive = true;
  app.gui.app.update();
  EXPECT_EQ(app.bar->value, 2.0f);
  EXPECT_TRUE(app.bar->bar_shown) << "no edit came back";
}

TEST(DraggableProgressBar, HoveringAnInteractiveBarShowsItsHelp) {
  BarApp app(Bar{.value = 2.0f});
  EXPECT_FALSE(app.bar->tooltip_shown);
  app.gui.move_to(app.centre());
  // The panel sees the tooltip of the frame before, so one more frame is needed after the move.
  app.gui.app.update();
  EXPECT_TRUE(app.bar->tooltip_shown);
  // The current value has three decimals and the range two; an infinite end is printed as inf.
  EXPECT_EQ(progress_bar_tooltip(2.0f, 0.0f, 10.0f),
            "Drag to change value\nDouble-click to edit text\nEnter to save, any other exit cancels\nCurrent: 2.000\n"
            "Range: [0.00, 10.00]");
  EXPECT_EQ(progress_bar_tooltip(0.12345f, -inf, inf),
            "Drag to change value\nDouble-click to edit text\nEnter to save, any other exit cancels\nCurrent: 0.123\n"
            "Range: [-inf, inf]");
}

TEST(DraggableProgressBar, AnUnorderedRangeFaults) {
  struct Case {
    float min, max;
    const char* message;
  };
  // NaN compares false with everything, so a bare `min > max` would not catch the second case.
  for (const Case& c : {Case{5.0f, 1.0f, "min > max, or either was NaN. min = 5.0, max = 1.0"},
                        Case{std::nanf(""), 1.0f, "min > max, or either was NaN. min = NaN, max = 1.0"}}) {
    SCOPED_TRACE(c.message);
    try {
      // The fault comes out of the first frame, which runs in the constructor, so `app` is never
      // completed.
      BarApp app(Bar{.value = 2.0f, .min = c.min, .max = c.max});
      FAIL() << "no fault";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace render_toolkit::ui
