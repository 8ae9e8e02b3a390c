#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::ui;

Node box(float x, float y, float w, float h) {
  Node n;
  n.position_type = PositionType::Absolute;
  n.left = Px{x}, n.top = Px{y}, n.width = Px{w}, n.height = Px{h};
  return n;
}

/// The UI is drawn first, into the background list.
class UiDraw : public ::testing::Test {
protected:
  void SetUp() override {
    window::WindowPlugin windows;
    windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
    app.add_plugins(windows).add_plugins(UiPlugin{}).add_plugins(gui::GuiPlugin{});
    app.init_resource<asset::Assets<image::Image>>();
    camera = app.world().spawn(render::Camera{});
  }
  const ImDrawList* background() {
    const ecs::Entity primary =
        std::get<0>(ecs::query<ecs::Entity, ecs::With<gui::PrimaryGuiContext>>(app.world()).single());
    ImDrawData* data = app.world().get<gui::GuiContext>(primary)->draw_data();
    return data && data->CmdListsCount > 0 ? data->CmdLists[0] : nullptr;
  }

  app::App app;
  ecs::Entity camera;
};

TEST_F(UiDraw, ABackgroundIsARectangleOverTheNodesBoxInItsColour) {
  app.world().spawn(box(10, 20, 100, 50), BackgroundColor{{1, 0, 0, 1}});
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->VtxBuffer.Size, 4);
  const ImVec2 corners[] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->VtxBuffer[i].pos.x, corners[i].x) << i;
    EXPECT_EQ(list->VtxBuffer[i].pos.y, corners[i].y) << i;
    EXPECT_EQ(list->VtxBuffer[i].col, IM_COL32(255, 0, 0, 255));
  }
}

TEST_F(UiDraw, LinearColoursAreDrawnSrgbEncoded) {
  app.world().spawn(box(0, 0, 10, 10), BackgroundColor{{0.5f, 0.0f, 1.0f, 1.0f}});
  app.update();
  // 1.055 · 0.5^(1/2.4) − 0.055 = 0.7354, · 255 = 187.5, rounded by ImGui to 188
  EXPECT_EQ(background()->VtxBuffer[0].col, IM_COL32(188, 0, 255, 255));
}

TEST_F(UiDraw, AChildsTextIsDrawnAfterItsParentsBackground) {
  const ecs::Entity root = app.world().spawn(box(0, 0, 200, 100), BackgroundColor{{0, 0, 1, 1}});
  app.world().spawn(Node{}, Text{"Hi", 20}, transform::ChildOf{root});
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  // the background's 4 vertices, then two glyph quads in white
  ASSERT_EQ(list->VtxBuffer.Size, 4 + 2 * 4);
  EXPECT_EQ(list->VtxBuffer[0].col, IM_COL32(0, 0, 255, 255));
  EXPECT_EQ(list->VtxBuffer[4].col, IM_COL32(255, 255, 255, 255));
}

TEST_F(UiDraw, AnImageNodeDrawsItsUserTextureAndNothingOnceTheImageIsGone) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  const auto handle = images.add(image::Image{});
  app.world().spawn(box(0, 0, 64, 64), ImageNode{handle});
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  const std::optional<std::uint64_t> id = app.world().resource<gui::GuiUserTextures>().image_id(handle.id());
  ASSERT_TRUE(id);
  ASSERT_EQ(list->CmdBuffer.Size, 1);
  EXPECT_EQ(list->CmdBuffer[0].TextureId, gui::GuiUserTextures::texture_id(*id));
  EXPECT_EQ(list->VtxBuffer.Size, 4);

  images.remove(handle.id());
  app.update();
  list = background();
  EXPECT_TRUE(list == nullptr || list->VtxBuffer.Size == 0);
  EXPECT_EQ(app.world().resource<gui::GuiUserTextures>().image_for(*id, images), std::nullopt);
}

TEST_F(UiDraw, ATreeNamingAnotherCameraIsDrawnByThatCamerasOwnContext) {
  image::Image picture;
  picture.width = 320;
  picture.height = 200;
  render::Camera on_image;
  on_image.target = render::ImageTarget{app.world().resource<asset::Assets<image::Image>>().add(picture), 1.0f};
  const ecs::Entity other = app.world().spawn(on_image);
  app.world().spawn(box(0, 0, 10, 10), BackgroundColor{{1, 1, 1, 1}}, UiTargetCamera{other});
  app.update();
  const ImDrawList* list = background();
  EXPECT_TRUE(list == nullptr || list->VtxBuffer.Size == 0) << "not by the primary context";
  ASSERT_TRUE(app.world().has<gui::GuiContext>(other));
  EXPECT_FALSE(app.world().has<gui::PrimaryGuiContext>(other));
  ImDrawData* data = app.world().get<gui::GuiContext>(other)->draw_data();
  ASSERT_TRUE(data && data->CmdListsCount > 0);
  EXPECT_EQ(data->CmdLists[0]->VtxBuffer.Size, 4);
}

}  // namespace
