#pragma once

// Text forms of USD scene paths.

#include <optional>
#include <string>
#include <string_view>

namespace usd {

/// A prim or property name (UTF-8): a letter or '_' then letters, digits and '_', letters and
/// digits as Unicode's identifier properties (XID_Start, XID_Continue) have them; property
/// names may have namespaces joined by ':'.
bool is_identifier(std::string_view name);
bool is_namespaced_identifier(std::string_view name);

std::string child_path(std::string_view parent, std::string_view name);
std::string property_path(std::string_view prim, std::string_view name);
std::string variant_path(std::string_view prim, std::string_view set, std::string_view variant);

/// Whether `text` is an absolute prim or property path: "/", or "/" then names joined by
/// '/', optionally followed by ".<namespaced name>".
bool is_absolute_scene_path(std::string_view text);

/// The prim part of a path: /World/Body.physics:mass gives /World/Body.
std::string prim_path_of(std::string_view path);

/// The parent prim of a prim path ("/" for root prims and "/"), or the owning prim of a
/// property path.
std::string parent_path(std::string_view path);

/// The path without its variant selections: /A{v=x}B becomes /A/B.
std::string strip_variant_selections(std::string_view path);

/// `path` made absolute against the prim `anchor` ("..", "." and relative names resolved);
/// none when it climbs above the root or has an empty element.
std::optional<std::string> make_absolute(std::string_view path, std::string_view anchor);

}  // namespace usd
