// Camera-viewport widgets on a spawned two-world scene: the node a request makes, over
// which camera, the refusals that leave the world as it was, and the update.

#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ui/node.hpp"
#include "support/camera_scene.hpp"
#include "tarvenapp/command/switch_main_camera.hpp"
#include "tarvenapp/widget/camera_viewport.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using af::ui::Val;
using tarvenapp::widget::CameraViewportRequest;
using tarvenapp::widget::WidgetError;

// The tests create and update viewport widgets in a spawned scene and compare the resulting UI
// components with the request. Two cameras matter for each widget: the sensor camera named by the
// request, whose picture it shows, and the selected main camera, over which it is drawn. A request
// that cannot be met returns an error and must leave the world unchanged.
float px(const Val& v) { return std::get<af::ui::Px>(v).value; }
// Like px, this throws if the value holds another unit, so each use checks the unit together with
// the number.
float percent(const Val& v) { return std::get<af::ui::Percent>(v).value; }

// The lengths are left, right, top, bottom, width and height, in that order. The four that carry
// numbers all differ, so a mix-up between fields shows in the checks.
CameraViewportRequest request(std::size_t world, std::size_t camera) {
  return {af::ui::Px{10}, af::ui::Auto{}, af::ui::Percent{5}, af::ui::Auto{}, af::ui::Px{42}, af::ui::Px{34}, world,
          camera};
}

TEST(CameraViewport, ShowsTheSensorCameraInABorderedAbsoluteNodeOverTheMainCamera) {
  CameraSceneApp app;
  // Makes camera 2 of world 1 the main camera, while the request shows camera 1 of that world.
  // ViewportNode and UiTargetCamera must then point at different entities.
  app.apply(tarvenapp::command::SwitchMainCameraCmd{tarvenapp::render::MainCameraIndex{1, 2}});
  const auto widget = tarvenapp::widget::create_camera_viewport(app.world(), request(1, 1));
  // Asserted because the widget is dereferenced from here on, which is valid only on success.
  ASSERT_TRUE(widget) << widget.error().message();

  const auto* node = app.world().get<af::ui::Node>(*widget);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->position_type, af::ui::PositionType::Absolute);
  EXPECT_EQ(px(node->left), 10);
  EXPECT_TRUE(std::holds_alternative<af::ui::Auto>(node->right));
  EXPECT_EQ(percent(node->top), 5);
  EXPECT_TRUE(std::holds_alternative<af::ui::Auto>(node->bottom));
  EXPECT_EQ(px(node->width), 42);
  EXPECT_EQ(px(node->height), 34);
  EXPECT_EQ(node->border, 5);
  EXPECT_EQ(app.world().get<af::ui::BorderColor>(*widget)->color, (af::render::LinearRgba{1, 1, 1, 1}));
  EXPECT_EQ(app.world().get<af::ui::ViewportNode>(*widget)->camera, app.camera(1, 1));
  EXPECT_EQ(app.world().get<af::ui::UiTargetCamera>(*widget)->camera, app.camera(1, 2));
}

TEST(CameraViewport, ARequestForNoCameraOrWithoutAMainCameraIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    CameraViewportRequest request;
    bool main_camera_gone;
    const char* message;
  };
  // The out-of-range rows sit right at the limits: world 2 when there are two worlds, and camera 3
  // where index 2 is still a valid camera.
  const std::vector<Case> cases{
      {"a world out of range", request(2, 0), false, "failed to get sensor camera"},
      {"a camera out of range", request(0, 3), false, "failed to get sensor camera"},
      {"the main camera's index names none", request(0, 1), true, "failed to find selected main camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraSceneApp app;
    // The index is written straight into the resource to point at a camera that does not exist.
    // The request (0, 1) is valid in itself, so the error comes from the main camera lookup.
    if (c.main_camera_gone) app.world().resource<tarvenapp::render::RenderWorld>().main_camera = {{0, 5}};
    // Counted after the setup, so a node left behind by a refused request would show up as a
    // difference.
    const std::size_t entities = app.world().entity_count();
    const auto widget = tarvenapp::widget::create_camera_viewport(app.world(), c.request);
    ASSERT_FALSE(widget);
    EXPECT_EQ(widget.error().message(), c.message);
    EXPECT_EQ(app.world().entity_count(), entities);
  }
}

TEST(CameraViewport, AnUpdateReplacesTheSixLengthsAndTheCameraOfAWidgetOnly) {
  CameraSceneApp app;
  const Entity widget = *tarvenapp::widget::create_camera_viewport(app.world(), request(0, 1));
  // Each of the six lengths changes its unit from the original request, and the camera moves from
  // world 0 to world 1, so a field the update skipped would be noticed.
  CameraViewportRequest moved{af::ui::Auto{},     af::ui::Px{8},      af::ui::Auto{}, af::ui::Px{6},
                              af::ui::Percent{50}, af::ui::Percent{25}, 1,              0};
  ASSERT_TRUE(tarvenapp::widget::update_camera_viewport(app.world(), widget, moved));
  const auto* node = app.world().get<af::ui::Node>(widget);
  EXPECT_TRUE(std::holds_alternative<af::ui::Auto>(node->left));
  EXPECT_EQ(px(node->right), 8);
  EXPECT_TRUE(std::holds_alternative<af::ui::Auto>(node->top));
  EXPECT_EQ(px(node->bottom), 6);
  EXPECT_EQ(percent(node->width), 50);
  EXPECT_EQ(percent(node->height), 25);
  EXPECT_EQ(node->border, 5) << "the border stays";
  EXPECT_EQ(app.world().get<af::ui::ViewportNode>(widget)->camera, app.camera(1, 0));

  // A request for no camera fails and leaves the widget; a plain node is no widget.
  const auto refused = tarvenapp::widget::update_camera_viewport(app.world(), widget, request(0, 7));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "failed to get sensor camera");
  // Still 50 percent from the earlier update and not 42 pixels from the refused request: the
  // camera is looked up before any length is written.
  EXPECT_EQ(percent(app.world().get<af::ui::Node>(widget)->width), 50);
  // Updating a node that is not a viewport widget reports success but does nothing. The node gains
  // no ViewportNode and its width stays Auto, so callers cannot tell from the result that nothing
  // was updated.
  EXPECT_TRUE(tarvenapp::widget::update_camera_viewport(app.world(), app.ui_node, request(0, 1)));
  EXPECT_FALSE(app.world().has<af::ui::ViewportNode>(app.ui_node));
  EXPECT_TRUE(std::holds_alternative<af::ui::Auto>(app.world().get<af::ui::Node>(app.ui_node)->width));
}

}  // namespace
}  // namespace tarvenapp_test
