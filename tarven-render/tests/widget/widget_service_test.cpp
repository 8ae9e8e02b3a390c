// Widgets on a service world built by hand: the UI entities the commands make, update
// and despawn, and the warnings that leave the world as it was.

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/widget/remove_widget.hpp"
#include "tarven_render/widget/widget.hpp"
#include "tarven_render/widget/widget_entity_map.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarven_render::widget {
namespace {

namespace af = app_framework;
namespace ui = af::ui;
using af::ecs::Entity;
using asset::image::Image;
using camera_vp::CameraViewport;
using image_widget::ImageWidget;

// The two layouts differ in every field, in the unit or in the number, so a field that an update
// forgets to copy fails `expect_placed`.
const WidgetLayout kCorner{ui::Px{10}, ui::Auto{}, ui::Px{10}, ui::Auto{}, ui::Px{32}, ui::Percent{25}};
const WidgetLayout kMoved{ui::Auto{}, ui::Px{4}, ui::Auto{}, ui::Percent{50}, ui::Px{8}, ui::Px{6}};

/// A service world with the render images, the widget and image maps, one world of two
/// scene cameras, and (unless told otherwise) the system camera.
struct Service {
  // With `system_camera` false, `camera` keeps its default value and names no spawned entity.
  explicit Service(bool system_camera = true) {
    world.insert_resource(af::asset::Assets<af::image::Image>{});
    // This map leads from a client image's id to the render image that stands for it on the
    // service.
    world.insert_resource(asset::IdAssetMap{});
    world.insert_resource(WidgetEntityMap{});
    // The scene cameras below have a `Camera` too; the `SystemCamera` component is what tells this
    // one apart.
    if (system_camera) camera = world.spawn(af::render::Camera{}, render_toolkit::spawn::camera::SystemCamera{});
    tarvenapp::scene::SceneVisualization scene;
    scene.cameras = {world.spawn(af::render::Camera{}), world.spawn(af::render::Camera{})};
    // Copied before the scene is moved into the world, so tests can name the cameras by index.
    sensors = scene.cameras;
    tarvenapp::render::RenderWorld render_world;
    // The only scene sits at index 0, so world 0 with cameras 0 and 1 are the valid targets for a
    // viewport.
    render_world.scenes.push_back(world.spawn(std::move(scene)));
    world.insert_resource(std::move(render_world));
  }

  /// A client image that the service has (`on_service`) or has not heard of.
  ImageWidget image_widget(const WidgetLayout& layout, bool on_service = true) {
    // Ids count up from 0 in each new `Service`, which is why the expected warnings can spell out
    // `id: 0` and `id: 1`.
    auto handle = client_images.add(Image{});
    if (on_service) {
      // An empty render image will do, as the tests compare ids and never pixels.
      world.resource<asset::IdAssetMap>().insert(handle->id(),
                                                 world.resource<af::asset::Assets<af::image::Image>>().add({}));
    }
    // The handle is moved out last, after its id has served as the map key.
    return {layout, std::move(handle)};
  }
  af::asset::AssetId<af::image::Image> render_image(const ImageWidget& widget) {
    // Valid only for a widget made with `on_service` true; otherwise the map has no entry to
    // dereference.
    return world.resource<asset::IdAssetMap>().find(widget.image->id())->image.id();
  }
  // `apply` can be called only on an rvalue, so the command is used up here and freed when the
  // function returns.
  void apply(std::unique_ptr<command::SyncCommand> command) { std::move(*command).apply(world); }
  // Empty when the widget was never created or has been removed.
  std::optional<Entity> entity(std::uint64_t id) { return world.resource<WidgetEntityMap>().find(WidgetId{id}); }

  af::ecs::World world;
  asset::AssetSet<Image> client_images;
  Entity camera;
  std::vector<Entity> sensors;
};

/// The messages of the warnings logged, in order.
std::vector<std::string> warnings(const tarven_log_testing::LogCapture& log) {
  std::vector<std::string> found;
  const std::string text = log.text(), mark = "|warning|";
  // Each round steps past the mark, takes the text up to the end of the line and searches on from
  // there. For `|warning|abc` the position moves 9 characters on and the message is `abc`. A last
  // line without a newline is taken to its end.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    at += mark.size();
    found.push_back(text.substr(at, text.find('\n', at) - at));
  }
  return found;
}

void expect_placed(const ui::Node& node, const WidgetLayout& layout) {
  EXPECT_EQ(node.position_type, ui::PositionType::Absolute);
  // The two arrays are matched by position, so both have to list the sides in the same order.
  const ui::Val* lengths[] = {&node.left, &node.right, &node.top, &node.bottom, &node.width, &node.height};
  const ui::Val* expected[] = {&layout.left, &layout.right, &layout.top, &layout.bottom, &layout.width, &layout.height};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The unit is compared before the number: 8 pixels and 8 percent must not pass as equal, and
    // `std::get` below would throw on a different alternative. A failure leaves only this helper,
    // not the calling test.
    ASSERT_EQ(lengths[i]->index(), expected[i]->index());
    if (const auto* px = std::get_if<ui::Px>(lengths[i])) {
      EXPECT_EQ(px->value, std::get<ui::Px>(*expected[i]).value);
    } else if (const auto* pc = std::get_if<ui::Percent>(lengths[i])) {
      EXPECT_EQ(pc->value, std::get<ui::Percent>(*expected[i]).value);
    }
  }
}

TEST(ImageWidgetService, ShowsTheServicesRenderImageInAnAbsoluteNodeOverTheSystemCamera) {
  Service service;
  const ImageWidget widget = service.image_widget(kCorner);
  service.apply(new_command(widget, WidgetId{3}));
  const auto entity = service.entity(3);
  ASSERT_TRUE(entity);
  expect_placed(*service.world.get<ui::Node>(*entity), kCorner);
  // The node must refer to the service's render image, found through the id map, and not to the
  // client's id.
  EXPECT_EQ(service.world.get<ui::ImageNode>(*entity)->image.id(), service.render_image(widget));
  EXPECT_EQ(service.world.get<ui::UiTargetCamera>(*entity)->camera, service.camera);
  EXPECT_FALSE(service.world.has<ui::BorderColor>(*entity)) << "no border on an image";

  // The update brings a new image as well as a new layout. The checks keep using the entity found
  // before it, so the widget has to be changed in place and not spawned again.
  const ImageWidget moved = service.image_widget(kMoved);
  service.apply(update_command(moved, WidgetId{3}));
  expect_placed(*service.world.get<ui::Node>(*entity), kMoved);
  EXPECT_EQ(service.world.get<ui::ImageNode>(*entity)->image.id(), service.render_image(moved));
}

TEST(ImageWidgetService, AMissingImageSystemCameraOrWidgetIsWarnedAndChangesNothing) {
  struct Case {
    const char* name;
    bool system_camera;
    bool image_on_service;
    bool update;
    std::string warning;
  };
  // Each case breaks one condition and meets the others, so exactly one warning is expected. The
  // last one has camera and image in place and fails only because widget 5 was never created.
  const Case cases[] = {
      {"created with an image the service lacks", true, false, false,
       "ImageId Id { id: 0 } not found in ImageIdAssetMap during image widget creation"},
      {"created without a system camera", false, true, false, "System camera not found during image widget creation"},
      {"an update of a widget the service lacks", true, true, true,
       "Widget entity for WidgetId WidgetId(5) not found during update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service service(c.system_camera);
    // Counted after the setup; `image_widget` adds images but no entities, so any difference comes
    // from the command.
    const std::size_t entities = service.world.entity_count();
    const tarven_log_testing::LogCapture log;
    const ImageWidget widget = service.image_widget(kCorner, c.image_on_service);
    service.apply(c.update ? update_command(widget, WidgetId{5}) : new_command(widget, WidgetId{5}));
    EXPECT_EQ(warnings(log), std::vector<std::string>{c.warning});
    EXPECT_EQ(service.world.entity_count(), entities);
    // A refused command must not leave a map entry either, or a later update would look for an
    // entity that was never made.
    EXPECT_EQ(service.world.resource<WidgetEntityMap>().len(), 0u);
  }
}

TEST(ImageWidgetService, AnUpdateToAnImageTheServiceLacksIsWarnedAndKeepsTheShownImage) {
  Service service;
  const ImageWidget widget = service.image_widget(kCorner);
  service.apply(new_command(widget, WidgetId{0}));
  const tarven_log_testing::LogCapture log;
  // This is the second client image of this service, hence `id: 1` in the warning.
  service.apply(update_command(service.image_widget(kMoved, false), WidgetId{0}));
  EXPECT_EQ(warnings(log),
            std::vector<std::string>{"ImageId Id { id: 1 } not found in ImageIdAssetMap during image widget update"});
  const Entity entity = *service.entity(0);
  // The update is refused as a whole: the new layout is dropped together with the missing image.
  expect_placed(*service.world.get<ui::Node>(entity), kCorner);
  EXPECT_EQ(service.world.get<ui::ImageNode>(entity)->image.id(), service.render_image(widget));
}

TEST(CameraViewportService, ShowsTheNamedSceneCameraOverTheMainCameraAndFollowsAnUpdate) {
  Service service;
  service.apply(new_command(CameraViewport{kCorner, 0, 1}, WidgetId{2}));
  const auto entity = service.entity(2);
  ASSERT_TRUE(entity);
  expect_placed(*service.world.get<ui::Node>(*entity), kCorner);
  // Two cameras are involved: the viewport node names the one whose picture is shown, and the UI
  // target names the one the widget is drawn over.
  EXPECT_EQ(service.world.get<ui::ViewportNode>(*entity)->camera, service.sensors[1]);
  EXPECT_EQ(service.world.get<ui::UiTargetCamera>(*entity)->camera, service.camera) << "the system camera is main";
  EXPECT_EQ(service.world.get<ui::Node>(*entity)->border, 5);

  // Only the camera index and the layout change, and the entity from before the update must show
  // both.
  service.apply(update_command(CameraViewport{kMoved, 0, 0}, WidgetId{2}));
  expect_placed(*service.world.get<ui::Node>(*entity), kMoved);
  EXPECT_EQ(service.world.get<ui::ViewportNode>(*entity)->camera, service.sensors[0]);
}

TEST(CameraViewportService, AViewportNamingNoWorldOrCameraIsSkippedWithAWarning) {
  struct Case {
    const char* name;
    std::size_t world, camera;
  };
  // Both indices are one past the end: the service has world 0 only, with cameras 0 and 1.
  const Case cases[] = {{"no such world", 1, 0}, {"no such camera", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service service;
    const std::size_t entities = service.world.entity_count();
    const tarven_log_testing::LogCapture log;
    service.apply(new_command(CameraViewport{kCorner, c.world, c.camera}, WidgetId{4}));
    const std::string skipped = fmt::format(
        "Camera viewport WidgetId(4) of world {} camera {} skipped: failed to get sensor camera", c.world, c.camera);
    EXPECT_EQ(warnings(log), std::vector<std::string>{skipped});
    EXPECT_EQ(service.world.entity_count(), entities);
    // No entry may remain for the skipped widget, since the commands below rely on finding none.
    EXPECT_FALSE(service.entity(4));
    // Its later update and removal find nothing to change.
    service.apply(update_command(CameraViewport{kMoved, 0, 0}, WidgetId{4}));
    // Removing an unknown id has to be harmless, as a client may remove a widget whose creation
    // was skipped.
    service.apply(std::make_unique<RemoveWidget>(WidgetId{4}));
    EXPECT_EQ(service.world.entity_count(), entities);
  }
}

TEST(RemoveWidgetService, DespawnsTheWidgetsEntityAndForgetsItEvenWhenTheEntityIsGone) {
  Service service;
  service.apply(new_command(service.image_widget(kCorner), WidgetId{0}));
  service.apply(new_command(service.image_widget(kCorner), WidgetId{1}));
  const Entity first = *service.entity(0), second = *service.entity(1);
  // Despawned directly in the world, so the map still points at a dead entity when its removal
  // arrives.
  service.world.despawn(second);

  service.apply(std::make_unique<RemoveWidget>(WidgetId{0}));
  service.apply(std::make_unique<RemoveWidget>(WidgetId{1}));
  EXPECT_FALSE(service.world.is_alive(first));
  // Both entries are gone, including the one whose entity no longer existed.
  EXPECT_EQ(service.world.resource<WidgetEntityMap>().len(), 0u);

  af::ecs::World bare;  // a world without the map: nothing to do
  RemoveWidget(WidgetId{0}).apply(bare);
}

}  // namespace
}  // namespace tarven_render::widget
