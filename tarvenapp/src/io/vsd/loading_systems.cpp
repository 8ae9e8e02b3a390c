/*
 * Drives a running scene load as a state machine kept in `VsdLoadingTask::status`. A successful
 * load goes from `LoadingWorld` through `LoadingAssets` to `Finished`, and the task is then
 * removed. `on_vsd_world_loading` performs at most one transition per run; a step that is still
 * waiting returns the status it was given. `check_vsd_load_failed` jumps straight from
 * `LoadingWorld` to `Finished` when the descriptor itself cannot be loaded. Events and follow-up
 * commands collect in a queue that is applied after the step.
 */
#include "loading_systems.hpp"

#include <utility>

#include <fmt/format.h>

#include "app_framework/ecs/commands.hpp"
#include "asset_requests.hpp"
#include "io/vsd/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/path.hpp"
#include "tarvenapp/app/app_delegate.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"

namespace tarvenapp::io::vsd {

namespace af = app_framework;
using velkora_scene_descriptor::World;

namespace {

// Queued rather than triggered directly, so the event goes out after the step has stored its new
// status.
void queue_stage(af::ecs::Commands& commands, event::SceneLoadStage stage) {
  event::queue_scene_load_event(commands, event::SceneLoadEvent{stage});
}

/// The delegate may edit the World before anything reads it.
void give_to_delegate(af::ecs::World& world, World& scene, const std::optional<std::filesystem::path>& source_path) {
  // The delegate is optional twice over: the resource may be absent, and so may the delegate
  // inside it.
  if (!world.contains_resource<app::AppDelegateRes>()) return;
  const std::optional<std::string> path =
      source_path ? std::optional<std::string>(source_path->generic_string()) : std::nullopt;
  world.resource_scope<app::AppDelegateRes>([&](af::ecs::World&, af::ecs::Mut<app::AppDelegateRes> res) {
    if (res->delegate) res->delegate->on_vsd_loaded(scene, path);
  });
}

// Returns `loading` unchanged while the World is not in the store. A failed load looks the same
// from here, so leaving this status on failure depends on `check_vsd_load_failed`.
VsdLoadTaskStatus take_world(af::ecs::World& world, VsdLoadingTask& task, LoadingWorld loading,
                             af::ecs::Commands& commands) {
  std::optional<World> taken = world.resource<af::asset::Assets<World>>().remove(loading.handle.id());
  if (!taken) return loading;
  queue_stage(commands, event::SceneLoadStage::DescriptorLoaded);
  auto scene = std::make_unique<World>(std::move(*taken));
  // Must come before the paths are collected, so that files the delegate adds or replaces are the
  // ones requested.
  give_to_delegate(world, *scene, task.source_path);
  std::vector<std::filesystem::path> paths = scene->assets.get_to_load_paths();
  // Referenced files are addressed relative to the scene file.
  if (task.source_path) {
    const std::filesystem::path dir = task.source_path->parent_path();
    // For a scene at `scenes/robot.vsd`, the reference `../meshes/arm.obj` is joined to
    // `scenes/../meshes/arm.obj` and normalized to `meshes/arm.obj`. An absolute reference
    // replaces `dir` in the join.
    for (std::filesystem::path& path : paths) path = tarven_utils::path::normalize_path(dir / path);
  }
  queue_stage(commands, event::SceneLoadStage::RequestingAssets);
  AssetServerWarp server(task.source, world.resource<af::asset::AssetServer>());
  BinaryRequests requests;
  for (const std::filesystem::path& path : paths) requests.request(server, path);
  return LoadingAssets{std::move(scene), std::move(requests)};
}

// Returning `loading` keeps the requests and what they have gathered so far for the next run.
// Failures are considered once `poll` returns true; a single failed file then ends the whole load,
// and the World is dropped with `loading`.
VsdLoadTaskStatus collect_files(af::ecs::World& world, LoadingAssets loading, af::ecs::Commands& commands) {
  BinaryAssetOwner owner(world.resource<af::asset::Assets<loader::BinaryAsset>>(),
                         world.resource<af::asset::AssetServer>());
  if (!loading.requests.poll(owner)) return loading;
  if (!loading.requests.failed.empty()) {
    TARVEN_LOG_ERROR(kLogTarget, "Some assets load failed, aborting scene loading");
    return Finished{std::move(loading.requests.failed)};
  }
  queue_stage(commands, event::SceneLoadStage::AssetsLoaded);
  return Finished{LoadSucceeded{std::move(loading.world), std::move(loading.requests.loaded)}};
}

/// Why `path` failed: its own error (the reader's or the asset server's text, which
/// names the file at fault), else "Failed to load {path}".
std::string cause_of(const std::filesystem::path& path, const AssetLoadError& error) {
  return error.text.empty() ? fmt::format("Failed to load {}", path.generic_string()) : error.text;
}

/// Announces a failed load with the first failed file's cause ("Scene loading failed"
/// without one), then logs at error that it failed and each failed file's cause.
void announce_failure(const FailedFiles& failed, af::ecs::Commands& commands) {
  const std::string text = failed.empty() ? std::string("Scene loading failed")
                                          : cause_of(failed.begin()->first, failed.begin()->second);
  event::queue_scene_load_event(commands, event::SceneLoadEvent{event::SceneLoadFailed{text}});
  TARVEN_LOG_ERROR(kLogTarget, "[VSD-ERROR] Scene loading failed");
  for (const auto& [path, error] : failed) TARVEN_LOG_ERROR(kLogTarget, "{}", cause_of(path, error));
}

/// Hands the load on (or announces its failure) and queues the end of the task.
void finish(VsdLoadingTask& task, Finished finished, af::ecs::Commands& commands) {
  if (auto* done = std::get_if<LoadSucceeded>(&finished.result)) {
    // `source` and `source_path` are copied and the settings swapped for defaults, because the
    // task stays in the world until the queue is applied.
    commands.queue(SpawnSceneFromAssetReadyVsd{task.source, std::move(*done->world), task.source_path,
                                               std::exchange(task.settings, SceneLoadingSettings{}),
                                               std::move(done->files)});
  } else {
    announce_failure(std::get<FailedFiles>(finished.result), commands);
  }
  // Queued on success and failure alike, and behind the spawn command, so compilation runs before
  // the task is gone. Removal is what allows the next load to start.
  commands.remove_resource<VsdLoadingTask>();
  commands.insert_resource(SceneLoadingState::Idle);
}

}  // namespace

void check_vsd_load_failed(af::app::MessageReader<af::asset::AssetLoadFailedEvent<World>> failures,
                           af::app::ResMut<VsdLoadingTask> task) {
  for (const af::asset::AssetLoadFailedEvent<World>* failure : failures.read()) {
    const auto* loading = std::get_if<LoadingWorld>(&task->status);
    // Failures of any World asset arrive here, so the id decides whether this one belongs to the
    // task. Others, and those arriving after the task has left `LoadingWorld`, are just logged.
    if (loading && loading->handle.id() == failure->id) {
      // Recorded as a failed file under the scene's own path, so `finish` announces it the same
      // way as a missing mesh.
      task->status = Finished{FailedFiles{{failure->path.to_string(), AssetLoadError{failure->error}}}};
      continue;
    }
    TARVEN_LOG_ERROR(kLogTarget, "Found unknown vsd failing id {}", fmt::format("AssetIndex {{ index: {}, generation: {} }}",
                                                                        failure->id.index.index,
                                                                        failure->id.index.generation));
  }
}

void on_vsd_world_loading(af::ecs::World& world) {
  af::ecs::CommandQueue queue;
  af::ecs::Commands commands(world, queue);
  VsdLoadingTask& task = world.resource<VsdLoadingTask>();
  // The step owns the old status and may move from it, with `Taken` standing in until the result
  // is written. `finish` writes none, which holds because the removal it queues is applied before
  // this function returns. Meeting `Taken` on entry therefore means that rule was broken.
  VsdLoadTaskStatus status = std::exchange(task.status, Taken{});
  std::visit(
      [&](auto& current) {
        using S = std::decay_t<decltype(current)>;
        if constexpr (std::is_same_v<S, LoadingWorld>) task.status = take_world(world, task, std::move(current), commands);
        else if constexpr (std::is_same_v<S, LoadingAssets>) task.status = collect_files(world, std::move(current), commands);
        else if constexpr (std::is_same_v<S, Finished>) finish(task, std::move(current), commands);
        else tarven_utils::fault("VsdLoadingTask met in the Taken status");
      },
      status);
  // Must follow the visit: the queue may remove the task that `task` refers to.
  queue.apply(world);
}

}  // namespace tarvenapp::io::vsd
