#include "model_loading.hpp"

#include "common_compiler/load.hpp"
#include "mjcf2vsd/async_load.hpp"
#include "tarvensim/compiler/compile_vsd.hpp"

namespace tarvensim_python {

namespace {

std::expected<tarvensim_core::model::Model, std::string> compiled(
    std::expected<velkora_scene_descriptor::World, common_compiler::error::LoadError> world,
    std::filesystem::path asset_dir) {
  if (!world) return std::unexpected(world.error().message());
  auto model = tarvensim::compiler::compile_vsd(std::move(*world), tarvensim::loader::Loader{std::move(asset_dir)});
  if (!model) return std::unexpected(model.error().message());
  return std::move(*model);
}

}  // namespace

std::expected<tarvensim_core::model::Model, std::string> load_model_file(const std::filesystem::path& path) {
  const common_compiler::MockAsyncLoader files;
  return compiled(mjcf2vsd::async_load::compile_from_file_async(path, files), path.parent_path());
}

std::expected<tarvensim_core::model::Model, std::string> load_mjcf_text(std::string_view mjcf) {
  const common_compiler::MockAsyncLoader files;
  return compiled(mjcf2vsd::async_load::compile_from_buf_async(mjcf, std::nullopt, files), {});
}

}  // namespace tarvensim_python
