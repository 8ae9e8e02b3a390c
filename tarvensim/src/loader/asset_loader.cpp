#include "tarvensim/loader/asset_loader.hpp"

#include <vector>

#include "tarvensim/loader/hfield.hpp"

namespace tarvensim::loader {

using common_compiler::error::LoadError;

namespace {

HFieldSet to_set(hfield::HFieldMap fields) {
  std::vector<tarvensim_core::model::hfield::HField> list;
  list.reserve(fields.size());
  for (auto& [name, field] : fields) list.push_back(std::move(field));
  return HFieldSet(std::move(list));
}

}  // namespace

std::expected<HFieldSet, LoadError> Loader::load_asset(velkora_scene_descriptor::assets::AssetSpecs assets) && {
  auto fields = hfield::HFieldSetLoader{std::move(source_dir), std::move(assets.hfields)}.load_hfields();
  if (!fields) return std::unexpected(std::move(fields.error()));
  return to_set(std::move(*fields));
}

std::expected<HFieldSet, LoadError> load_asset_from_buf(velkora_scene_descriptor::assets::AssetSpecs assets,
                                                        ByteMap& buffers, std::filesystem::path base_dir) {
  auto fields = hfield::HFieldSetLoader{std::move(base_dir), std::move(assets.hfields)}.load_from_bufs(buffers);
  if (!fields) return std::unexpected(std::move(fields.error()));
  return to_set(std::move(*fields));
}

}  // namespace tarvensim::loader
