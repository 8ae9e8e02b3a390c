#include <fmt/format.h>

#include <limits>

#include "usd/path.hpp"
#include "velkora_usd_scene/primvar.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {
namespace {

/// int[] and int64[] indices, each within the signed 32-bit range.
std::expected<std::vector<std::int32_t>, MessageError> indices_of(const usd::Value& value,
                                                                  const std::string& attribute_name) {
  const auto* values = value.get<std::vector<std::int64_t>>();
  if (!values || (value.type != "int[]" && value.type != "int64[]"))
    return std::unexpected(
        MessageError{fmt::format("expected int[] indices for {}, got {}", attribute_name, value.render())});
  std::vector<std::int32_t> out;
  out.reserve(values->size());
  for (std::int64_t index : *values) {
    if (index < std::numeric_limits<std::int32_t>::min() || index > std::numeric_limits<std::int32_t>::max())
      return std::unexpected(
          MessageError{fmt::format("primvar index {} for {} is out of i32 range", index, attribute_name)});
    out.push_back(static_cast<std::int32_t>(index));
  }
  return out;
}

}  // namespace

std::expected<std::optional<UsdPrimvar>, MessageError> UsdStage::primvar(std::string_view prim_path,
                                                                        std::string_view name) const {
  std::string attribute_name = name.starts_with("primvars:") ? std::string(name) : "primvars:" + std::string(name);
  if (!usd::is_namespaced_identifier(attribute_name))
    return std::unexpected(MessageError{fmt::format("invalid USD property name: {}", attribute_name)});
  auto attribute = this->attribute(prim_path, attribute_name);
  if (!attribute) return std::unexpected(attribute.error());
  std::optional<usd::Value> value = attribute->value();
  if (!value) return std::nullopt;

  UsdPrimvar out;
  out.name = std::string(primvar::primvar_display_name(name));
  out.value = to_usd_value(std::move(*value));
  std::optional<std::string> interpolation;
  if (auto field = attribute->metadata("interpolation")) interpolation = primvar::token_or_string(to_usd_value(*field));
  out.interpolation = interpolation.value_or("constant");
  if (auto field = attribute->metadata("elementSize")) {
    auto size = primvar::element_size_from_value(to_usd_value(*field));
    if (!size) return std::unexpected(size.error());
    out.element_size = *size;
  }

  std::string indices_name = fmt::format("{}:indices", attribute_name);
  auto indices_attribute = this->attribute(prim_path, indices_name);
  if (!indices_attribute) return std::unexpected(indices_attribute.error());
  if (std::optional<usd::Value> indices_value = indices_attribute->value()) {
    auto indices = indices_of(*indices_value, indices_name);
    if (!indices) return std::unexpected(indices.error());
    out.indices = std::move(*indices);
  }
  if (out.indices) {
    auto flattened = primvar::flatten_primvar_value(out.value, *out.indices, attribute_name);
    if (!flattened) return std::unexpected(flattened.error());
    out.flattened_value = std::move(*flattened);
  } else {
    out.flattened_value = out.value;
  }
  return out;
}

}  // namespace velkora_usd_scene
