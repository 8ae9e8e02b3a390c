/*
 * Builds small 3-D scenes in an app, draws them into an image and reads single pixels of the
 * result. A camera is returned together with its target image, because render_scene needs the
 * image for the screenshot and pixel_of needs the entity for its matrices. A typical test projects
 * a world point to a pixel, reads that texel and compares it with a computed colour.
 */
#include "app_framework_testing/pbr_scene.hpp"

#include <cmath>

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_testing {

using namespace app_framework;

void add_pbr_plugins(app::App& app) {
  app.add_plugins(transform::TransformPlugin{});
  app.add_plugins(pbr::PbrPlugin{});
  app.add_plugins(render::AntiAliasingPlugin{});
  // At zero brightness the ambient light adds nothing, so expected colours follow from the scene's
  // other light alone.
  app.world().resource<pbr::AmbientLight>().brightness = 0.0f;
}

PbrCamera spawn_camera_3d(app::App& app, const Eigen::Vector3f& eye, const Eigen::Vector3f& at) {
  const auto target = add_target_image(app, 128, 128);
  render::Camera camera;
  camera.target = render::ImageTarget{target, 1.0f};
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  const ecs::Entity entity =
      app.world().spawn(camera, render::Camera3d{}, looking_at(eye, at),
                        render::Projection{render::PerspectiveProjection{0.7853982f, 0.1f, 100.0f}},
                        render::Tonemapping::None, render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f));
  return {entity, target};
}

ecs::Entity spawn_mesh(app::App& app, mesh::Mesh m, pbr::StandardMaterial material, const Eigen::Vector3f& translation) {
  auto mesh_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(std::move(m));
  auto material_handle = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(std::move(material));
  transform::Transform pose;
  pose.translation = translation;
  return app.world().spawn(mesh::Mesh3d{mesh_handle}, pbr::MeshMaterial3d<pbr::StandardMaterial>{material_handle}, pose);
}

std::optional<image::Image> render_scene(app::App& app, const PbrCamera& camera) {
  const auto& stats = render::render_app(app).world().resource<pbr::PbrRenderStats>();
  // Zero skipped items alone would also hold for a frame that queued nothing, so at least one
  // queued item is required too.
  if (!update_until(app, [&] { return stats.queued_items > 0 && stats.skipped_items == 0; })) return std::nullopt;
  return screenshot(app, camera.target);
}

std::array<int, 4> texel(const image::Image& image, int x, int y) {
  // Rows are packed without padding: in a 128-wide image, texel (1, 2) starts at byte 4 × (2 × 128
  // + 1) = 1028. Coordinates are not checked, so they must lie inside the image.
  const auto* t = reinterpret_cast<const unsigned char*>(image.data.data()) + 4 * (y * image.width + x);
  return {t[0], t[1], t[2], t[3]};
}

Eigen::Vector2i pixel_of(app::App& app, const PbrCamera& camera, const Eigen::Vector3f& p) {
  const auto& world = app.world();
  // This reads the GlobalTransform, not the Transform given at spawn, so the camera's pose must
  // have been propagated by an update before the call.
  const Eigen::Affine3f world_from_view = world.get<transform::GlobalTransform>(camera.entity)->affine;
  const Eigen::Matrix4f clip_from_view = world.get<render::Projection>(camera.entity)->clip_from_view(128, 128);
  const Eigen::Vector4f clip = clip_from_view * (world_from_view.inverse() * p).homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  // Rows count downward while ndc y points up, hence the minus: ndc (0, 0) gives pixel (64, 64)
  // and ndc y = 1 gives row 0. Nothing is clamped, so ndc x = 1 gives column 128, one past the
  // last.
  return {static_cast<int>(std::floor((ndc.x() * 0.5f + 0.5f) * 128)),
          static_cast<int>(std::floor((0.5f - ndc.y() * 0.5f) * 128))};
}

::testing::AssertionResult near_color(const std::array<int, 4>& actual, const Eigen::Vector3f& expected, int tolerance) {
  // Only red, green and blue are compared. An expected 0.5 stands for 127.5, so with a tolerance
  // of 2 the values 126 to 129 pass.
  for (int c = 0; c < 3; ++c)
    if (std::abs(actual[c] - expected[c] * 255.0f) > static_cast<float>(tolerance))
      return ::testing::AssertionFailure() << "texel (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << ") is not within " << tolerance << " of (" << expected.x() * 255 << ", "
                                           << expected.y() * 255 << ", " << expected.z() * 255 << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace app_framework_testing
