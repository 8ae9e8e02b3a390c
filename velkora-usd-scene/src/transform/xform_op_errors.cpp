#include "velkora_usd_scene/transform/xform_op_errors.hpp"

#include <fmt/format.h>

namespace velkora_usd_scene::transform {

MessageError invalid_xform_op_kind(std::string_view prim_path, std::string_view entry, std::string_view kind,
                                   const std::optional<std::string>& authored_type) {
  std::string got = authored_type ? fmt::format("unknown kind with authored type `{}`", *authored_type)
                                  : std::string("unknown kind with no authored type");
  return MessageError{fmt::format("invalid xformOp `{}` (kind `{}`) on `{}`: expected supported xform op kind, got {}",
                                  entry, kind, prim_path, got)};
}

MessageError invalid_xform_op_value(std::string_view prim_path, std::string_view entry, std::string_view kind,
                                    std::string_view expected, std::string_view authored_type) {
  return MessageError{fmt::format("invalid xformOp `{}` (kind `{}`) on `{}`: expected {}, got authored type `{}`",
                                  entry, kind, prim_path, expected, authored_type)};
}

MessageError time_sampled_xform_op(std::string_view prim_path, std::string_view attribute) {
  return MessageError{fmt::format(
      "time-sampled xformOp `{}` on `{}` has no default value; time-sampled transforms are unsupported", attribute,
      prim_path)};
}

MessageError singular_xform_op(std::string_view entry) {
  return MessageError{fmt::format("xformOp `{}` matrix is singular and cannot be inverted", entry)};
}

}  // namespace velkora_usd_scene::transform
