/*
 * Converts a parsed syntax node into a Value according to a type name, or by the node's own form
 * when no type is declared. The typed path settles blocked values, dictionaries and unknown types
 * first, then reads an array, a tuple or a scalar, with the scalar readers at the bottom of all
 * three. The first item that does not fit ends the conversion, and its mismatch travels up
 * unchanged with the position of that item. The untyped path does not fail: what it cannot
 * interpret is kept as written text.
 */
#include "typed_value.hpp"

#include <fmt/format.h>

#include <Eigen/Core>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <limits>

#include "tarven_utils/text.hpp"
#include "usd/value_type.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;

namespace {

using Kind = SyntaxNode::Kind;

// The position comes from the node passed in, so callers hand over the innermost offending node
// rather than its container.
std::unexpected<ValueMismatch> mismatch(const SyntaxNode& node, std::string what) {
  return std::unexpected(ValueMismatch{node.line, node.column, std::move(what)});
}

// Besides a point or exponent, the letters 'i' and 'n' rule out "-inf", which the lexer delivers
// as a number. "12" passes; "1e3" and "3.0" do not, though their values are whole.
bool is_integral_text(std::string_view text) { return text.find_first_of(".eEin") == std::string_view::npos; }

std::expected<double, ValueMismatch> real(const SyntaxNode& node, ElementKind element) {
  // Unsigned inf and nan start with a letter and so arrive as identifiers.
  bool named = node.kind == Kind::Identifier && (node.text == "inf" || node.text == "nan");
  if (node.kind != Kind::Number && !named) return mismatch(node, "expected a number");
  std::string_view text = node.text;
  // from_chars accepts a leading '-' but not a '+'.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() && error != std::errc::result_out_of_range) return mismatch(node, "bad number");
  // Parsing stops at the first character that does not fit, so leftover text means the whole was
  // not a number.
  if (end != text.data() + text.size()) return mismatch(node, "bad number");
  // from_chars leaves the value unset past the double's range either way; strtod gives
  // HUGE_VAL on overflow and the nearest value, zero or a subnormal, on underflow.
  if (error == std::errc::result_out_of_range) value = std::strtod(std::string(text).c_str(), nullptr);
  // Half and float values keep only their own precision, as the type stores them.
  double stored = value;
  if (element == ElementKind::Half) stored = static_cast<double>(static_cast<float>(Eigen::half(static_cast<float>(value))));
  // A float written as 0.1 is returned as about 0.100000001490116, the nearest float widened back
  // to double.
  if (element == ElementKind::Float) stored = static_cast<double>(static_cast<float>(value));
  // A written number past the type's range would silently become an infinity.
  bool written_infinite = error == std::errc() && std::isinf(value);
  // A written inf parses without error and is allowed. 1e400 for a double reports a range error
  // and becomes infinite through strtod, and 70000 for a half exceeds its largest finite value,
  // 65504; both are refused. Underflow to zero passes.
  if (std::isinf(stored) && !written_infinite) {
    std::string_view type = element == ElementKind::Half ? "half" : element == ElementKind::Float ? "float" : "double";
    auto refused = mismatch(node, fmt::format("{} is out of range for {}", debug_excerpt(node.text, ""), type));
    refused.error().out_of_range = true;
    return refused;
  }
  return stored;
}

template <class I>
std::expected<I, ValueMismatch> integer(const SyntaxNode& node, I min, I max, std::string_view type) {
  if (node.kind != Kind::Number || !is_integral_text(node.text)) return mismatch(node, "expected an integer");
  std::string_view text = node.text;
  if (text.starts_with('+')) text.remove_prefix(1);
  I value{};
  // For an unsigned `I` a minus sign is not part of the pattern, so "-1" fails here and is
  // reported as out of range.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The bounds matter where the type is narrower than `I`: 300 parses well as a 64-bit number but
  // exceeds the 255 of uchar.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return mismatch(node, fmt::format("integer {} out of range for {}", debug_excerpt(node.text, ""), type));
  }
  return value;
}

std::expected<bool, ValueMismatch> boolean(const SyntaxNode& node) {
  if (node.kind == Kind::Identifier && (node.text == "true" || node.text == "false")) return node.text == "true";
  // The text is compared, not the value, so "2", "01" and "1.0" are all refused.
  if (node.kind == Kind::Number && (node.text == "0" || node.text == "1")) return node.text == "1";
  return mismatch(node, "expected a bool");
}

/// One scalar of the element kind, as the data of a scalar value.
std::expected<ValueData, ValueMismatch> scalar(const SyntaxNode& node, ElementKind element) {
  using I = std::int64_t;
  using U = std::uint64_t;
  // Signed kinds yield int64_t, unsigned ones uint64_t, real ones double, and strings and tokens
  // std::string. The array code picks its item type by the same pairing, so the two must change
  // together.
  switch (element) {
    case ElementKind::Bool: return boolean(node);
    case ElementKind::Int:
      return integer<I>(node, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                        "int");
    case ElementKind::Int64:
      return integer<I>(node, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), "int64");
    case ElementKind::Uchar: return integer<U>(node, 0, 255, "uchar");
    case ElementKind::Uint: return integer<U>(node, 0, std::numeric_limits<std::uint32_t>::max(), "uint");
    case ElementKind::Uint64: return integer<U>(node, 0, std::numeric_limits<U>::max(), "uint64");
    case ElementKind::Half:
    case ElementKind::Float:
    case ElementKind::Double: return real(node, element);
    case ElementKind::String:
    case ElementKind::Token:
      if (node.kind != Kind::String) return mismatch(node, "expected a quoted string");
      return node.text;
    case ElementKind::Asset:
      if (node.kind != Kind::Asset) return mismatch(node, "expected an asset path");
      return AssetPath{node.text};
  }
  // Reached just for an element value that has no case above.
  return mismatch(node, "unknown element");
}

/// Components of one vector, quaternion or matrix, appended to `out`.
std::expected<void, ValueMismatch> components(const SyntaxNode& node, const ValueType& type, std::vector<double>& out) {
  if (node.kind != Kind::Tuple) return mismatch(node, "expected a tuple");
  // A matrix is written as a tuple of rows, so its outer count is the number of rows; a vector or
  // quaternion counts its components directly.
  std::size_t count = type.rows > 0 ? type.rows : type.width;
  if (node.items.size() != count) return mismatch(node, fmt::format("expected {} components", count));
  for (const SyntaxNode& item : node.items) {
    if (type.rows > 0) {
      // A row is described as a plain vector as wide as the matrix has rows. Its own row count of
      // 0 stops the recursion after one level, and a 3 by 3 matrix appends nine numbers, row by
      // row.
      auto row = components(item, ValueType{type.element, type.rows, 0, false}, out);
      if (!row) return row;
      continue;
    }
    auto data = scalar(item, type.element);
    if (!data) return std::unexpected(data.error());
    // Components are stored as doubles whatever the element, so signed integers are widened here.
    if (const double* d = std::get_if<double>(&*data))
      out.push_back(*d);
    else if (const std::int64_t* i = std::get_if<std::int64_t>(&*data))
      out.push_back(static_cast<double>(*i));
    else
      return mismatch(item, "expected a number");
  }
  return {};
}

template <class T>
std::expected<ValueData, ValueMismatch> scalar_array(const SyntaxNode& node, ElementKind element) {
  std::vector<T> items;
  items.reserve(node.items.size());
  for (const SyntaxNode& item : node.items) {
    auto data = scalar(item, element);
    if (!data) return std::unexpected(data.error());
    // std::get throws if `T` is not the alternative that scalar() returns for this element.
    items.push_back(std::get<T>(*data));
  }
  return items;
}

std::expected<ValueData, ValueMismatch> array(const SyntaxNode& node, const ValueType& type) {
  if (node.kind != Kind::List) return mismatch(node, "expected an array");
  if (type.width > 1) {
    // Items are laid end to end without separators: [(1, 2, 3), (4, 5, 6)] of width 3 becomes six
    // numbers, and the stored width is what tells the items apart.
    TupleArray out{type.width, {}};
    out.components.reserve(node.items.size() * type.width);
    for (const SyntaxNode& item : node.items) {
      if (auto read = components(item, type, out.components); !read) return std::unexpected(read.error());
    }
    return out;
  }
  switch (type.element) {
    // Bools have an array type of their own, so they call boolean() directly instead of going
    // through scalar_array.
    case ElementKind::Bool: {
      BoolArray out;
      for (const SyntaxNode& item : node.items) {
        auto value = boolean(item);
        if (!value) return std::unexpected(value.error());
        out.items.push_back(*value);
      }
      return out;
    }
    case ElementKind::Int:
    case ElementKind::Int64: return scalar_array<std::int64_t>(node, type.element);
    case ElementKind::Uchar:
    case ElementKind::Uint:
    case ElementKind::Uint64: return scalar_array<std::uint64_t>(node, type.element);
    case ElementKind::Half:
    case ElementKind::Float:
    case ElementKind::Double: return scalar_array<double>(node, type.element);
    case ElementKind::String:
    case ElementKind::Token: return scalar_array<std::string>(node, type.element);
    case ElementKind::Asset: return scalar_array<AssetPath>(node, type.element);
  }
  return mismatch(node, "unknown element");
}

std::expected<Value, ValueMismatch> dictionary(const SyntaxNode& node) {
  if (node.kind != Kind::Dictionary) return mismatch(node, "expected a dictionary");
  Dictionary out;
  for (const SyntaxNode& entry : node.items) {
    // The entry node is itself the value and also carries its key and declared type. Nested
    // dictionaries recurse through here.
    auto value = typed_value(entry, entry.entry_type);
    if (!value) return value;
    // When a key is written twice, the later value replaces the earlier one.
    out.entries.insert_or_assign(entry.entry_key, std::move(*value));
  }
  return Value{"dictionary", std::move(out)};
}

}  // namespace

std::expected<Value, ValueMismatch> typed_value(const SyntaxNode& node, std::string_view type_name) {
  Value value{std::string(type_name), std::monostate{}};
  // Tested before the type is looked at, so None fits any type name, and the result still carries
  // that name.
  if (node.kind == Kind::None) return value;
  if (type_name == "dictionary") return dictionary(node);
  auto type = find_value_type(type_name);
  if (!type) {
    // An unknown type is no error: the value keeps its type name and its rendered text.
    value.data = Unknown{node.render()};
    return value;
  }
  std::expected<ValueData, ValueMismatch> data;
  if (type->is_array) {
    // An array of tuples also has a width above 1, so the array test has to come first.
    data = array(node, *type);
  } else if (type->width > 1) {
    Tuple tuple;
    auto read = components(node, *type, tuple.components);
    if (!read) return std::unexpected(read.error());
    data = std::move(tuple);
  } else {
    data = scalar(node, type->element);
  }
  if (!data) return std::unexpected(data.error());
  value.data = std::move(*data);
  return value;
}

Value untyped_value(const SyntaxNode& node) {
  switch (node.kind) {
    case Kind::Number:
      if (is_integral_text(node.text)) {
        // The type is named "int" although the range is that of int64. A whole number beyond it,
        // such as 9223372036854775808, falls through and becomes a double.
        if (auto i = typed_value(node, "int64")) return Value{"int", i->data};
      }
      if (auto d = typed_value(node, "double")) return *d;
      // A number that does not fit a double either, such as 1e400, ends up as written text below.
      break;
    case Kind::Identifier:
      if (node.text == "true" || node.text == "false") return Value{"bool", node.text == "true"};
      return Value{"token", node.text};
    case Kind::String: return Value{"string", node.text};
    case Kind::Asset: return Value{"asset", AssetPath{node.text}};
    case Kind::Path: return Value{"path", node.text};
    case Kind::Dictionary:
      // One entry that does not fit its type turns the whole dictionary into written text.
      if (auto d = typed_value(node, "dictionary")) return *d;
      break;
    case Kind::None: return Value{"", std::monostate{}};
    case Kind::Tuple:
    // Without a declared type there is no element kind or width to read these by, so their text is
    // kept.
    case Kind::List: break;
  }
  return Value{"", Unknown{node.render()}};
}

}  // namespace usd
