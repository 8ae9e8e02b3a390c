#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velkora_usd_scene/message_error.hpp"

namespace velkora_usd_scene::transform {

/// An entry whose kind is not a transform operation; `authored_type` is none when the
/// attribute has no authored type.
MessageError invalid_xform_op_kind(std::string_view prim_path, std::string_view entry, std::string_view kind,
                                   const std::optional<std::string>& authored_type);

/// A value of a type the operation does not take; `expected` names the shape it takes.
MessageError invalid_xform_op_value(std::string_view prim_path, std::string_view entry, std::string_view kind,
                                    std::string_view expected, std::string_view authored_type);

MessageError time_sampled_xform_op(std::string_view prim_path, std::string_view attribute);

MessageError singular_xform_op(std::string_view entry);

}  // namespace velkora_usd_scene::transform
