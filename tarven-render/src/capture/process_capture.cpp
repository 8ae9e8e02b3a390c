/*
 * Turns capture requests into screenshots and buffer reads, and answers them when the data
 * arrives. process_capture sorts the requests by target kind and fails at once those whose target
 * cannot be resolved. The others are filed in CaptureReqMap under their id, and an observer on a
 * freshly spawned entity waits for the matching event. The observer only queues a command; that
 * command takes the request back out of the map and replies. The map is thus the link between the
 * call that starts a capture and the later one that ends it.
 */
#include "tarven_render/capture/process_capture.hpp"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/screenshot.hpp"
#include "batch_render/types.hpp"
#include "gpu_ext/extension.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "screenshot_image.hpp"
#include "tarven_render/capture/captures.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarven_render::capture {

namespace af = app_framework;

namespace {

constexpr std::string_view kLogTarget = "tarven_render::capture";
constexpr const char* kInvalidParams = "capture processing system params should be valid";
constexpr const char* kConvertFailed = "Failed to convert screenshot to dynamic image: {}";

/// The request of `id`, out of the map; none (logged) when the map or the id is missing.
std::optional<CaptureReq> take_req(af::ecs::World& world, RequestId id) {
  // Asks whether the resource exists before fetching it, so a missing map is reported like an
  // unknown id.
  CaptureReqMap* map = world.contains_resource<CaptureReqMap>() ? &world.resource<CaptureReqMap>() : nullptr;
  const auto found = map ? map->reqs.find(id) : std::unordered_map<RequestId, CaptureReq>::iterator{};
  if (!map || found == map->reqs.end()) {
    TARVEN_LOG_ERROR(kLogTarget, "invalid req_id {}", id);
    return std::nullopt;
  }
  // Taking the request out before it is answered means a second event for the same id finds
  // nothing and is only logged.
  CaptureReq req = std::move(found->second);
  map->reqs.erase(found);
  return req;
}

/// Files `req` as under way; an older request under the same id is dropped, which
/// closes its client's channel.
void remember(af::ecs::World& world, CaptureReq req) {
  auto& reqs = world.resource<CaptureReqMap>().reqs;
  reqs.insert_or_assign(req.id, std::move(req));
}

/// The format `target` is drawn in, where the main world knows it: that of an image
/// target's image. The window's surface is 8-bit RGBA or BGRA.
std::optional<af::render::TextureFormat> target_format(const af::ecs::World& world, const af::render::RenderTarget& target) {
  // No format is known for a target that is not an image, or whose image is not in the asset
  // store; screenshot then goes ahead without the format check.
  const auto* image_target = std::get_if<af::render::ImageTarget>(&target);
  const auto* images = world.get_resource<af::asset::Assets<af::image::Image>>();
  if (!image_target || !images) return std::nullopt;
  const af::image::Image* image = images->get(image_target->handle.id());
  if (!image) return std::nullopt;
  return image->format;
}

/// E: answers `id` with the captured picture.
void on_screenshot(RequestId id, const af::ecs::Trigger<af::render::ScreenshotCaptured>& trigger,
                   af::ecs::Commands& commands) {
  // The observer receives Commands and no World, so the map lookup has to wait for a queued
  // command. The image is captured by value because the trigger is only borrowed for the duration
  // of the call.
  commands.push("capture reply", [id, image = trigger.event.image](af::ecs::World& world) -> af::ecs::CommandResult {
    std::optional<CaptureReq> req = take_req(world, id);
    if (!req) return {};
    auto converted = to_dyn_image(image);
    if (converted) std::move(*req).dyn_image(std::move(*converted));
    else std::move(*req).fail(fmt::format(kConvertFailed, converted.error()));
    return {};
  });
}

/// Spawns a screenshot of `target` answered by E, or fails `req` at once when the
/// framework could never read that target's format.
void screenshot(af::ecs::World& world, CaptureReq req, af::render::RenderTarget target) {
  // Must come before the request is filed: an unreadable format never produces an event, so the
  // request would stay in the map and its client would wait in vain.
  if (const auto format = target_format(world, target)) {
    if (auto readable = check_screenshot_format(*format); !readable) {
      std::move(req).fail(fmt::format(kConvertFailed, readable.error()));
      return;
    }
  }
  // Read before the move below, since the observer needs the id after the request has gone into
  // the map.
  const RequestId id = req.id;
  // Filed before the screenshot exists, so the reply command can find the request whenever the
  // event comes.
  remember(world, std::move(req));
  const af::ecs::Entity shot = world.spawn(af::render::Screenshot{std::move(target)});
  af::ecs::observe<af::render::ScreenshotCaptured>(
      world, shot, [id](const af::ecs::Trigger<af::render::ScreenshotCaptured>& trigger, af::ecs::Commands& commands) {
        on_screenshot(id, trigger, commands);
      });
}

/// F: answers `id` once export buffer `index` is ready.
void on_buffer_ready(af::ecs::World& world, RequestId id, std::size_t index) {
  std::optional<CaptureReq> req = take_req(world, id);
  if (!req) return;
  const auto* exported = world.get_resource<gpu_ext::ExportData>();
  // The index is checked only now, against the buffers present at reply time. With two buffers,
  // index 1 is answered with the index itself, while index 2 fails with InvalidIndex(2).
  if (!exported) std::move(*req).fail(kNoExportData);
  else if (index < exported->buffers.size()) std::move(*req).buffer(index);
  else std::move(*req).fail(fmt::format("Export data is not available:InvalidIndex({})", index));
}

void read_buffer(af::ecs::World& world, CaptureReq req, std::size_t index) {
  const RequestId id = req.id;
  remember(world, std::move(req));
  // An entity without components, spawned only to carry the observer; it is the address to which
  // BufferIsReady is sent for this one request.
  const af::ecs::Entity signal = world.spawn();
  af::ecs::observe<render_toolkit::render_utils::BufferIsReady>(
      world, signal, [id, index](const af::ecs::Trigger<render_toolkit::render_utils::BufferIsReady>&,
                                 af::ecs::Commands& commands) {
        commands.push("capture buffer reply", [id, index](af::ecs::World& w) -> af::ecs::CommandResult {
          on_buffer_ready(w, id, index);
          return {};
        });
      });
  // Comes last, so that the request is filed and the observer attached before the signal can fire.
  // The resource is fetched unchecked here because process_capture has already made sure it
  // exists.
  world.resource<render_toolkit::render_utils::SyncRequest>().request(signal, index);
}

/// The render target of camera `target` of the spawned scenes, or the error text.
std::expected<af::render::RenderTarget, const char*> scene_camera_target(const af::ecs::World& world,
                                                                         const SceneCamera& target) {
  // Dereferenced without a test: process_capture returns early when RenderWorld is missing, and a
  // new caller must keep to the same precondition.
  const auto& scenes = world.get_resource<tarvenapp::render::RenderWorld>()->scenes;
  // The bounds test guards the subscript, and an entity without a SceneVisualization also gives
  // null. Both cases end in the same scene error; with two scenes, index 2 stops at the bounds
  // test.
  const auto* visuals = target.scene < scenes.size()
                            ? world.get<tarvenapp::scene::SceneVisualization>(scenes[target.scene])
                            : nullptr;
  if (!visuals) return std::unexpected(kInvalidSceneEntity);
  // Same pattern one level down: an index past the camera list and an entity without a Camera both
  // become the camera error.
  const auto* camera = target.camera < visuals->cameras.size()
                           ? world.get<af::render::Camera>(visuals->cameras[target.camera])
                           : nullptr;
  if (!camera) return std::unexpected(kInvalidCameraEntity);
  return camera->target;
}

/// The one camera marked SystemCamera's render target; none when there is none or several.
std::optional<af::render::RenderTarget> system_camera_target(af::ecs::World& world) {
  const auto marked =
      af::ecs::query<af::ecs::Entity, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>, af::ecs::With<af::render::Camera>>(world)
          .entities();
  // Several marked cameras are refused as well as none, because nothing here could choose between
  // them. The With<Camera> filter is why the lookup below needs no null test.
  if (marked.size() != 1) return std::nullopt;
  return world.get<af::render::Camera>(marked.front())->target;
}

/// The colour image of batch output `index`, none when there is no such image.
std::optional<af::render::RenderTarget> batch_image_target(const af::ecs::World& world, std::size_t index) {
  const auto* outputs = world.get_resource<batch_render::BatchRenderOutputs>();
  // The tests run from left to right, each making the next one valid: outputs exist, the index is
  // in range, and the entry has a colour image.
  if (!outputs || index >= outputs->images.size() || !outputs->images[index].color) return std::nullopt;
  return af::render::ImageTarget{*outputs->images[index].color, 1.0f};
}

}  // namespace

void process_capture(af::ecs::World& world, std::vector<CaptureReq> reqs) {
  // Helpers further down use both resources without testing for them, so the whole batch is failed
  // here. Each request gets an explicit error instead of a silently closed channel.
  if (!world.contains_resource<tarvenapp::render::RenderWorld>() || !world.contains_resource<CaptureReqMap>()) {
    TARVEN_LOG_ERROR(kLogTarget, "{}", kInvalidParams);
    for (CaptureReq& req : reqs) std::move(req).fail(kInvalidParams);
    return;
  }
  // In order: scene cameras, then the one system camera, then batch images, then buffers.
  std::vector<std::pair<CaptureReq, af::render::RenderTarget>> shots;
  // Holds at most one request; a further system camera request in the same batch is failed in the
  // loop.
  std::optional<CaptureReq> system_shot;
  std::vector<std::pair<CaptureReq, af::render::RenderTarget>> batch_shots;
  std::vector<std::pair<CaptureReq, std::size_t>> buffers;
  for (CaptureReq& req : reqs) {
    // A copy, because req is moved from inside the branches while scene, sys and image still point
    // into the target.
    const CaptureTarget target = req.target;
    if (const auto* scene = std::get_if<SceneCamera>(&target)) {
      auto camera_target = scene_camera_target(world, *scene);
      if (!camera_target) std::move(req).fail(camera_target.error());
      else shots.emplace_back(std::move(req), std::move(*camera_target));
    } else if (const auto* sys = std::get_if<SysCamera>(&target)) {
      // Captures::req_capture already turns away nonzero indices; the test is repeated for
      // requests that reach this function some other way.
      if (sys->camera_index != 0) std::move(req).fail(kSysCameraIndex);
      else if (system_shot) std::move(req).fail(kOneSysCamera);
      else system_shot = std::move(req);
    } else if (const auto* image = std::get_if<BatchImage>(&target)) {
      auto image_target = batch_image_target(world, image->index);
      if (!image_target) std::move(req).fail(kNoBatchImage);
      else batch_shots.emplace_back(std::move(req), std::move(*image_target));
    } else {
      const std::size_t index = std::get<BatchBuffer>(target).index;
      // Tested here so that read_buffer can use the resource directly; without it no signal could
      // be requested and the request would never be answered.
      if (!world.contains_resource<render_toolkit::render_utils::SyncRequest>()) std::move(req).fail(kNoSyncRequest);
      else buffers.emplace_back(std::move(req), index);
    }
  }
  // Nothing is spawned until the whole batch is sorted, so the order of work follows the target
  // kind and not the order of arrival. Within one kind, arrival order is kept.
  for (auto& [req, target] : shots) screenshot(world, std::move(req), std::move(target));
  if (system_shot) {
    // The camera is looked up only when a request for it was accepted, and its absence fails that
    // single request.
    if (auto target = system_camera_target(world)) screenshot(world, std::move(*system_shot), std::move(*target));
    else std::move(*system_shot).fail(kNoSysCamera);
  }
  for (auto& [req, target] : batch_shots) screenshot(world, std::move(req), std::move(target));
  for (auto& [req, index] : buffers) read_buffer(world, std::move(req), index);
}

}  // namespace tarven_render::capture
