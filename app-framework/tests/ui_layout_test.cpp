#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/layout.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::ui;

Node absolute(Val left, Val top, Val right, Val bottom, Val width, Val height) {
  Node n;
  n.position_type = PositionType::Absolute;
  n.left = left, n.top = top, n.right = right, n.bottom = bottom, n.width = width, n.height = height;
  return n;
}
Node sized(Val width, Val height) {
  Node n;
  n.width = width, n.height = height;
  return n;
}
Node grow(float factor) {
  Node n;
  n.flex_grow = factor;
  return n;
}

/// A tree: the root, then children given as (parent index, node); the expected box of
/// each node in order (none for hidden nodes).
struct LayoutCase {
  std::string what;
  Node root;
  std::vector<std::pair<int, Node>> children;
  std::vector<std::optional<ComputedNode>> expected;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class UiLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UiLayout, BoxesMatchTheHandComputedOnes) {
  ecs::World world;
  std::vector<ecs::Entity> nodes{world.spawn(GetParam().root)};
  for (const auto& [parent, node] : GetParam().children)
    nodes.push_back(world.spawn(node, transform::ChildOf{nodes.at(static_cast<std::size_t>(parent))}));
  layout_tree(world, nodes[0], {0, 0, 640, 480});
  ASSERT_EQ(nodes.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const ComputedNode* got = world.get<ComputedNode>(nodes[i]);
    const std::optional<ComputedNode>& want = GetParam().expected[i];
    ASSERT_EQ(got != nullptr, want.has_value()) << "node " << i;
    if (want) {
      EXPECT_FLOAT_EQ(got->x, want->x) << "node " << i;
      EXPECT_FLOAT_EQ(got->y, want->y) << "node " << i;
      EXPECT_FLOAT_EQ(got->width, want->width) << "node " << i;
      EXPECT_FLOAT_EQ(got->height, want->height) << "node " << i;
      EXPECT_FLOAT_EQ(got->content_inset.left, want->content_inset.left) << "node " << i;
      EXPECT_FLOAT_EQ(got->content_inset.top, want->content_inset.top) << "node " << i;
      EXPECT_FLOAT_EQ(got->content_inset.right, want->content_inset.right) << "node " << i;
      EXPECT_FLOAT_EQ(got->content_inset.bottom, want->content_inset.bottom) << "node " << i;
    }
  }
}

Node row(float gap, float border = 0) {
  Node n = absolute(Px{0}, Px{0}, Auto{}, Auto{}, Px{300}, Px{100});
  n.gap = gap, n.border = border;
  return n;
}
Node column(float border) {
  Node n = absolute(Px{0}, Px{0}, Auto{}, Auto{}, Px{200}, Px{200});
  n.flex_direction = FlexDirection::Column, n.border = border;
  return n;
}
Node justified(JustifyContent how, float gap = 10) {
  Node n = row(gap);
  n.justify_content = how;
  return n;
}
Node aligned(AlignItems how) {
  Node n = row(0);
  n.align_items = how;
  return n;
}
Node align_self(Node n, AlignSelf how) {
  n.align_self = how;
  return n;
}
Node padded(Node n, UiRect padding) {
  n.padding = padding;
  return n;
}
Node hidden(Node n) {
  n.display = Display::None;
  return n;
}
Node offset(Node n, Val left, Val top) {
  n.left = left, n.top = top;
  return n;
}
Node bounded(Node n, Val least, Val most) {
  n.min_width = least, n.max_width = most;
  return n;
}
/// A centred column of width `width` holding one item of 54 % within 120 to 150 px.
Node centred_column(float width) {
  Node n = absolute(Px{0}, Px{0}, Auto{}, Auto{}, Px{width}, Px{100});
  n.flex_direction = FlexDirection::Column, n.align_items = AlignItems::Center;
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiLayout,
    ::testing::Values(
        LayoutCase{"left, top, width and height", absolute(Px{10}, Px{20}, Auto{}, Auto{}, Px{100}, Px{50}), {},
                   {ComputedNode{10, 20, 100, 50}}},
        // x = 640 − 10 − 100, y = 480 − 20 − 50
        LayoutCase{"right and bottom", absolute(Auto{}, Auto{}, Px{10}, Px{20}, Px{100}, Px{50}), {},
                   {ComputedNode{530, 410, 100, 50}}},
        // width = 640 − 10 − 30; top = 5 % of 480; height = 50 % of 480
        LayoutCase{"left and right stretch, percent top and height",
                   absolute(Px{10}, Percent{5}, Px{30}, Auto{}, Auto{}, Percent{50}), {},
                   {ComputedNode{10, 24, 600, 240}}},
        LayoutCase{"all auto: at the corner, sized by its content",
                   absolute(Auto{}, Auto{}, Auto{}, Auto{}, Auto{}, Auto{}), {{0, sized(Px{40}, Px{30})}},
                   {ComputedNode{0, 0, 40, 30}, ComputedNode{0, 0, 40, 30}}},
        // C grows into 300 − 50 − 100 − 2·10 = 130; items stretch to the row's height
        LayoutCase{"a row with a gap and a growing item", row(10),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{100}, Px{40})}, {0, grow(1)}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}, ComputedNode{60, 0, 100, 40},
                    ComputedNode{170, 0, 130, 100}}},
        // content box (2, 2, 196, 196); 50 % of 196 = 98; the grower takes 196 − 20 − 98 = 78
        LayoutCase{"a column inside a border", column(2),
                   {{0, sized(Auto{}, Px{20})}, {0, sized(Auto{}, Percent{50})}, {0, grow(1)}},
                   {ComputedNode{0, 0, 200, 200, {2, 2, 2, 2}}, ComputedNode{2, 2, 196, 20},
                    ComputedNode{2, 22, 196, 98},
                    ComputedNode{2, 120, 196, 78}}},
        // growth splits 300 − 100 = 200 as 1 : 3
        LayoutCase{"growth shared in proportion", row(0), {{0, grow(1)}, {0, grow(3)}, {0, sized(Px{100}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}, ComputedNode{50, 0, 150, 100},
                    ComputedNode{200, 0, 100, 100}}},
        // 54 % of 250 = 135 lies within the bounds, centred at (250 − 135) / 2
        LayoutCase{"a width within its bounds stays", centred_column(250),
                   {{0, bounded(sized(Percent{54}, Px{10}), Px{120}, Px{150})}},
                   {ComputedNode{0, 0, 250, 100}, ComputedNode{57.5f, 0, 135, 10}}},
        // 54 % of 200 = 108 < 120
        LayoutCase{"a width below its minimum grows to it", centred_column(200),
                   {{0, bounded(sized(Percent{54}, Px{10}), Px{120}, Px{150})}},
                   {ComputedNode{0, 0, 200, 100}, ComputedNode{40, 0, 120, 10}}},
        // 54 % of 400 = 216 > 150
        LayoutCase{"a width above its maximum shrinks to it", centred_column(400),
                   {{0, bounded(sized(Percent{54}, Px{10}), Px{120}, Px{150})}},
                   {ComputedNode{0, 0, 400, 100}, ComputedNode{125, 0, 150, 10}}},
        // in a row the main size is bounded: 50 % of 300
        LayoutCase{"a row item's width is bounded", row(0),
                   {{0, bounded(sized(Px{200}, Auto{}), Auto{}, Percent{50})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 150, 100}}},
        LayoutCase{"the minimum wins over a smaller maximum", centred_column(400),
                   {{0, bounded(sized(Px{50}, Px{10}), Px{120}, Px{100})}},
                   {ComputedNode{0, 0, 400, 100}, ComputedNode{140, 0, 120, 10}}},
        LayoutCase{"display none takes no space and hides its subtree", row(0),
                   {{0, sized(Px{50}, Auto{})},
                    {0, hidden(sized(Px{70}, Auto{}))},
                    {2, sized(Px{10}, Px{10})},
                    {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}, std::nullopt, std::nullopt,
                    ComputedNode{50, 0, 50, 100}}},
        LayoutCase{"a relative offset moves only the item", row(0),
                   {{0, offset(sized(Px{50}, Auto{}), Px{5}, Px{7})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{5, 7, 50, 100}, ComputedNode{50, 0, 50, 100}}},
        // the absolute child sits in its parent's content box (border 4): x = 4 + 300 − 4 − 8 − 20
        LayoutCase{"an absolute child inside a bordered item", row(0, 4),
                   {{0, absolute(Auto{}, Px{6}, Px{8}, Auto{}, Px{20}, Px{10})}, {0, sized(Px{30}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100, {4, 4, 4, 4}}, ComputedNode{268, 10, 20, 10},
                    ComputedNode{4, 4, 30, 92}}},
        // three 50-wide items and two gaps of 10 leave 300 − 170 = 130 free
        LayoutCase{"justify end", justified(JustifyContent::End),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{130, 0, 50, 100}, ComputedNode{190, 0, 50, 100},
                    ComputedNode{250, 0, 50, 100}}},
        LayoutCase{"justify center", justified(JustifyContent::Center),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{65, 0, 50, 100}, ComputedNode{125, 0, 50, 100},
                    ComputedNode{185, 0, 50, 100}}},
        // 130 / 2 = 65 added to each gap
        LayoutCase{"space between", justified(JustifyContent::SpaceBetween),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}, ComputedNode{125, 0, 50, 100},
                    ComputedNode{250, 0, 50, 100}}},
        // 300 − 150 = 150 free without gaps: around gives 50 per item (25 at each end),
        // evenly 150 / 4 = 37.5 at the ends and between
        LayoutCase{"space around", justified(JustifyContent::SpaceAround, 0),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{25, 0, 50, 100}, ComputedNode{125, 0, 50, 100},
                    ComputedNode{225, 0, 50, 100}}},
        LayoutCase{"space evenly", justified(JustifyContent::SpaceEvenly, 0),
                   {{0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}, {0, sized(Px{50}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{37.5f, 0, 50, 100}, ComputedNode{125, 0, 50, 100},
                    ComputedNode{212.5f, 0, 50, 100}}},
        LayoutCase{"a single item spaced between stays at the start", justified(JustifyContent::SpaceBetween),
                   {{0, sized(Px{50}, Auto{})}}, {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}}},
        // 2 · 200 = 400 > 300: centred, the items overflow 50 on each side
        LayoutCase{"overflowing items centred by space evenly", justified(JustifyContent::SpaceEvenly, 0),
                   {{0, sized(Px{200}, Auto{})}, {0, sized(Px{200}, Auto{})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{-50, 0, 200, 100}, ComputedNode{150, 0, 200, 100}}},
        LayoutCase{"a growing item leaves nothing to justify", justified(JustifyContent::Center),
                   {{0, sized(Px{50}, Auto{})}, {0, grow(1)}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 100}, ComputedNode{60, 0, 240, 100}}},
        // a row 100 high; the auto-high item takes its content's 30 when not stretched
        LayoutCase{"align items center", aligned(AlignItems::Center),
                   {{0, sized(Px{50}, Px{40})}, {0, sized(Px{50}, Auto{})}, {2, sized(Px{20}, Px{30})}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 30, 50, 40}, ComputedNode{50, 35, 50, 30},
                    ComputedNode{50, 35, 20, 30}}},
        LayoutCase{"align items end, one item stretched by align self", aligned(AlignItems::End),
                   {{0, sized(Px{50}, Px{40})}, {0, align_self(sized(Px{50}, Auto{}), AlignSelf::Stretch)}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 60, 50, 40}, ComputedNode{50, 0, 50, 100}}},
        LayoutCase{"align self start in a stretching row", row(0),
                   {{0, align_self(sized(Px{50}, Px{40}), AlignSelf::Start)},
                    {0, align_self(sized(Px{50}, Px{40}), AlignSelf::Center)}},
                   {ComputedNode{0, 0, 300, 100}, ComputedNode{0, 0, 50, 40}, ComputedNode{50, 30, 50, 40}}},
        // a column centres across: x = (200 − 2·2 − 60) / 2 + 2
        LayoutCase{"a column aligned in the centre", [] {
                     Node n = column(2);
                     n.align_items = AlignItems::Center;
                     return n;
                   }(),
                   {{0, sized(Px{60}, Px{20})}},
                   {ComputedNode{0, 0, 200, 200, {2, 2, 2, 2}}, ComputedNode{70, 2, 60, 20}}},
        // padding 10 left, 5 top, 20 right, 15 bottom inside border 4: the content box is
        // (14, 9, 300 − 38, 100 − 28); the grower fills it after the 50-wide item
        LayoutCase{"padding in pixels", padded(row(0, 4), {Px{10}, Px{20}, Px{5}, Px{15}}),
                   {{0, sized(Px{50}, Auto{})}, {0, grow(1)}},
                   {ComputedNode{0, 0, 300, 100, {14, 9, 24, 19}}, ComputedNode{14, 9, 50, 72},
                    ComputedNode{64, 9, 212, 72}}},
        // percent padding is of the parent's content width on every side: 10 % of 640
        // for the root, then 10 % of the root's content width 300 − 2·64 = 172
        LayoutCase{"padding in percent of the parent's content width", padded(row(0), UiRect::all(Percent{10})),
                   {{0, padded(sized(Px{100}, Px{50}), UiRect::all(Percent{10}))}},
                   {ComputedNode{0, 0, 300, 100, {64, 64, 64, 64}},
                    ComputedNode{64, 64, 100, 50, {17.2f, 17.2f, 17.2f, 17.2f}}}},
        // auto size = content 40×30 + padding 2·8, 2·6 + border 2·1
        LayoutCase{"an auto-sized node holds its padding",
                   padded([] {
                     Node n = absolute(Px{5}, Px{5}, Auto{}, Auto{}, Auto{}, Auto{});
                     n.border = 1;
                     return n;
                   }(), {Px{8}, Px{8}, Px{6}, Px{6}}),
                   {{0, sized(Px{40}, Px{30})}},
                   {ComputedNode{5, 5, 58, 44, {9, 7, 9, 7}}, ComputedNode{14, 12, 40, 30}}},
        // absolute children sit inside the border but ignore the padding
        LayoutCase{"an absolute child ignores its parent's padding", padded(row(0, 4), UiRect::all(Px{20})),
                   {{0, absolute(Px{0}, Px{0}, Auto{}, Auto{}, Px{10}, Px{10})}},
                   {ComputedNode{0, 0, 300, 100, {24, 24, 24, 24}}, ComputedNode{4, 4, 10, 10}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(UiPlugin, LaysOutRootsInThePrimaryWindowOrTheirCamerasImageWindowOrWindowPart) {
  app::App app;
  window::WindowPlugin windows;
  windows.primary_window->resolution = window::WindowResolution::logical(800, 600);
  app.add_plugins(windows).add_plugins(UiPlugin{});
  app.init_resource<asset::Assets<image::Image>>();
  image::Image picture;
  picture.width = 256;
  picture.height = 128;
  const auto handle = app.world().resource<asset::Assets<image::Image>>().add(picture);
  render::Camera camera;
  camera.target = render::ImageTarget{handle, 2.0f};
  const ecs::Entity camera_entity = app.world().spawn(camera);
  const ecs::Entity in_window = app.world().spawn(absolute(Auto{}, Auto{}, Px{0}, Px{0}, Percent{50}, Percent{50}));
  const ecs::Entity in_image =
      app.world().spawn(absolute(Auto{}, Auto{}, Px{0}, Px{0}, Percent{50}, Percent{50}), UiTargetCamera{camera_entity});
  // A second window, 1000×400 physical pixels at scale 2, and a camera drawing into it.
  window::Window second;
  second.resolution.physical_width = 1000;
  second.resolution.physical_height = 400;
  second.resolution.base_scale_factor = 2;
  render::Camera on_second;
  on_second.target = render::WindowTarget{app.world().spawn(second)};
  const ecs::Entity in_second = app.world().spawn(absolute(Auto{}, Auto{}, Px{0}, Px{0}, Percent{50}, Percent{50}),
                                                  UiTargetCamera{app.world().spawn(on_second)});
  // A camera drawing into the part of the second window 600×200 physical pixels from x 100.
  render::Camera on_part = on_second;
  on_part.viewport = render::Viewport{100, 0, 600, 200};
  const ecs::Entity in_part = app.world().spawn(absolute(Auto{}, Auto{}, Px{0}, Px{0}, Percent{50}, Percent{50}),
                                                UiTargetCamera{app.world().spawn(on_part)});
  app.update();
  EXPECT_EQ(*app.world().get<ComputedNode>(in_window), (ComputedNode{400, 300, 400, 300}));
  // the image is 256×128 pixels at scale 2: 128×64 logical
  EXPECT_EQ(*app.world().get<ComputedNode>(in_image), (ComputedNode{64, 32, 64, 32}));
  // the second window is 500×200 logical
  EXPECT_EQ(*app.world().get<ComputedNode>(in_second), (ComputedNode{250, 100, 250, 100}));
  // the part is 300×100 logical, measured from its own top-left corner
  EXPECT_EQ(*app.world().get<ComputedNode>(in_part), (ComputedNode{150, 50, 150, 50}));
}

}  // namespace
