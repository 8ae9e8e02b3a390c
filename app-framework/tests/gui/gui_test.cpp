/*
 * Runs the GUI plugin in small apps and checks what ImGui reports when window and input messages
 * are written by hand. In the fixture, a system in the GUI pass draws a panel and stores its
 * rectangles and results in a shared record. Tests aim the pointer by the rectangles of an earlier
 * frame, write messages, update the app and then read the record or the wants-input resource. A
 * message shows no effect until an update has run the pass. Separate tests cover font loading, the
 * image of a changed font atlas, and a pass without a window.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_fonts.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;
using input::ButtonState;
using input::KeyCode;

/// What the GUI pass saw: the widgets' rectangles and what they reported.
struct Panel {
  // Screen positions as ImGui gives them, rewritten on each pass, so they describe the latest
  // frame drawn.
  ImVec2 button_min, button_max, field_min, field_max, window_min, window_max;
  int clicks = 0;
  // Keeps the field's text from frame to frame, since the buffer given to ImGui lives for one
  // pass.
  std::string text;
};

/// An app with a 640×480 primary window (no shell: input is injected as messages), a
/// camera, and a GUI window at (20, 20) with a button and a text field.
class Gui : public ::testing::Test {
protected:
  void SetUp() override {
    window::WindowPlugin windows;
    windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
    app.add_plugins(input::InputPlugin{}).add_plugins(windows).add_plugins(gui::GuiPlugin{});
    app.world().spawn(render::Camera{});
    // The system gets its own shared pointer to the record, so it does not depend on the fixture
    // object. The member is already initialised when SetUp runs.
    app.add_systems(gui::GuiPrimaryContextPass, app::system("panel", [panel = panel] {
                      // Set on every frame, so the panel stays at x 20 to 220 and y 20 to 140. The
                      // pointer tests rely on these bounds.
                      ImGui::SetNextWindowPos(ImVec2(20, 20));
                      ImGui::SetNextWindowSize(ImVec2(200, 120));
                      ImGui::Begin("Panel");
                      if (ImGui::Button("Press me")) ++panel->clicks;
                      // These calls describe the item drawn last, so they must stay between the
                      // button and the text field.
                      panel->button_min = ImGui::GetItemRectMin();
                      panel->button_max = ImGui::GetItemRectMax();
                      char buffer[64] = {};
                      // `copy` writes no terminator. Taking at most 63 characters into a zeroed
                      // buffer of 64 leaves a zero at the end.
                      panel->text.copy(buffer, sizeof(buffer) - 1);
                      ImGui::InputText("Name", buffer, sizeof(buffer));
                      panel->text = buffer;
                      panel->field_min = ImGui::GetItemRectMin();
                      panel->field_max = ImGui::GetItemRectMax();
                      panel->window_min = ImGui::GetWindowPos();
                      panel->window_max = ImVec2(panel->window_min.x + ImGui::GetWindowWidth(),
                                                 panel->window_min.y + ImGui::GetWindowHeight());
                      ImGui::End();
                    }));
    // The first update draws the panel once, so the rectangles are filled before a test aims at
    // them, and the window can be looked up.
    app.update();
    window_entity = std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
  }

  // Only queues the message. Several can be sent before one update to make them arrive in the same
  // frame, while the helpers below spend a frame on each.
  template <class T>
  void send(T message) {
    app.world().resource<ecs::Messages<T>>().write(std::move(message));
  }
  void move_to(float x, float y) {
    send(window::CursorMoved{window_entity, {x, y}});
    app.update();
  }
  void left(ButtonState state) {
    send(input::MouseButtonInput{input::MouseButton::Left, state, window_entity});
    app.update();
  }
  void key(KeyCode code, ButtonState state) {
    send(input::KeyboardInput{code, std::monostate{}, state, window_entity});
    app.update();
  }
  const gui::GuiWantsInput& wants() { return app.world().resource<gui::GuiWantsInput>(); }

  app::App app;
  ecs::Entity window_entity;
  std::shared_ptr<Panel> panel = std::make_shared<Panel>();
};

TEST_F(Gui, TheFirstCameraGetsThePrimaryContext) {
  const auto primary = ecs::query<ecs::Entity, ecs::With<gui::PrimaryGuiContext>, ecs::With<gui::GuiContext>>;
  EXPECT_EQ(primary(app.world()).count(), 1u);
  // The rectangles start at zero, so a non-zero edge shows that the button was drawn.
  EXPECT_NE(panel->button_max.x, 0.0f) << "the pass schedule ran";
}

TEST_F(Gui, APressAndReleaseOverAButtonReportAClick) {
  move_to((panel->button_min.x + panel->button_max.x) / 2, (panel->button_min.y + panel->button_max.y) / 2);
  left(ButtonState::Pressed);
  EXPECT_EQ(panel->clicks, 0) << "a click is a release";
  EXPECT_TRUE(wants().uses_pointer);
  left(ButtonState::Released);
  EXPECT_EQ(panel->clicks, 1);
  // A frame without input must not count the same click again.
  app.update();
  EXPECT_EQ(panel->clicks, 1);
}

TEST_F(Gui, APressAndReleaseInOneFrameStillClicks) {
  move_to((panel->button_min.x + panel->button_max.x) / 2, (panel->button_min.y + panel->button_max.y) / 2);
  send(input::MouseButtonInput{input::MouseButton::Left, ButtonState::Pressed, window_entity});
  send(input::MouseButtonInput{input::MouseButton::Left, ButtonState::Released, window_entity});
  app.update();
  // ImGui gets the press and the release in separate frames, so the click is reported one update
  // after both arrived.
  app.update();
  EXPECT_EQ(panel->clicks, 1);
}

TEST_F(Gui, APressOutsideTheButtonDoesNotClick) {
  // Well outside the panel, which ends at (220, 140).
  move_to(400, 400);
  left(ButtonState::Pressed);
  left(ButtonState::Released);
  EXPECT_EQ(panel->clicks, 0);
}

TEST_F(Gui, KeyMessagesReachAFocusedTextField) {
  // Clicking the field gives it the keyboard focus; typed characters would not reach it otherwise.
  move_to((panel->field_min.x + panel->field_max.x) / 2, (panel->field_min.y + panel->field_max.y) / 2);
  left(ButtonState::Pressed);
  left(ButtonState::Released);
  EXPECT_TRUE(wants().wants_keyboard);
  // The key message carries the text \"h\" too, yet the field must hold one h: text comes from the
  // character messages, not from the key press.
  send(input::KeyboardInput{KeyCode::KeyH, std::string("h"), ButtonState::Pressed, window_entity});
  send(input::ReceivedCharacter{window_entity, "h"});
  // Two bytes in UTF-8, which must arrive as one character.
  send(input::ReceivedCharacter{window_entity, "é"});
  send(input::ReceivedCharacter{window_entity, "y"});
  app.update();
  EXPECT_EQ(panel->text, "héy");
  key(KeyCode::Backspace, ButtonState::Pressed);
  key(KeyCode::Backspace, ButtonState::Released);
  EXPECT_EQ(panel->text, "hé");
}

TEST_F(Gui, TheWantsPointerFlagFollowsThePointerOverAGuiWindow) {
  struct Case {
    float x, y;
    bool over;
  };
  // The panel's corner is at (20, 20), so (25, 25) is inside and (19, 19) is one pixel outside.
  // The first point comes again at the end to check that the flag returns after leaving.
  const Case cases[] = {{100, 60, true}, {400, 300, false}, {25, 25, true}, {19, 19, false}, {100, 60, true}};
  for (const Case& c : cases) {
    move_to(c.x, c.y);
    app.update();  // hover settles a frame after the move
    EXPECT_EQ(wants().wants_pointer, c.over) << c.x << ", " << c.y;
    EXPECT_EQ(wants().pointer_over_area, c.over) << c.x << ", " << c.y;
  }
  // The last position was over the panel, so the flag can drop only if leaving the window is taken
  // into account.
  send(window::CursorLeft{window_entity});
  app.update();
  app.update();
  EXPECT_FALSE(wants().wants_pointer);
}

TEST(GuiFonts, AFontLoadsFromAFileAndBadDataIsRefused) {
  // The context is made without an app, as adding fonts needs neither a window nor a running pass.
  gui::GuiContext context;
  auto font = gui::add_font_from_file(context, "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 18);
  ASSERT_TRUE(font) << font.error().message();
  EXPECT_EQ((*font)->FontSize, 18.0f);
  const std::string not_a_font = "definitely not a font";
  // Unreadable data must come back as an error value, which is why the result is tested before its
  // message is read.
  auto refused = gui::add_font_from_memory(context, std::as_bytes(std::span(not_a_font)), 18);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "The font data is not a font FreeType can read");
  auto missing = gui::add_font_from_file(context, "/nonexistent/font.ttf", 18);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Cannot read the font file /nonexistent/font.ttf");
}

/// Fonts added through ImGui's own API, with or without building the atlas, reach the
/// next frame's atlas image; an untouched atlas keeps its image.
TEST(GuiFonts, AnAtlasChangedThroughImGuiIsBuiltAndUploadedAgain) {
  struct Case {
    const char* what;
    // If true, the atlas is already built when the plugin next looks at it, so an unbuilt atlas
    // cannot be its one sign of a change.
    bool build_after_adding;
  };
  for (const Case& c : {Case{"added", false}, Case{"added and built", true}}) {
    SCOPED_TRACE(c.what);
    app::App app;
    app.add_plugins(input::InputPlugin{}).add_plugins(window::WindowPlugin{}).add_plugins(gui::GuiPlugin{});
    // Registers the image assets, from which the atlas picture is read back below.
    asset::init_asset<image::Image>(app);
    app.world().spawn(render::Camera{});
    app.update();
    const ecs::Entity camera =
        std::get<0>(ecs::query<ecs::Entity, ecs::With<gui::PrimaryGuiContext>>(app.world()).single());
    // Looked up afresh on each call, because a changed atlas gets a new image.
    auto font_image = [&] { return app.world().get<gui::GuiContext>(camera)->font_image.value().id(); };
    const asset::AssetId<image::Image> first = font_image();
    app.update();
    EXPECT_EQ(font_image(), first) << "an untouched atlas keeps its image";

    // ImGui's functions work on the current context, so the camera's context is selected first and
    // deselected afterwards. The atlas reference stays usable, as the atlas belongs to the
    // context's IO and not to the selection.
    ImGui::SetCurrentContext(app.world().get<gui::GuiContext>(camera)->get());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.AddFontFromFileTTF("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 48);
    if (c.build_after_adding) atlas.Build();
    ImGui::SetCurrentContext(nullptr);
    app.update();  // NewFrame needs a built atlas
    app.update();  // the old image goes at the end of a frame

    ASSERT_TRUE(atlas.IsBuilt());
    const asset::AssetId<image::Image> second = font_image();
    EXPECT_NE(second, first);
    const auto& images = app.world().resource<asset::Assets<image::Image>>();
    EXPECT_FALSE(images.contains(first)) << "the old atlas image is dropped";
    const image::Image& picture = *images.get(second);
    // Sizes equal to the atlas's show that the new image was made from the rebuilt atlas.
    EXPECT_EQ(picture.width, static_cast<std::uint32_t>(atlas.TexWidth));
    EXPECT_EQ(picture.height, static_cast<std::uint32_t>(atlas.TexHeight));
    const auto& textures = app.world().resource<gui::GuiUserTextures>();
    // Draw commands name their texture by TexID, so it must lead to the new image. The old image
    // must have lost its id as well as its asset.
    EXPECT_EQ(atlas.TexID, gui::GuiUserTextures::texture_id(textures.image_id(second).value()));
    EXPECT_EQ(textures.image_id(first), std::nullopt);
  }
}

}  // namespace

namespace {

TEST(GuiHeadless, APassWithoutAnyWindowRunsOnAnEmptyDisplay) {
  app::App app;
  app.add_plugins(input::InputPlugin{})
      .add_plugins(window::WindowPlugin::without_windows(window::ExitCondition::DontExit))
      .add_plugins(gui::GuiPlugin{});
  app.world().spawn(render::Camera{});
  // Gets one entry per pass, so its length also shows how often the pass ran.
  auto display = std::make_shared<std::vector<ImVec2>>();
  app.add_systems(gui::GuiPrimaryContextPass, app::system("display", [display] {
                    display->push_back(ImGui::GetIO().DisplaySize);
                    // Drawing widgets must still work when the display has no area.
                    ImGui::Begin("Panel");
                    ImGui::Text("shown nowhere");
                    ImGui::End();
                  }));
  app.update();
  app.update();
  // Two updates give two passes: the pass is not skipped for want of a window, and each sees a
  // display of 0 × 0.
  ASSERT_EQ(display->size(), 2u);
  for (const ImVec2& size : *display) {
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
  }
}

}  // namespace
