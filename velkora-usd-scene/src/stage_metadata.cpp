#include "velkora_usd_scene/stage_metadata.hpp"

#include <fmt/format.h>

namespace velkora_usd_scene {
namespace {

const std::string* text_of(const usd::Value* value) {
  bool is_text = value && (value->type == "token" || value->type == "string");
  return is_text ? value->get<std::string>() : nullptr;
}

}  // namespace

std::optional<std::string> default_prim_path_from(const usd::Value* value) {
  const std::string* name = text_of(value);
  if (!name || name->empty()) return std::nullopt;
  return name->starts_with('/') ? *name : "/" + *name;
}

std::string up_axis_from(const usd::Value* value) {
  const std::string* axis = text_of(value);
  return axis ? *axis : std::string("Y");
}

std::expected<std::optional<double>, MessageError> meters_per_unit_from(const usd::Value* value) {
  if (!value) return std::nullopt;
  bool is_real = value->type == "half" || value->type == "float" || value->type == "double";
  const double* number = value->get<double>();
  if (!is_real || !number)
    return std::unexpected(
        MessageError{fmt::format("expected numeric metersPerUnit stage metadata, got {}", value->render())});
  return *number;
}

}  // namespace velkora_usd_scene
