/*
 * Opens a stage by composing its root layer once, then answers look-ups from the stored result.
 * `open` loads layers through a cache, lets `StageComposer` work on the stage, copies the root
 * metadata and drops the cache. Look-ups of something absent give null, or 0 for a line.
 */
#include "usd/stage.hpp"

#include "path_texts.hpp"
#include "stage_composer.hpp"
#include "usd/layer_stack.hpp"

namespace usd {

Stage::Stage() : cache_(std::make_unique<LayerCache>()), path_texts_(std::make_unique<PathTexts>()) {}
Stage::Stage(Stage&&) noexcept = default;
Stage& Stage::operator=(Stage&&) noexcept = default;
// Defined here, where the types held by `unique_ptr` are complete and can be deleted.
Stage::~Stage() = default;

std::expected<Stage, ParseError> Stage::open(const std::filesystem::path& file) {
  Stage stage;
  auto root = stage.cache_->layer(file);
  if (!root) {
    // An unresolved file has no place in its text to report, so line and column are 1.
    if (root.error().unresolved) return std::unexpected(ParseError{file.string(), 1, 1, root.error().what});
    return std::unexpected(root.error().parse_error);
  }
  stage.root_layer_ = *root;
  stage.path_ = (*root)->identifier;
  StageComposer(stage).compose();
  if (const Spec* pseudo_root = stage.root_layer_->spec("/")) stage.root_fields_ = pseudo_root->fields;
  stage.root_field_lines_ = stage.root_layer_->metadata_lines;
  // Cleared before the cache goes, so the stage keeps no pointer to a layer.
  stage.root_layer_ = nullptr;
  stage.cache_.reset();
  return stage;
}

const Prim* Stage::prim(std::string_view path) const {
  auto entry = prim_paths_.find(path);
  return entry && *entry < prims_by_entry_.size() ? prims_by_entry_[*entry] : nullptr;
}

const Value* Stage::metadata(const std::string& key) const {
  auto found = root_fields_.find(key);
  return found == root_fields_.end() ? nullptr : &found->second;
}

std::size_t Stage::metadata_line(const std::string& key) const {
  auto found = root_field_lines_.find(key);
  return found == root_field_lines_.end() ? 0 : found->second;
}

const Property* Prim::property(const std::string& name) const {
  for (const Property& candidate : properties) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

}  // namespace usd
