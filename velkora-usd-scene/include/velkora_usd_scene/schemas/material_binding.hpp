#pragma once

// The materials bound to a prim for all purposes and for the purpose "physics", resolved
// from the prim's own and its ancestors' "material:binding…" relationships.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usd/collection.hpp"
#include "usd/stage.hpp"
#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

/// Membership of each collection path met during one resolution; none when the path
/// names no collection. Computed once per collection and shared by both purposes.
using CollectionMembershipCache = std::map<std::string, std::optional<usd::Collection>, std::less<>>;

struct UsdMaterialBinding {
  /// Bound for all purposes.
  std::optional<std::string> material_path{};
  /// Bound for the purpose "physics", or else the all-purpose material.
  std::optional<std::string> physics_material_path{};

  bool operator==(const UsdMaterialBinding&) const = default;

  /// The binding of a prim; none when no material is bound for either purpose (or the
  /// stage has no such prim). The local resolution is also this reader's own binding
  /// computation, so whether MaterialBindingAPI is applied makes no difference.
  static SchemaRead<UsdMaterialBinding> read_api_schema(const UsdStage& stage, std::string_view prim_path);
  /// Both purposes resolved over the prim's ancestor chain.
  static std::expected<UsdMaterialBinding, MessageError> read_local(const UsdStage& stage, std::string_view prim_path);
};

/// The material bound to `prim_path` for `purpose` (empty: all purposes). `chain` is the
/// prim and its ancestors, nearest first, without the pseudo-root. The nearest binding wins unless a
/// binding further up is stronger than descendants; among those the outermost wins. On
/// each prim a collection binding that includes the prim comes before the direct one.
std::expected<std::optional<std::string>, MessageError> bound_material_for_purpose(
    const UsdStage& stage, std::string_view prim_path, const std::vector<const usd::Prim*>& chain,
    std::string_view purpose, CollectionMembershipCache& membership);

/// Whether the relationship's "bindMaterialAs" (token or string) is
/// "strongerThanDescendants"; anything else, or nothing, is weaker.
std::expected<bool, MessageError> composed_binding_strength(const UsdStage& stage, std::string_view relationship_path);

}  // namespace velkora_usd_scene
