/*
 * Runs an app with the UI and GUI plugins and inspects the vertices ImGui produced for it. Each
 * test spawns nodes, updates the app and reads the first command list of the primary GUI context.
 * Positions are compared in pixels and colours as packed 8-bit values, so the expected numbers
 * follow from the spawned components by hand. The list belongs to the context and is rebuilt by an
 * update, so it has to be fetched again after each one.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// Absolute placement keeps layout from moving the node: a root's box is exactly the given pixels,
// which the expected corners rely on.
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
    // The tests add and remove images directly in this resource, so it has to exist before they
    // run.
    app.init_resource<asset::Assets<image::Image>>();
    camera = app.world().spawn(render::Camera{});
  }
  // Null when the context has no draw data or no command list, which is a valid outcome for a test
  // that expects nothing drawn. The others assert a list before reading it.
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
  // Four vertices mean a plain quad, without an anti-aliased fringe.
  ASSERT_EQ(list->VtxBuffer.Size, 4);
  // Clockwise from the top left: 10 + 100 = 110 across and 20 + 50 = 70 down.
  const ImVec2 corners[] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->VtxBuffer[i].pos.x, corners[i].x) << i;
    EXPECT_EQ(list->VtxBuffer[i].pos.y, corners[i].y) << i;
    EXPECT_EQ(list->VtxBuffer[i].col, IM_COL32(255, 0, 0, 255));
  }
}

std::uint8_t alpha_of(const ImDrawVert& v) { return static_cast<std::uint8_t>((v.col >> IM_COL32_A_SHIFT) & 0xFF); }

/// The vertices drawn opaque enough to be the shape's own (ImGui's anti-aliased fringe
/// has alpha 0), of colour `rgb` (alpha ignored).
std::vector<ImVec2> solid_vertices(const ImDrawList& list, ImU32 rgb) {
  std::vector<ImVec2> out;
  // Both sides are masked because layers of one colour may differ in alpha. A fringe vertex has
  // the shape's colour too and is told apart only by its zero alpha.
  for (const ImDrawVert& v : list.VtxBuffer)
    if (alpha_of(v) > 0 && (v.col & ~IM_COL32_A_MASK) == (rgb & ~IM_COL32_A_MASK)) out.push_back(v.pos);
  return out;
}

TEST_F(UiDraw, ARoundedBackgroundBendsItsCornersOnTheRadiusClampedToHalfTheShorterSide) {
  // `expected_radius` is the smaller of the radius asked for and half the shorter side: min(8, 25)
  // = 8 and min(4, 2.5) = 2.5.
  struct Case {
    float height, radius, expected_radius;
  };
  // A bar 5 high asks for 4 and gets 2.5.
  for (const Case c : {Case{50, 8, 8}, Case{5, 4, 2.5f}}) {
    const ecs::Entity node =
        app.world().spawn(box(10, 20, 100, c.height), BackgroundColor{{1, 0, 0, 1}}, BorderRadius{c.radius});
    app.update();
    const ImDrawList* list = background();
    ASSERT_NE(list, nullptr);
    const std::vector<ImVec2> solid = solid_vertices(*list, IM_COL32(255, 0, 0, 255));
    ASSERT_GT(solid.size(), 8u) << "a rounded box is a polygon along its arcs";
    // The centre of the top-left arc: (18, 28) for the tall box and (12.5, 22.5) for the bar.
    const ImVec2 centre(10 + c.expected_radius, 20 + c.expected_radius);
    int on_arc = 0;
    for (const ImVec2& p : solid) {
      // The outline may not leave the node's box; 0.01 allows for float rounding.
      EXPECT_GE(p.x, 10 - 0.01f);
      EXPECT_LE(p.x, 110 + 0.01f);
      EXPECT_GE(p.y, 20 - 0.01f);
      EXPECT_LE(p.y, 20 + c.height + 0.01f);
      // Inside the top-left corner square the outline keeps the radius from the arc's
      // centre (the fill's outline is drawn half a pixel in, for its fringe).
      if (p.x < centre.x - 0.01f && p.y < centre.y - 0.01f) {
        const float d = std::hypot(p.x - centre.x, p.y - centre.y);
        // The tolerance has to cover the half-pixel inset, so 0.75 is wide enough for it but still
        // rejects a square corner, which for radius 8 lies about 11.3 from the centre.
        EXPECT_NEAR(d, c.expected_radius, 0.75f) << p.x << ", " << p.y;
        // Counted so that the distance check cannot pass by having met no vertex in the corner.
        ++on_arc;
      }
    }
    EXPECT_GT(on_arc, 0) << "the corner is cut";
    // Without this the next case would find this box's vertices in its list as well.
    app.world().despawn(node);
  }
}

TEST_F(UiDraw, AShadowIsDrawnUnderTheNodeMovedGrownAndBlurredInLayersComposingToItsAlpha) {
  BoxShadow shadow;
  shadow.color = {0, 1, 0, 0.35f};
  shadow.offset_x = 0, shadow.offset_y = 8, shadow.spread = 2, shadow.blur = 18;
  app.world().spawn(box(100, 100, 200, 60), BackgroundColor{{1, 0, 0, 1}}, shadow);
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  // The shadow comes first, so the background covers it.
  EXPECT_EQ(list->VtxBuffer[0].col & ~IM_COL32_A_MASK, IM_COL32(0, 255, 0, 0));
  const std::vector<ImVec2> green = solid_vertices(*list, IM_COL32(0, 255, 0, 255));
  ASSERT_FALSE(green.empty());
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  // The extremes over all layers together are those of the outermost one.
  for (const ImVec2& p : green) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  // The box moved by (0, 8), grown by the spread 2, then by half the blur, 9, at the
  // outermost layer: x 100 − 11 .. 300 + 11, y 108 − 11 .. 168 + 11 (the fill's
  // outline lies half a pixel inside).
  EXPECT_NEAR(min_x, 89, 0.6f);
  EXPECT_NEAR(max_x, 311, 0.6f);
  EXPECT_NEAR(min_y, 97, 0.6f);
  EXPECT_NEAR(max_y, 179, 0.6f);
  // Six layers of alpha α with 1 − (1 − α)^6 = 0.35 cover the inside.
  const std::uint8_t layer_alpha = [&] {
    for (const ImDrawVert& v : list->VtxBuffer)
      if (alpha_of(v) > 0) return alpha_of(v);
    return std::uint8_t{0};
  }();
  const float alpha = static_cast<float>(layer_alpha) / 255;
  // The exact α is 1 − 0.65^(1/6) = 0.0693, or 17.7 of 255. Stored as 18 it composes to 0.356 and
  // as 17 to 0.339, so the tolerance covers the 8-bit step.
  EXPECT_NEAR(1 - std::pow(1 - alpha, 6.0f), 0.35f, 0.02f);
}

TEST_F(UiDraw, AShadowWithoutBlurIsOneBoxOfItsAlpha) {
  BoxShadow shadow;
  shadow.color = {0, 1, 0, 0.5f};
  shadow.offset_x = 4, shadow.offset_y = 6;
  // No background here, so all vertices in the list are the shadow's.
  app.world().spawn(box(10, 10, 40, 30), shadow);
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->VtxBuffer.Size, 4) << "a plain rectangle";
  // The node's box moved by the offset: 10 + 4 = 14 and 10 + 6 = 16. Vertex 2 is the opposite
  // corner, at 14 + 40 = 54 and 16 + 30 = 46.
  EXPECT_EQ(list->VtxBuffer[0].pos.x, 14);
  EXPECT_EQ(list->VtxBuffer[0].pos.y, 16);
  EXPECT_EQ(list->VtxBuffer[2].pos.x, 54);
  EXPECT_EQ(list->VtxBuffer[2].pos.y, 46);
  // 0.5 · 255 = 127.5, rounded up. Alpha is not sRGB-encoded.
  EXPECT_EQ(alpha_of(list->VtxBuffer[0]), 128);
}

TEST_F(UiDraw, LinearColoursAreDrawnSrgbEncoded) {
  // 0 and 1 stay as they are under the encoding, so only the red channel tells linear from
  // encoded.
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
  // Vertex 4 is the first after the background's quad, so its colour shows that the text comes
  // second.
  EXPECT_EQ(list->VtxBuffer[4].col, IM_COL32(255, 255, 255, 255));
}

TEST_F(UiDraw, AnImageNodeDrawsItsUserTextureAndNothingOnceTheImageIsGone) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  const auto handle = images.add(image::Image{});
  app.world().spawn(box(0, 0, 64, 64), ImageNode{handle});
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  // The id exists only after the update, which registers the image that the node draws.
  const std::optional<std::uint64_t> id = app.world().resource<gui::GuiUserTextures>().image_id(handle.id());
  ASSERT_TRUE(id);
  ASSERT_EQ(list->CmdBuffer.Size, 1);
  EXPECT_EQ(list->CmdBuffer[0].TextureId, gui::GuiUserTextures::texture_id(*id));
  EXPECT_EQ(list->VtxBuffer.Size, 4);

  // The node keeps its handle; only the asset goes. The next update must then draw nothing and
  // forget the texture.
  images.remove(handle.id());
  app.update();
  list = background();
  EXPECT_TRUE(list == nullptr || list->VtxBuffer.Size == 0);
  EXPECT_EQ(app.world().resource<gui::GuiUserTextures>().image_for(*id, images), std::nullopt);
}

TEST_F(UiDraw, APictureFillsTheContentBoxInsideTheBorderAndPadding) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  Node framed = box(10, 20, 100, 60);
  framed.border = 5;
  framed.padding = UiRect::all(Px{2});
  app.world().spawn(framed, BorderColor{{1, 1, 1, 1}}, ImageNode{images.add(image::Image{})});
  app.update();
  const ImDrawList* list = background();
  ASSERT_NE(list, nullptr);
  // ImGui starts a new command when the texture changes, so the picture cannot share one with the
  // border.
  ASSERT_EQ(list->CmdBuffer.Size, 2) << "the border, then the picture";
  // The picture's quad is the last four vertices: the box less 5 + 2 on every side.
  ASSERT_GE(list->VtxBuffer.Size, 4);
  // Counted from the end, so the test does not depend on how many vertices the border takes.
  const ImDrawVert* quad = &list->VtxBuffer[list->VtxBuffer.Size - 4];
  // 10 + 7 = 17 and 110 − 7 = 103 across, 20 + 7 = 27 and 80 − 7 = 73 down.
  const ImVec2 corners[] = {{17, 27}, {103, 27}, {103, 73}, {17, 73}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(quad[i].pos.x, corners[i].x) << i;
    EXPECT_FLOAT_EQ(quad[i].pos.y, corners[i].y) << i;
  }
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
  // The node's only camera is the one that draws to the image, so the primary list has to stay
  // empty.
  const ImDrawList* list = background();
  EXPECT_TRUE(list == nullptr || list->VtxBuffer.Size == 0) << "not by the primary context";
  ASSERT_TRUE(app.world().has<gui::GuiContext>(other));
  // The new context must not be marked primary, as `background` looks for a single entity with
  // that mark.
  EXPECT_FALSE(app.world().has<gui::PrimaryGuiContext>(other));
  ImDrawData* data = app.world().get<gui::GuiContext>(other)->draw_data();
  ASSERT_TRUE(data && data->CmdListsCount > 0);
  EXPECT_EQ(data->CmdLists[0]->VtxBuffer.Size, 4);
}

}  // namespace
