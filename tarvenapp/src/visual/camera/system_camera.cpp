/*
 * Builds the free camera that the user steers with the mouse, and removes the one before it. An
 * orbit controller is derived from the scene's bounds, up axis and free view angles, and the first
 * transform is computed from that controller so that the two agree from the start. The removal is
 * a command queued ahead of the spawn, and it finds old cameras by their SystemCamera component.
 * Haze and skybox are added only when the shared settings hold them.
 */
#include "tarvenapp/visual/camera/system_camera.hpp"

#include <cmath>
#include <numbers>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/visibility.hpp"
#include "camera_components.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/camera_projection.hpp"
#include "tarvenapp/visual/camera/render_target.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;
namespace rt_camera = render_toolkit::spawn::camera;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float radians(float degrees) { return degrees * kPi / 180.0f; }

/// The controller's pitch for the free camera's elevation (degrees; negative looks down
/// from above the focus), with u the scene's up axis:
///   pitch = −elevation − π/2 (u = ±Z), −elevation (u = ±Y), −elevation + acos(u·Y) (other).
float system_pitch(float elevation, const Eigen::Vector3f& up_axis) {
  // Normalising makes the dot products below cosines, whatever the length of the axis passed in.
  const Eigen::Vector3f u = up_axis.normalized();
  const float pitch = -radians(elevation);
  // The absolute value lets -Z count as Z, and 0.99 accepts a tilt of up to about 8 degrees. For
  // elevation -45 with Z up, the pitch is π/4 - π/2 = -π/4.
  if (std::abs(u.dot(Eigen::Vector3f::UnitZ())) > 0.99f) return pitch - kPi / 2.0f;
  if (std::abs(u.dot(Eigen::Vector3f::UnitY())) > 0.99f) return pitch;
  // The tests above leave only cosines between -0.99 and 0.99, so acos stays inside its domain.
  // With X up the cosine is 0 and acos adds π/2, so elevation -45 gives 3π/4.
  return pitch + std::acos(u.dot(Eigen::Vector3f::UnitY()));
}

/// The renderer's axes turned by U: the second one is the scene's up axis.
af::camera::OrbitAxes orbit_axes(const Eigen::Vector3f& up_axis) {
  // The skybox is turned by this same rotation, which keeps the sky and the orbit axes aligned.
  const Eigen::Quaternionf u = up_axis_rotation(up_axis);
  return {u * Eigen::Vector3f::UnitX(), u * Eigen::Vector3f::UnitY(), u * Eigen::Vector3f::UnitZ()};
}

/// The free camera's orbit distance, D = R / tan(fovy / 2) + near.
float orbit_distance(const tarvensim::plugins::camera::CameraModel& camera_model, const ShareCameraSetting& settings) {
  const float near = camera_near(settings, camera_model.system_camera.znear);
  // At distance R / tan(fovy / 2), half the view height at the focus equals the world radius. With
  // R = 3 and fovy = 90 the tangent is 1 and the result is 3 plus near. The field of view has to
  // be above 0 and below 180 degrees, since at 0 the tangent vanishes and the distance has no
  // finite value.
  return settings.world_radius() / std::tan(radians(camera_model.system_camera.fovy) / 2.0f) + near;
}

}  // namespace

// Fills in both the current and the target value of focus, radius, yaw and pitch.
// spawn_system_camera dereferences yaw, pitch and radius, so they must be set here.
af::camera::PanOrbitCamera system_orbit_controller(const tarvensim::plugins::camera::CameraModel& camera_model,
                                                   const ShareCameraSetting& settings) {
  const Eigen::Vector3f center = settings.world_center.value_or(Eigen::Vector3f::Zero());
  const float distance = orbit_distance(camera_model, settings);
  // Azimuth is shifted by a quarter turn: 90 degrees gives yaw 0, and 180 degrees gives π/2.
  const float yaw = radians(settings.free_azimuth - 90.0f);
  const float pitch = system_pitch(settings.free_elevation, settings.up_axis);

  af::camera::PanOrbitCamera controller;
  // Current and target values start out equal, so smoothing has no gap to close and the view does
  // not drift when it first appears.
  controller.focus = center;
  controller.target_focus = center;
  controller.radius = distance;
  controller.target_radius = distance;
  controller.yaw = yaw;
  controller.target_yaw = yaw;
  controller.pitch = pitch;
  controller.target_pitch = pitch;
  controller.axis = orbit_axes(settings.up_axis);
  controller.force_update = true;
  controller.button_orbit = af::input::MouseButton::Left;
  controller.button_pan = af::input::MouseButton::Right;
  controller.button_zoom = std::nullopt;
  controller.modifier_orbit = std::nullopt;
  controller.modifier_pan = std::nullopt;
  controller.yaw_upper_limit = std::nullopt;
  controller.pitch_upper_limit = std::nullopt;
  controller.zoom_upper_limit = std::nullopt;
  controller.zoom_lower_limit = 0.05f;
  controller.orbit_smoothness = 0.1f;
  controller.pan_smoothness = 0.02f;
  controller.zoom_smoothness = 0.1f;
  controller.orbit_sensitivity = 1.0f;
  controller.pan_sensitivity = 1.0f;
  controller.zoom_sensitivity = 1.0f;
  return controller;
}

af::ecs::Entity spawn_system_camera(af::ecs::Commands& commands, af::asset::Assets<af::image::Image>& images,
                                    std::optional<af::ecs::Entity> window,
                                    const tarvensim::plugins::camera::CameraModel& camera_model,
                                    const ShareCameraSetting& settings, af::render::RenderLayers render_layers) {
  // This has to be queued before the spawn below. The new entity carries SystemCamera too, so a
  // removal that ran after the spawn would take the new camera along with the old one.
  commands.queue(DespawnSystemCamera{});

  const auto& free_camera = camera_model.system_camera;
  const float near = camera_near(settings, free_camera.znear);
  // The far distance comes from the shared settings alone, whereas scene cameras also pass in
  // their own zfar.
  const float far = system_camera_far(settings);
  auto [target, is_window] = create_camera_render_target(free_camera.render_target, images, window);
  af::render::Projection projection = camera_projection(free_camera.orthographic, free_camera.fovy, near, far);
  af::camera::PanOrbitCamera controller = system_orbit_controller(camera_model, settings);
  af::transform::Transform transform;
  // This must happen before the controller and the projection are moved into the spawn call. The
  // projection is passed in as well, so it has to be the same object that the entity receives.
  render_toolkit::driver::pan_orbit::apply_orbit_transform(controller.focus, controller.axis, transform, projection,
                                                           *controller.yaw, *controller.pitch, *controller.radius);

  af::render::Camera camera;
  camera.is_active = true;
  camera.target = std::move(target);
  camera.hdr = true;
  af::ecs::EntityCommands entity =
      commands.spawn(transform, af::render::Camera3d{}, af::pbr::ClusterConfig{}, std::move(camera), std::move(projection),
                     std::move(render_layers), std::move(controller), af::transform::InheritedVisibility{},
                     af::transform::Name{"Free"}, rt_camera::SystemCamera{}, CameraEnabled{true});

  // A default WindowCamera is enough here, while scene cameras fill in an aspect size from their
  // record.
  if (is_window) entity.insert(rt_camera::WindowCamera{});
  insert_deferred_view(entity);
  entity.insert(af::gsplat::GaussianCamera{});
  // The model supplies only the fog colour. The range is fixed: linear fog starts at 100 and is
  // complete at 300, so it is halfway there at 200.
  if (settings.haze) {
    const auto& haze = *settings.haze;
    entity.insert(af::pbr::DistanceFog{.color = {haze[0], haze[1], haze[2], 1.0f},
                                       .directional_light_color = {0.0f, 0.0f, 0.0f, 0.0f},
                                       .directional_light_exponent = 8.0f,
                                       .falloff = af::pbr::FogLinear{.start = 100.0f, .end = 300.0f}});
  }
  insert_environment_light(entity, settings);
  // The skybox shares its brightness with the environment intensity. spawn_camera has no matching
  // step, nor one for the fog.
  if (settings.skybox) {
    entity.insert(af::pbr::Skybox{.image = *settings.skybox,
                                  .brightness = settings.environment_intensity,
                                  .rotation = up_axis_rotation(settings.up_axis)});
  }
  insert_screen_space_effects(entity, settings);
  return entity.id();
}

af::ecs::CommandResult DespawnSystemCamera::apply(af::ecs::World& world) {
  // The match is on the component across the whole world, not on a remembered entity. With no free
  // camera present the loop does nothing, as on the first spawn.
  for (const af::ecs::Entity camera : af::ecs::query<af::ecs::Entity, af::ecs::With<rt_camera::SystemCamera>>(world).entities()) {
    TARVEN_LOG_DEBUG("tarvenapp::visual::camera", "Default camera already exists, despawn it and spawn a new one");
    world.despawn(camera);
  }
  return {};
}

}  // namespace tarvenapp::visual::camera
