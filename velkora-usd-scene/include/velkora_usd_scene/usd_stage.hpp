#pragma once

// The importer's handle on one opened, composed stage: its file, the prims to convert in
// traversal order, stage metadata, and prim transforms cached per path.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "usd/stage.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/own_path_index.hpp"
#include "velkora_usd_scene/prim_ref.hpp"
#include "velkora_usd_scene/primvar.hpp"
#include "velkora_usd_scene/transform/any_xformable.hpp"
#include "velkora_usd_scene/transform/usd_transform.hpp"
#include "velkora_usd_scene/usd_asset_path.hpp"
#include "velkora_usd_scene/usd_attribute.hpp"
#include "velkora_usd_scene/usd_diagnostic.hpp"

namespace velkora_usd_scene {

class UsdStage {
 public:
  /// Opens the stage of a file, keeping its canonical path, and records every active,
  /// loaded, defined, non-abstract prim depth first (a prim failing that is skipped with
  /// its subtree; instances are entered).
  static std::expected<UsdStage, MessageError> open(const std::filesystem::path& file);

  /// The canonical absolute path of the opened file.
  const std::string& path() const { return path_; }
  const std::vector<const usd::Prim*>& prims() const { return prims_; }
  const std::shared_ptr<const usd::Stage>& stage() const { return stage_; }

  /// The prim of a path text; an error when the text is not an absolute path.
  std::expected<PrimRef, MessageError> prim_at(std::string_view path) const;
  /// The composed prim (or the pseudo-root) that a path text names, a property path naming
  /// its prim; null when the stage has none; "invalid USD path: {path}" when the text is
  /// not an absolute path. A prim named by its own `path` string (as `prims()` gives it) is
  /// found without reading the text.
  std::expected<const usd::Prim*, MessageError> prim_named(std::string_view path) const;
  /// The composed prim at a path: "invalid USD path: {path}", or "no prim at {path}" for a
  /// path without a prim and for the pseudo-root.
  std::expected<const usd::Prim*, MessageError> find_prim(std::string_view path) const;
  /// None when the prim has no type name.
  std::expected<std::optional<std::string>, MessageError> type_name(std::string_view prim_path) const;
  /// An attribute of a prim by name.
  std::expected<UsdAttribute, MessageError> attribute(std::string_view prim_path, std::string name) const;
  /// The prim as a transformable.
  std::expected<transform::AnyXformable, MessageError> xformable(std::string_view prim_path) const;

  /// The paths of the root prims that the traversal records, in composed order.
  std::vector<std::string> root_prim_paths() const;
  std::optional<std::string> default_prim_path() const;
  std::string up_axis() const;
  std::expected<std::optional<double>, MessageError> meters_per_unit() const;

  /// The prim's local-to-parent matrix; "/" is the identity.
  std::expected<transform::UsdTransform, MessageError> local_transform(std::string_view prim_path) const;
  /// local · world(parent), or the local matrix alone for a root prim and a prim that
  /// resets the transform stack. Ancestors are cached on the way.
  std::expected<transform::UsdTransform, MessageError> world_transform(std::string_view prim_path) const;

  /// An asset attribute's value anchored at the stage's file; none when it has no value.
  std::expected<std::optional<UsdAssetPath>, MessageError> asset_path_attribute(const UsdAttribute& attribute) const;

  /// The primvar `name` ("st" or "primvars:st") of a prim; none when it has no value at
  /// the default time.
  std::expected<std::optional<UsdPrimvar>, MessageError> primvar(std::string_view prim_path,
                                                                std::string_view name) const;

  /// The composition errors of the stage, in the order they were met.
  std::vector<UsdDiagnostic> diagnostics() const;

 private:
  UsdStage(std::string path, std::shared_ptr<const usd::Stage> stage, std::vector<const usd::Prim*> prims,
           OwnPathIndex own_paths);

  std::string path_;
  std::shared_ptr<const usd::Stage> stage_;
  std::vector<const usd::Prim*> prims_;
  /// The composed prims whose path is an absolute path text (the text reader checks each
  /// name; a crate's names are not checked), by where their path's text lies and its
  /// length: the schema readers name a prim by the path of `prims()`, and finding it so is
  /// neither a copy nor a hash of a text whose length grows with the prim's depth.
  OwnPathIndex own_paths_;
  // Filled lazily by the const queries; a stage is never edited after opening, so an entry
  // stays valid for the stage's life.
  // Keyed by prim, not by path text, whose length grows with the prim's depth.
  mutable std::unordered_map<const usd::Prim*, transform::UsdTransform> local_transforms_;
  mutable std::unordered_map<const usd::Prim*, transform::UsdTransform> world_transforms_;

  std::expected<transform::UsdTransform, MessageError> local_transform_of(const usd::Prim& prim) const;
};

}  // namespace velkora_usd_scene
