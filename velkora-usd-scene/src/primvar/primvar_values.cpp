#include <fmt/format.h>

#include <limits>
#include <type_traits>

#include "velkora_usd_scene/primvar.hpp"

namespace velkora_usd_scene::primvar {

using namespace usd_value;

std::optional<std::string> token_or_string(const UsdValue& value) {
  if (const auto* text = std::get_if<String>(&value)) return text->value;
  if (const auto* text = std::get_if<Token>(&value)) return text->value;
  return std::nullopt;
}

std::string_view primvar_display_name(std::string_view name) {
  constexpr std::string_view prefix = "primvars:";
  if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
  return name;
}

namespace {

template <class A>
constexpr bool kFlattens = std::is_same_v<A, IntArray> || std::is_same_v<A, UintArray> ||
                           std::is_same_v<A, FloatArray> || std::is_same_v<A, DoubleArray> ||
                           std::is_same_v<A, StringArray> || std::is_same_v<A, TokenArray> ||
                           std::is_same_v<A, Vec2fArray> || std::is_same_v<A, Vec3fArray>;

}  // namespace

std::expected<UsdValue, MessageError> flatten_primvar_value(const UsdValue& value, const std::vector<std::int32_t>& indices,
                                                            std::string_view attribute_name) {
  return std::visit(
      [&](const auto& array) -> std::expected<UsdValue, MessageError> {
        using A = std::decay_t<decltype(array)>;
        if constexpr (!kFlattens<A>) {
          return std::unexpected(MessageError{
              fmt::format("cannot flatten indexed primvar {} value {}", attribute_name, readable(value))});
        } else {
          A out;
          out.values.reserve(indices.size());
          for (std::int32_t index : indices) {
            if (index < 0)
              return std::unexpected(
                  MessageError{fmt::format("primvar index {} for {} is negative", index, attribute_name)});
            if (static_cast<std::size_t>(index) >= array.values.size())
              return std::unexpected(MessageError{fmt::format("primvar index {} for {} is out of bounds for {} values",
                                                              index, attribute_name, array.values.size())});
            out.values.push_back(array.values[static_cast<std::size_t>(index)]);
          }
          return out;
        }
      },
      value);
}

std::expected<std::uint64_t, MessageError> element_size_from_value(const UsdValue& value) {
  auto not_positive = [](auto size) {
    return std::unexpected(MessageError{fmt::format("primvar elementSize must be positive, got {}", size)});
  };
  if (const auto* size = std::get_if<Int>(&value)) {
    if (size->value <= 0) return not_positive(size->value);
    return static_cast<std::uint64_t>(size->value);
  }
  if (const auto* size = std::get_if<Uint>(&value)) {
    if (size->value == 0) return not_positive(0);
    if (size->value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(MessageError{fmt::format("primvar elementSize {} is out of range", size->value)});
    return size->value;
  }
  return std::unexpected(
      MessageError{fmt::format("expected integer primvar elementSize, got {}", readable(value))});
}

}  // namespace velkora_usd_scene::primvar
