/*
 * Both loaders pass the result of `try_load` through one helper, which hands on a model and
 * reduces a load error to its message.
 */
#include "model_loading.hpp"

#include <optional>
#include <utility>

#include "tarvensim/loader/scene_format.hpp"
#include "tarvensim/loader/scene_loader.hpp"

namespace tarvensim_python {

namespace {

std::expected<tarvensim_core::model::Model, std::string> with_text_error(
    std::expected<tarvensim_core::model::Model, common_compiler::error::LoadError> loaded) {
  if (!loaded) return std::unexpected(loaded.error().message());
  // `*loaded` is an lvalue here, so the move is needed to take the model out instead of asking for
  // a copy.
  return std::move(*loaded);
}

}  // namespace

std::expected<tarvensim_core::model::Model, std::string> load_model_file(const std::filesystem::path& path) {
  return with_text_error(tarvensim::loader::SceneLoaderFromFile{path}.try_load());
}

std::expected<tarvensim_core::model::Model, std::string> load_mjcf_text(std::string_view mjcf) {
  return with_text_error(
      tarvensim::loader::SceneLoaderFromBuf{std::nullopt, mjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load());
}

}  // namespace tarvensim_python
