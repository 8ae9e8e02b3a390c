#pragma once

// Renaming with an affix. Every named record of the scene descriptor offers
// `modify_name_with_kind(kind, affix, keep_asset_names)`, which puts the affix in front of
// (Prefix) or behind (Suffix) each name it holds and each name by which it refers to
// another part of the world, so that references follow their renamed targets. Absent
// optional names stay absent; the affix is used as given (a separator belongs to it).
// With `keep_asset_names` set, asset names and references to assets are left unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkora_scene_descriptor::tools::name {

enum class NameModifyKind : std::uint8_t { Prefix = 0, Suffix = 1 };

/// `affix + name` for Prefix, `name + affix` for Suffix.
void modify_name_with_kind(std::string& name, NameModifyKind kind, std::string_view affix);

/// Renames a present name; an absent one stays absent.
void modify_name_with_kind(std::optional<std::string>& name, NameModifyKind kind, std::string_view affix);

}  // namespace velkora_scene_descriptor::tools::name
