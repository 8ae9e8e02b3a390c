/*
 * Carries a scene from a file path to a spawned model through world commands. `LoadVsdFromFileCmd`
 * starts the asset load and inserts a `VsdLoadingTask`, which the loading systems then drive. Once
 * the files are in, they queue `SpawnSceneFromAssetReadyVsd`, which compiles the descriptor with
 * the fetched bytes and spawns the result. Progress and compile failures are announced as
 * `SceneLoadEvent`.
 */
#include "tarvenapp/io/vsd/load_commands.hpp"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "io/vsd/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/path.hpp"
#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvensim/compiler/compile_vsd.hpp"
#include "tarvensim/loader/asset_loader.hpp"

namespace tarvenapp::io::vsd {

namespace af = app_framework;

namespace {

/// Mesh and height-field files from bytes fetched beforehand, keyed by their paths
/// resolved against the scene's directory.
struct FetchedFilesLoader {
  std::filesystem::path scene_dir;
  tarvensim::loader::ByteMap files;

  // Callable on an rvalue, because it gives up `assets` and `scene_dir`; one loader serves one
  // compilation.
  std::expected<tarvensim::loader::AssetLoadOutput, common_compiler::error::LoadError> load_asset(
      velkora_scene_descriptor::assets::AssetSpecs assets) && {
    return tarvensim::loader::load_asset_from_buf(std::move(assets), files, std::move(scene_dir));
  }
};

}  // namespace

af::ecs::CommandResult SpawnSceneFromFile::apply(af::ecs::World& world) {
  af::ecs::CommandQueue queue;
  af::ecs::Commands(world, queue).queue(LoadVsdFromFileCmd{std::move(path), std::move(settings)});
  queue.apply(world);
  return {};
}

af::ecs::CommandResult LoadVsdFromFileCmd::apply(af::ecs::World& world) {
  // The task resource doubles as the lock for one load at a time. A second request is logged and
  // dropped, not queued for later, and still counts as a successful command.
  if (world.contains_resource<VsdLoadingTask>()) {
    TARVEN_LOG_INFO(kLogTarget, "Loading system is busy, please wait.");
    return {};
  }
  const std::string text = path.native();
  // Checked before the text is parsed or handed to the server. The error message uses a lossy
  // copy, so it can be formatted even though the path itself is malformed.
  if (!tarven_utils::text::is_valid_utf8(text))
    return std::unexpected(fmt::format("Scene path is not valid UTF-8: {}",
                                       tarven_utils::text::debug(tarven_utils::text::utf8_lossy(text))));
  if (!world.contains_resource<af::asset::AssetServer>()) return std::unexpected(std::string(af::app::kMissingResource));
  auto& server = world.resource<af::asset::AssetServer>();
  // An unparsable path still starts a load, which fails and ends the task.
  const std::expected<af::asset::AssetPath, af::asset::AssetPathError> parsed = af::asset::AssetPath::parse(text);
  af::asset::Handle<velkora_scene_descriptor::World> handle = server.load<velkora_scene_descriptor::World>(text);
  af::ecs::trigger(world, event::SceneLoadEvent{event::SceneLoadStage::LoadingDescriptor});
  VsdLoadingTask task;
  task.source = parsed ? parsed->source : "";
  // The handle stays in the task because both loading systems need its id: one to take the World
  // out of the store, the other to match failure events.
  task.status = LoadingWorld{std::move(handle)};
  task.settings = std::move(settings);
  task.source_path = parsed ? std::optional<std::filesystem::path>(parsed->path) : std::nullopt;
  // From here on the run condition of the loading systems holds, so the task must be completely
  // filled in before it is inserted.
  world.insert_resource(std::move(task));
  world.insert_resource(SceneLoadingState::Loading);
  return {};
}

af::ecs::CommandResult SpawnSceneFromAssetReadyVsd::apply(af::ecs::World& ecs_world) {
  std::filesystem::path scene_dir;
  // Without a source path `scene_dir` stays empty, matching `take_world`, which then leaves the
  // file paths as the scene gives them.
  if (source_path) scene_dir = tarven_utils::path::parent_path(*source_path);
  world.source_path = source_path;
  af::ecs::trigger(ecs_world, event::SceneLoadEvent{event::SceneLoadStage::CompilingModel});
  tarvensim::loader::ByteMap files;
  // The bytes are moved out, so `assets` is spent after this loop.
  for (auto& [file, bytes] : assets) files.emplace(file, std::move(bytes));
  auto model = tarvensim::compiler::compile_vsd(std::move(world), FetchedFilesLoader{scene_dir, std::move(files)});
  // A compile failure is reported by log and event, while the command itself succeeds. The task
  // needs no cleanup here, since `finish` queued its removal right behind this command.
  if (!model) {
    const std::string text = fmt::format("Failed to compile scene: {}", model.error().message());
    TARVEN_LOG_ERROR(kLogTarget, "{}", text);
    af::ecs::trigger(ecs_world, event::SceneLoadEvent{event::SceneLoadFailed{text}});
    return {};
  }
  af::ecs::trigger(ecs_world, event::SceneLoadEvent{event::SceneLoadStage::ModelCompiled});
  af::ecs::trigger(ecs_world, event::SceneLoadEvent{event::SceneLoadStage::PreparingEntities});
  af::ecs::CommandQueue queue;
  af::ecs::Commands(ecs_world, queue)
      .queue(command::SpawnSceneFromModel{source, std::move(settings),
                                          std::make_shared<tarvensim_core::model::Model>(std::move(*model))});
  // Applied at once, so the spawn command runs before this one returns.
  queue.apply(ecs_world);
  return {};
}

}  // namespace tarvenapp::io::vsd
