/*
 * Checks the viewport view from its declaration to its pixels. The binding tests cover which
 * camera a viewport refers to and how that survives reflection; the builder test turns a declared
 * leaf into an entity and reads its components back. The rectangle tests are pure arithmetic
 * tables for the physical render area, the aspect fit, the image placement and the toolbar strip.
 * The last test registers a toolbar item twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app_framework/reflect/app_type_registry.hpp"
#include "support/workspace_app.hpp"
#include "tarven_testing/fault_message.hpp"
#include "velkora_editor/view/materialize_view.hpp"
#include "velkora_editor/viewport/viewport.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace velkora_editor_test {

namespace ecs = app_framework::ecs;
namespace reflect = app_framework::reflect;
namespace render = app_framework::render;
namespace vp = velkora_editor::viewport;
using app_framework::tiles::Rect;
using vp::ViewportCameraBinding;

// A made-up handle that no world spawned; the tests using it just store and compare it.
constexpr ecs::Entity kCamera{5, 1};

TEST(ViewportCameraBinding, TheCurrentCameraOfEachVariant) {
  struct Case {
    const char* name;
    ViewportCameraBinding binding;
    std::optional<ecs::Entity> camera;
  };
  // Free and Indexed may name a camera that has not been found yet, and then report none, the same
  // as Unbound. Direct has its camera from the start.
  const Case cases[] = {
      {"Unbound", {}, std::nullopt},
      {"Direct", {ViewportCameraBinding::Direct{kCamera}}, kCamera},
      {"Free, unresolved", {ViewportCameraBinding::Free{}}, std::nullopt},
      {"Free, resolved", {ViewportCameraBinding::Free{kCamera}}, kCamera},
      {"Indexed, unresolved", {ViewportCameraBinding::Indexed{1, 0, std::nullopt}}, std::nullopt},
      {"Indexed, resolved", {ViewportCameraBinding::Indexed{1, 0, kCamera}}, kCamera},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.binding.current_camera(), c.camera);
  }
}

TEST(ViewportCameraBinding, RoundTripsThroughItsReflectedValue) {
  const ViewportCameraBinding indexed{ViewportCameraBinding::Indexed{2, 3, kCamera}};
  const reflect::DynamicValue value = reflect::to_dynamic(indexed);
  // Refers into `value`, which must outlive it. The pointer is dereferenced unchecked, so a value
  // that is not an enum would crash here.
  const reflect::DynamicEnum& e = *value.as<reflect::DynamicEnum>();
  EXPECT_EQ(e.variant, "Indexed");
  EXPECT_EQ(*e.field("scene_index")->as<std::int64_t>(), 2);
  EXPECT_EQ(*e.field("camera_index")->as<std::int64_t>(), 3);
  EXPECT_EQ(reflect::try_from_dynamic<ViewportCameraBinding>(value), indexed);
  EXPECT_EQ(reflect::try_from_dynamic<ViewportCameraBinding>(
                reflect::to_dynamic(ViewportCameraBinding{ViewportCameraBinding::Direct{kCamera}})),
            ViewportCameraBinding{ViewportCameraBinding::Direct{kCamera}});
  // An unknown variant name gives an empty result, not a fault, so callers have to check it.
  EXPECT_FALSE(reflect::try_from_dynamic<ViewportCameraBinding>({reflect::DynamicEnum{"Orbit", {}}}).has_value());
}

TEST(Viewport, TheBuilderDeclaresFourComponentsAndCameraBindsDirectly) {
  const auto builder = vp::Viewport::builder();
  EXPECT_EQ(builder.title, "Viewport");
  EXPECT_EQ(builder.identity.text(), "builtin::viewport");
  EXPECT_EQ(builder.components.size(), 4u);
  const auto bound = vp::camera(vp::Viewport::builder(), kCamera);
  EXPECT_EQ(bound.components.size(), 4u) << "the binding is replaced";

  app_framework::app::App app;
  register_workspace_kinds(app);
  // Here the camera is a real entity of the same world, unlike kCamera, because the view is about
  // to be materialized there.
  const ecs::Entity camera = app.world().spawn_empty();
  velkora_editor::view::BindingTable bindings;
  const auto entity = velkora_editor::view::materialize_view(
      *vp::camera(vp::Viewport::builder(), camera).into_layout().leaf(), app.world(), bindings);
  // On failure this prints the error and stops the test, so the dereferences of `entity` below are
  // reached only with a value.
  ASSERT_TRUE(entity) << entity.error().message();
  ecs::World& world = app.world();
  EXPECT_EQ(*world.get<ViewportCameraBinding>(*entity), ViewportCameraBinding{ViewportCameraBinding::Direct{camera}});
  EXPECT_TRUE(world.has<vp::ViewportState>(*entity));
  EXPECT_EQ(*world.get<vp::ViewportImageScale>(*entity), (vp::ViewportImageScale{true, true}));
  EXPECT_EQ(*world.get<vp::ViewportToolbarVisibility>(*entity), vp::ViewportToolbarVisibility{true});
  EXPECT_TRUE(world.contains_resource<vp::ViewportToolbarRegistry>());
}

TEST(Viewport, LogicalToPhysicalCoversThePaneClippedToTheWindow) {
  struct Case {
    Rect rect;
    float scale;
    std::optional<render::Viewport> physical;
  };
  // In the first case the rectangle doubles to 20.4, 41.4 and 200.2, 400.4. The near corner rounds
  // down to 20, 41 and the far corner up to 201, 401, giving 181 by 360, so partly covered pixels
  // are included. The others clip to the 1000 pixel window: 900 to 1200 keeps 100 pixels, a pane
  // wholly outside or without width gives nothing, and a NaN edge counts as 0.
  const Case cases[] = {
      {{{10.2f, 20.7f}, {100.1f, 200.2f}}, 2, render::Viewport{20, 41, 181, 360}},
      {{{-5, -5}, {10, 10}}, 1, render::Viewport{0, 0, 10, 10}},
      {{{900, 0}, {1200, 50}}, 1, render::Viewport{900, 0, 100, 50}},
      {{{1100, 0}, {1200, 50}}, 1, std::nullopt},
      {{{10, 10}, {10, 20}}, 1, std::nullopt},
      {{{NAN, 0}, {10, 10}}, 1, render::Viewport{0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.min.x << "," << c.rect.min.y);
    app_framework::window::WindowResolution window;
    window.physical_width = window.physical_height = 1000;
    // The override fixes the scale for the case, so the result does not depend on a display.
    window.scale_factor_override = c.scale;
    const auto physical = vp::ViewportFrame{{}, c.rect, false}.logical_to_physical(window);
    // Stops the test when just one side has a value, so the field comparisons below never
    // dereference an empty optional.
    ASSERT_EQ(physical.has_value(), c.physical.has_value());
    if (!physical) continue;
    EXPECT_EQ(std::tie(physical->x, physical->y, physical->width, physical->height),
              std::tie(c.physical->x, c.physical->y, c.physical->width, c.physical->height));
    EXPECT_EQ(physical->min_depth, 0.0f);
    EXPECT_EQ(physical->max_depth, 1.0f);
  }
}

TEST(Viewport, FittingToAnAspectNarrowsOrFlattensAboutTheCentre) {
  struct Case {
    render::Viewport in;
    float aspect;
    render::Viewport out;
  };
  const render::Viewport wide{10, 20, 1000, 500, 0.25f, 0.75f};
  // An aspect of 1 narrows 1000 by 500 to 500 by 500 and moves x by half the 500 removed, from 10
  // to 260. An aspect of 2 flattens 500 by 1000 to a height of 250 at y 375. For 3 by 1000 at 16
  // the height would be 0.19, but it is kept at 1 pixel. An aspect that is zero, negative or not
  // finite, or an input without width, returns the viewport unchanged.
  const Case cases[] = {
      {wide, 1, {260, 20, 500, 500, 0.25f, 0.75f}},
      {{0, 0, 500, 1000}, 2, {0, 375, 500, 250}},
      {{0, 0, 3, 1000}, 16, {0, 499, 3, 1}},
      {wide, 0, wide},
      {wide, -1, wide},
      {wide, std::numeric_limits<float>::quiet_NaN(), wide},
      {wide, std::numeric_limits<float>::infinity(), wide},
      {{4, 4, 0, 10}, 1, {4, 4, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const render::Viewport out = vp::fit_camera_viewport_aspect(c.in, c.aspect);
    // The depth range is compared too: fitting must carry 0.25 and 0.75 through and not reset them
    // to defaults.
    EXPECT_EQ(std::tie(out.x, out.y, out.width, out.height, out.min_depth, out.max_depth),
              std::tie(c.out.x, c.out.y, c.out.width, c.out.height, c.out.min_depth, c.out.max_depth));
  }
}

TEST(Viewport, TheImageIsPlacedAsItsScaleSays) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    vp::ViewportImageScale scale;
    Rect pane, drawn;
  };
  const Rect pane{{0, 0}, {800, 800}};
  // The first flag fits the image to the pane and the second keeps its aspect. Fitting 400 by 200
  // into 800 by 800 doubles it to 800 by 400, centred from y 200 to 600. Unfitted, 2000 by 1000
  // keeps its size and overhangs the pane evenly, 600 on the left and right and 100 above and
  // below, without clipping. An empty image or inverted pane collapses to a point at the pane's
  // centre.
  const Case cases[] = {
      {"fitted, aspect kept", 400, 200, {true, true}, pane, {{0, 200}, {800, 600}}},
      {"fitted freely", 400, 200, {true, false}, pane, pane},
      {"a pixel per point", 400, 200, {false, true}, pane, {{200, 300}, {600, 500}}},
      {"larger than the pane", 2000, 1000, {false, false}, pane, {{-600, -100}, {1400, 900}}},
      {"an empty image", 0, 200, {true, true}, pane, {{400, 400}, {400, 400}}},
      {"an inverted pane", 400, 200, {true, true}, {{10, 0}, {0, 10}}, {{5, 5}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vp::image_rect(c.pane, c.width, c.height, c.scale), c.drawn);
  }
}

TEST(Viewport, TheToolbarStripAndItsSlots) {
  // The strip is inset by 12 on the left and right, and a 20 wide pane cannot hold 24.
  EXPECT_FALSE(vp::toolbar_strip({{0, 0}, {20, 12}}));
  EXPECT_EQ(vp::toolbar_strip({{0, 0}, {300, 200}}), (Rect{{12, 12}, {288, 60}})) << "48 high";
  // Starting at 12, a strip 48 high would end at 60, so it is cut at the pane's bottom edge, 50.
  EXPECT_EQ(vp::toolbar_strip({{0, 0}, {300, 50}}), (Rect{{12, 12}, {288, 50}}));

  // Each slot starts 8 after the previous one ends. The last two widths test the lower limit: 10
  // is raised to 32, and NaN is treated the same way, so it cannot spread into the positions of
  // later slots.
  const std::vector<float> widths{132, 280, 10, NAN};
  const std::vector<Rect> slots = vp::toolbar_item_slots({12, 12}, widths);
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[0], (Rect{{12, 12}, {144, 44}}));
  EXPECT_EQ(slots[1], (Rect{{152, 12}, {432, 44}})) << "132 + 8 + 280";
  EXPECT_EQ(slots[2].width(), 32.0f);
  EXPECT_EQ(slots[3].width(), 32.0f) << "a NaN width counts 32";
}

/// A toolbar item that does nothing.
template <const char* Id>
struct Item final : vp::ViewportToolbarItem {
  std::string_view id() const override { return Id; }
  bool is_applicable(ecs::Entity, std::optional<ecs::Entity>, const ecs::World&) const override { return true; }
  float width() const override { return 40; }
  void draw(velkora_editor::view::ViewId, ecs::Entity, ecs::World&) const override {}
};
// A named array with static storage, as the template argument of Item requires.
constexpr char image_scale[] = "image.scale";

TEST(ViewportToolbarRegistry, ASecondItemOfAnIdFaults) {
  app_framework::app::App app;
  vp::register_viewport_toolbar_item<Item<image_scale>>(app);
  // The same type is registered again, so the id repeats; the count below confirms that the
  // refused item was not added.
  EXPECT_EQ(fault_message([&] { vp::register_viewport_toolbar_item<Item<image_scale>>(app); }),
            "failed to register Viewport toolbar item: Viewport toolbar item `image.scale` is registered");
  EXPECT_EQ(app.world().resource<vp::ViewportToolbarRegistry>().items().size(), 1u);
}

}  // namespace velkora_editor_test
