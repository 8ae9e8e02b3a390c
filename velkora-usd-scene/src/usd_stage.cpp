#include "velkora_usd_scene/usd_stage.hpp"

#include <cmath>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "asset_identifier.hpp"
#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"
#include "usd/path.hpp"
#include "velkora_usd_scene/stage_metadata.hpp"

namespace velkora_usd_scene {

namespace fs = std::filesystem;
using transform::UsdTransform;

std::expected<UsdStage, MessageError> UsdStage::open(const fs::path& file) {
  std::error_code error;
  fs::path canonical = fs::canonical(file, error);
  if (error) return std::unexpected(MessageError{fmt::format("{}: {}", file.string(), error.message())});
  std::string path = canonical.string();
  if (!tarven_utils::text::is_valid_utf8(path))
    return std::unexpected(MessageError{fmt::format("USD path is not valid UTF-8: {}", path)});

  auto opened = usd::Stage::open(path);
  if (!opened) return std::unexpected(MessageError{opened.error().message()});
  auto stage = std::make_shared<const usd::Stage>(std::move(*opened));

  // Parents come before their children, so each prim's name alone is checked. The walk is
  // depth first: the prims above the current one wait on a stack with whether their paths
  // are valid, so a parent's answer is read there, not looked up. The index is sized up
  // front.
  const std::vector<const usd::Prim*> all = stage->traverse([](const usd::Prim&) { return true; });
  OwnPathIndex own_paths(all.size());
  std::vector<std::pair<const usd::Prim*, bool>> above;
  for (const usd::Prim* prim : all) {
    while (!above.empty() && above.back().first != prim->parent) above.pop_back();
    bool under_valid = prim->parent->parent == nullptr || (!above.empty() && above.back().second);
    bool valid = under_valid && usd::is_identifier(prim->path.substr(prim->path.rfind('/') + 1));
    if (valid) own_paths.insert(*prim);
    above.emplace_back(prim, valid);
  }
  std::vector<const usd::Prim*> prims = stage->traverse(usd::is_default_traversed);
  return UsdStage(std::move(path), std::move(stage), std::move(prims), std::move(own_paths));
}

UsdStage::UsdStage(std::string path, std::shared_ptr<const usd::Stage> stage, std::vector<const usd::Prim*> prims,
                   OwnPathIndex own_paths)
    : path_(std::move(path)),
      stage_(std::move(stage)),
      prims_(std::move(prims)),
      own_paths_(std::move(own_paths)) {}

std::expected<PrimRef, MessageError> UsdStage::prim_at(std::string_view path) const {
  if (!usd::is_absolute_scene_path(path))
    return std::unexpected(MessageError{fmt::format("invalid USD path: {}", path)});
  return PrimRef(path);
}

std::expected<const usd::Prim*, MessageError> UsdStage::prim_named(std::string_view path) const {
  if (const usd::Prim* own = own_paths_.find(path)) return own;
  if (!usd::is_absolute_scene_path(path))
    return std::unexpected(MessageError{fmt::format("invalid USD path: {}", path)});
  return stage_->prim(path.substr(0, path.find('.')));
}

std::expected<const usd::Prim*, MessageError> UsdStage::find_prim(std::string_view path) const {
  auto prim = prim_named(path);
  if (!prim) return std::unexpected(prim.error());
  if (!*prim || !(*prim)->parent)
    return std::unexpected(MessageError{fmt::format("no prim at {}", path.substr(0, path.find('.')))});
  return *prim;
}

std::expected<std::optional<std::string>, MessageError> UsdStage::type_name(std::string_view prim_path) const {
  auto prim = find_prim(prim_path);
  if (!prim) return std::unexpected(prim.error());
  if ((*prim)->type_name.empty()) return std::nullopt;
  return (*prim)->type_name;
}

std::expected<UsdAttribute, MessageError> UsdStage::attribute(std::string_view prim_path, std::string name) const {
  auto prim = find_prim(prim_path);
  if (!prim) return std::unexpected(prim.error());
  return UsdAttribute(stage_, **prim, std::move(name));
}

std::expected<transform::AnyXformable, MessageError> UsdStage::xformable(std::string_view prim_path) const {
  auto prim = find_prim(prim_path);
  if (!prim) return std::unexpected(prim.error());
  return transform::AnyXformable(stage_, **prim);
}

std::vector<std::string> UsdStage::root_prim_paths() const {
  std::vector<std::string> roots;
  for (const usd::Prim* prim : prims_)
    if (prim->parent->parent == nullptr) roots.emplace_back(prim->path);
  return roots;
}

std::optional<std::string> UsdStage::default_prim_path() const {
  return default_prim_path_from(stage_->metadata("defaultPrim"));
}

std::string UsdStage::up_axis() const { return up_axis_from(stage_->metadata("upAxis")); }

std::expected<std::optional<double>, MessageError> UsdStage::meters_per_unit() const {
  auto meters = meters_per_unit_from(stage_->metadata("metersPerUnit"));
  if (meters && *meters && !std::isfinite(**meters)) {
    const std::size_t line = stage_->metadata_line("metersPerUnit");
    const std::string where = line == 0 ? path_ : fmt::format("{}:{}", path_, line);
    return std::unexpected(MessageError{fmt::format("{}: metersPerUnit stage metadata holds {}, not a finite number",
                                                    where, tarven_utils::text::debug(**meters))});
  }
  return meters;
}

std::expected<UsdTransform, MessageError> UsdStage::local_transform(std::string_view prim_path) const {
  if (prim_path == "/") return UsdTransform{};
  auto prim = find_prim(prim_path);
  if (!prim) return std::unexpected(prim.error());
  return local_transform_of(**prim);
}

std::expected<UsdTransform, MessageError> UsdStage::local_transform_of(const usd::Prim& prim) const {
  if (auto cached = local_transforms_.find(&prim); cached != local_transforms_.end()) return cached->second;
  auto local = transform::AnyXformable(stage_, prim).default_local_to_parent_transform();
  if (!local) return std::unexpected(local.error());
  local_transforms_.emplace(&prim, *local);
  return *local;
}

std::expected<UsdTransform, MessageError> UsdStage::world_transform(std::string_view prim_path) const {
  if (prim_path == "/") return UsdTransform{};
  auto found = find_prim(prim_path);
  if (!found) return std::unexpected(found.error());
  if (auto cached = world_transforms_.find(*found); cached != world_transforms_.end()) return cached->second;
  // Up the ancestors to a root prim, a prim that resets the transform stack, or one whose
  // world transform is cached; then down again, each world transform local · world(parent).
  struct Level {
    const usd::Prim* prim;
    UsdTransform local;
  };
  std::vector<Level> levels;
  std::optional<UsdTransform> above;  // the world transform of the topmost level's parent
  for (const usd::Prim* prim = *found;;) {
    auto local = local_transform_of(*prim);
    if (!local) return std::unexpected(local.error());
    auto resets = transform::AnyXformable(stage_, *prim).has_reset_xform_stack();
    if (!resets) return std::unexpected(resets.error());
    levels.push_back({prim, *local});
    const usd::Prim* parent = prim->parent;
    if (*resets || parent->parent == nullptr) break;
    if (auto cached = world_transforms_.find(parent); cached != world_transforms_.end()) {
      above = cached->second;
      break;
    }
    prim = parent;
  }
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    UsdTransform world = level->local;
    if (above) world.matrix = level->local.matrix * above->matrix;
    world_transforms_.emplace(level->prim, world);
    above = world;
  }
  return *above;
}

std::expected<std::optional<UsdAssetPath>, MessageError> UsdStage::asset_path_attribute(
    const UsdAttribute& attribute) const {
  std::optional<usd::Value> value = attribute.value();
  if (!value) return std::nullopt;
  const usd::AssetPath* asset = value->type == "asset" ? value->get<usd::AssetPath>() : nullptr;
  if (!asset)
    return std::unexpected(
        MessageError{fmt::format("expected asset attribute {}, got {}", attribute.path(), value->render())});
  UsdAssetPath out{asset->path, create_identifier(asset->path, path_), std::nullopt};
  std::error_code error;
  if (!out.identifier.empty() && fs::path(out.identifier).is_absolute() && fs::exists(out.identifier, error))
    out.resolved_path = out.identifier;
  return out;
}

std::vector<UsdDiagnostic> UsdStage::diagnostics() const {
  std::vector<UsdDiagnostic> out;
  for (const usd::CompositionError& error : stage_->errors()) out.push_back(UsdDiagnostic::from_composition_error(error));
  return out;
}

}  // namespace velkora_usd_scene
