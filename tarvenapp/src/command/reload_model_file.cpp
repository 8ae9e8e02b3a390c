/*
 * Loads the current model's file again with settings rebuilt from the running world.
 * reload_request derives the path and the instances, and the command passes them on to the regular
 * file loader.
 */
#include "tarvenapp/command/reload_model_file.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::command {

namespace af = app_framework;
using render_toolkit::scene::SceneMeta;

std::optional<ReloadRequest> reload_request(af::ecs::World& world) {
  const auto* sim = world.get_resource<tarvensim::TarvenSim>();
  if (sim == nullptr || !sim->model) return std::nullopt;
  const auto* file = sim->model->store().try_get<tarvensim::compiler::FileInfo>();
  if (file == nullptr) return std::nullopt;

  ReloadRequest request;
  // Default instances are dropped so that the list holds just those of the scenes now in the
  // world, one per SceneMeta.
  request.settings.instances.clear();
  request.settings.simplify = 0;
  request.settings.ssao = request.settings.ssgi = request.settings.oit = true;
  request.settings.directional_shadows = request.settings.lights_on_system_layers = true;
  const auto scenes = af::ecs::query<SceneMeta>(world).items();
  for (const auto& [meta] : scenes) request.settings.instances.push_back(meta.instance);
  const std::string source = scenes.empty() ? std::string() : std::get<0>(scenes.front()).source;
  request.path = source.empty() ? file->path : std::filesystem::path(fmt::format("{}://{}", source, file->path.generic_string()));
  return request;
}

af::ecs::CommandResult ReloadModelFile::apply(af::ecs::World& world) {
  std::optional<ReloadRequest> request = reload_request(world);
  // A model that didn't come from a file has nothing to reload, which is not an error.
  if (!request) return {};
  TARVEN_LOG_INFO("tarvenapp::command", "Reloading model file: {}", request->path.string());
  return io::vsd::LoadVsdFromFileCmd{std::move(request->path), std::move(request->settings)}.apply(world);
}

}  // namespace tarvenapp::command
