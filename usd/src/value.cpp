#include "usd/value.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "tarven_utils/text.hpp"
#include "usd/value_type.hpp"

namespace usd {
namespace {

namespace text = tarven_utils::text;

std::string number(double value, bool integral) {
  return integral ? fmt::format("{}", static_cast<std::int64_t>(value)) : text::debug(value);
}

template <class T, class Render>
std::string list(const std::vector<T>& items, Render render) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += render(items[i]);
  }
  return out + "]";
}

std::string asset(const AssetPath& value) { return "@" + value.path + "@"; }

/// Text of a token, string or path, by the type that holds it.
std::string text_of(const std::string& value, std::string_view type) {
  if (type.starts_with("SdfPath") || type == "path") return "<" + value + ">";
  if (type == "specifier" || type == "variability") return value;
  return text::debug(value);
}

/// "(1.0, 2.0)" for vectors and quaternions, "((1.0, 0.0), (0.0, 1.0))" for matrices.
std::string tuple(const double* components, const ValueType& type) {
  bool integral = type.element == ElementKind::Int;
  auto row = [&](const double* first, std::size_t count) {
    std::string out = "(";
    for (std::size_t i = 0; i < count; ++i) out += (i > 0 ? ", " : "") + number(first[i], integral);
    return out + ")";
  };
  if (type.rows == 0) return row(components, type.width);
  std::string out = "(";
  for (std::size_t r = 0; r < type.rows; ++r) out += (r > 0 ? ", " : "") + row(components + r * type.rows, type.rows);
  return out + ")";
}

std::string arc(const CompositionArc& value) {
  std::string out = value.asset_path.empty() ? std::string() : "@" + value.asset_path + "@";
  if (!value.prim_path.empty()) out += "<" + value.prim_path + ">";
  if (value.layer_offset != LayerOffset{}) {
    out += fmt::format(" (offset = {}; scale = {})", text::debug(value.layer_offset.offset),
                       text::debug(value.layer_offset.scale));
  }
  return out;
}

template <class T, class Render>
std::string list_op(const ListOp<T>& op, Render render) {
  if (op.is_explicit) return "explicit " + list(op.explicit_items, render);
  std::string out;
  auto part = [&](std::string_view name, const std::vector<T>& items) {
    if (items.empty()) return;
    out += (out.empty() ? "" : ", ") + std::string(name) + " " + list(items, render);
  };
  part("deleted", op.deleted_items);
  part("added", op.added_items);
  part("prepended", op.prepended_items);
  part("appended", op.appended_items);
  part("ordered", op.ordered_items);
  return out.empty() ? "[]" : out;
}

struct DataRenderer {
  const std::string& type;

  std::string element_type() const { return type.ends_with("[]") ? type.substr(0, type.size() - 2) : type; }

  std::string operator()(std::monostate) const { return "None"; }
  std::string operator()(bool value) const { return value ? "true" : "false"; }
  std::string operator()(std::int64_t value) const { return fmt::format("{}", value); }
  std::string operator()(std::uint64_t value) const { return fmt::format("{}", value); }
  std::string operator()(double value) const { return text::debug(value); }
  std::string operator()(const std::string& value) const { return text_of(value, type); }
  std::string operator()(const AssetPath& value) const { return asset(value); }
  std::string operator()(const Tuple& value) const {
    // Data that does not fit its type name (only values made by hand) renders as a flat tuple.
    auto known = find_value_type(type);
    bool fits = known && known->width == value.components.size();
    ValueType shape = fits ? *known : ValueType{ElementKind::Double, value.components.size()};
    return tuple(value.components.data(), shape);
  }
  std::string operator()(const BoolArray& value) const {
    std::vector<bool> items = value.items;
    return list(items, [](bool item) { return std::string(item ? "true" : "false"); });
  }
  std::string operator()(const std::vector<std::int64_t>& value) const {
    return list(value, [](std::int64_t item) { return fmt::format("{}", item); });
  }
  std::string operator()(const std::vector<std::uint64_t>& value) const {
    return list(value, [](std::uint64_t item) { return fmt::format("{}", item); });
  }
  std::string operator()(const std::vector<double>& value) const {
    return list(value, [](double item) { return text::debug(item); });
  }
  std::string operator()(const std::vector<std::string>& value) const {
    std::string element = element_type();
    return list(value, [&](const std::string& item) { return text_of(item, element); });
  }
  std::string operator()(const std::vector<AssetPath>& value) const { return list(value, asset); }
  std::string operator()(const TupleArray& value) const {
    auto known = find_value_type(element_type());
    ValueType shape = known && known->width == value.width ? *known : ValueType{ElementKind::Double, value.width};
    std::string out = "[";
    for (std::size_t i = 0; value.width > 0 && i < value.components.size() / value.width; ++i) {
      out += (i > 0 ? ", " : "") + tuple(value.components.data() + i * value.width, shape);
    }
    return out + "]";
  }
  std::string operator()(const Dictionary& value) const {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, entry] : value.entries) {
      out += (first ? "" : ", ") + text::debug(key) + ": " + entry.render();
      first = false;
    }
    return out + "}";
  }
  std::string operator()(const ListOp<std::string>& value) const {
    std::string element = type == "SdfPathListOp" ? "path" : "token";
    return list_op(value, [&](const std::string& item) { return text_of(item, element); });
  }
  std::string operator()(const ListOp<CompositionArc>& value) const { return list_op(value, arc); }
  std::string operator()(const TimeSamples& value) const { return fmt::format("{} samples", value.count); }
  std::string operator()(const Unknown& value) const { return value.text; }
};

}  // namespace

std::string Value::render_data() const { return std::visit(DataRenderer{type}, data); }

std::string Value::render() const { return type.empty() ? render_data() : type + " " + render_data(); }

}  // namespace usd
