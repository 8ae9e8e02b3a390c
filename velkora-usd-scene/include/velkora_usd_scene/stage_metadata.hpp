#pragma once

// The answers to a stage's metadata, from the root layer's value of a key (null when the
// key is not authored).

#include <expected>
#include <optional>
#include <string>

#include "usd/value.hpp"
#include "velkora_usd_scene/message_error.hpp"

namespace velkora_usd_scene {

/// "defaultPrim" as an absolute path: World gives /World, /World stays; absent or empty
/// gives none.
std::optional<std::string> default_prim_path_from(const usd::Value* value);

/// "upAxis" as authored when it is a string or token, whatever its text; "Y" otherwise.
std::string up_axis_from(const usd::Value* value);

/// "metersPerUnit" when it is a half, float or double; none when absent; any other kind
/// is an error.
std::expected<std::optional<double>, MessageError> meters_per_unit_from(const usd::Value* value);

}  // namespace velkora_usd_scene
