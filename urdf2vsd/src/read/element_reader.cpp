/*
 * Reads typed values from one XML element: attributes, child elements and text. Every attribute
 * read goes through a single lookup that also unescapes the value; the number and vector readers
 * split and convert its result, and the variants with a fallback or a requirement only decide what
 * absence means. A malformed value is therefore an error in all of them, and a fallback does not
 * hide it. Messages made by the reader name the element and its line.
 */
#include "read/element_reader.hpp"

#include <charconv>
#include <cmath>

#include <fmt/core.h>
#include <mjcf_parser/xml/escape.hpp>
#include <tarven_utils/text.hpp>

namespace urdf2vsd::urdf::read {

namespace {

using tarven_utils::text::quoted_excerpt;

// The four characters that XML counts as white space; form feed and vertical tab are not among
// them.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Runs of space give no empty items: "  1  2 " yields "1" and "2". The items are views into `s`,
// so its text must outlive them.
std::vector<std::string_view> split_space(std::string_view s) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_space(s[i])) ++i;
    if (i > start) items.push_back(s.substr(start, i - start));
  }
  return items;
}

}  // namespace

// `from_chars` takes no leading plus, so one is removed first: `+1.5` reads as 1.5 and `++1` is
// refused. It does accept `inf` and `nan`, which are left to `numbers` and `check_float` to
// handle.
Read<double> parse_number(std::string_view text) {
  const std::string_view written = text;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto invalid = [&] { return std::unexpected(fmt::format("invalid number {}", quoted_excerpt(written))); };
  if (text.empty() || text.front() == '+') return invalid();
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: `1.5m` stops at the `m` and is invalid. This comes before
  // the range test, so `1e309x` is reported as invalid and not as too large.
  if (end != text.data() + text.size()) return invalid();
  // A literal past the double range (either way) is left unchanged by the conversion:
  // taken as it stands, 1e309 would read as 0.
  if (ec == std::errc::result_out_of_range) {
    return std::unexpected(fmt::format("number {} does not fit a double", quoted_excerpt(written)));
  }
  if (ec != std::errc{}) return invalid();
  return value;
}

// Gives, for example, "missing attribute `xyz` of <origin> at line: 12".
std::string ElementReader::located(std::string_view what) const {
  return fmt::format("{} of <{}> at line: {}", what, element_->name, element_->line);
}

// Tells three cases apart: an absent attribute is an empty optional, one written as `""` is an
// optional holding an empty string, and a bad escape is an error. Other attributes are not
// unescaped, so their faults stay unnoticed until they are read.
Read<std::optional<std::string>> ElementReader::attribute(std::string_view name) const {
  for (const auto& attribute : element_->attributes) {
    if (attribute.name != name) continue;
    auto value = mjcf_parser::xml::unescape(attribute.raw_value);
    if (!value) return std::unexpected(located(fmt::format("{} in attribute `{}`", value.error(), name)));
    return std::optional<std::string>(std::move(*value));
  }
  return std::optional<std::string>();
}

// Asks only for presence; an empty value passes.
Read<std::string> ElementReader::required(std::string_view name) const {
  auto value = attribute(name);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(located(fmt::format("missing attribute `{}`", name)));
  return std::move(**value);
}

// The fallback stands in for an absent attribute, not for an empty one.
Read<std::string> ElementReader::attribute_or(std::string_view name, std::string fallback) const {
  auto value = attribute(name);
  if (!value) return std::unexpected(value.error());
  return value->value_or(std::move(fallback));
}

// A blank value gives an empty list and no error; the callers compare the count with what they
// expect.
Read<std::vector<double>> ElementReader::numbers(std::string_view name, std::string_view raw) const {
  std::vector<double> values;
  for (const std::string_view item : split_space(raw)) {
    const Read<double> value = parse_number(item);
    if (!value) return std::unexpected(located(fmt::format("{} in attribute `{}`", value.error(), name)));
    // NaN orders nothing and makes every pose, limit and mass it touches meaningless.
    if (std::isnan(*value)) {
      return std::unexpected(located(fmt::format("invalid number {} in attribute `{}`", quoted_excerpt(item), name)));
    }
    values.push_back(*value);
  }
  return values;
}

Read<std::optional<double>> ElementReader::optional_number(std::string_view name) const {
  auto value = attribute(name);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<double>();
  auto values = numbers(name, **value);
  if (!values) return std::unexpected(values.error());
  // Refuses `""` (no number) as well as `1 2` (two), so an attribute that is present yields
  // exactly one.
  if (values->size() != 1) {
    return std::unexpected(
        located(fmt::format("expected one number in attribute `{}`, got {}", name, quoted_excerpt(**value))));
  }
  return std::optional<double>(values->front());
}

Read<double> ElementReader::number_or(std::string_view name, double fallback) const {
  auto value = optional_number(name);
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

Read<double> ElementReader::required_number(std::string_view name) const {
  auto value = optional_number(name);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(located(fmt::format("missing attribute `{}`", name)));
  return **value;
}

template <int N>
Read<std::optional<Eigen::Matrix<double, N, 1>>> ElementReader::optional_vector(std::string_view name) const {
  using Vector = Eigen::Matrix<double, N, 1>;
  auto value = attribute(name);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<Vector>();
  auto values = numbers(name, **value);
  if (!values) return std::unexpected(values.error());
  // The count must match exactly, which also lets the loop below fill every entry of `v`; Eigen
  // leaves it uninitialized.
  if (values->size() != N) {
    return std::unexpected(
        located(fmt::format("expected {} numbers in attribute `{}`, got {}", N, name, quoted_excerpt(**value))));
  }
  Vector v;
  for (int i = 0; i < N; ++i) v[i] = (*values)[static_cast<std::size_t>(i)];
  return std::optional<Vector>(v);
}

template <int N>
Read<Eigen::Matrix<double, N, 1>> ElementReader::vector_or(std::string_view name,
                                                           const Eigen::Matrix<double, N, 1>& fallback) const {
  auto value = optional_vector<N>(name);
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

// The template bodies live in this source file, so other files can link only to the sizes
// instantiated here. A new size needs its own line.
template Read<std::optional<Eigen::Vector3d>> ElementReader::optional_vector<3>(std::string_view) const;
template Read<std::optional<Eigen::Vector4d>> ElementReader::optional_vector<4>(std::string_view) const;
template Read<Eigen::Vector3d> ElementReader::vector_or<3>(std::string_view, const Eigen::Vector3d&) const;

// Meant for values that will be stored as floats. 1e39 is finite as a double but becomes infinite
// as a float, so it is refused; 1e-50 rounds to 0 and passes.
Read<void> ElementReader::check_float(std::string_view name, std::span<const double> values) const {
  for (const double value : values) {
    if (std::isfinite(static_cast<float>(value))) continue;
    // Separates a value that was infinite as written from one that only the narrowing made so.
    if (!std::isfinite(value)) return std::unexpected(located(fmt::format("non-finite value in attribute `{}`", name)));
    return std::unexpected(
        located(fmt::format("number `{}` does not fit a 32-bit float in attribute `{}`", value, name)));
  }
  return {};
}

// Looks at direct children only, in document order; no match gives an empty list.
std::vector<ElementReader> ElementReader::children(std::string_view name) const {
  std::vector<ElementReader> found;
  for (const auto& node : element_->children) {
    if (const auto* child = node.element(); child && child->name == name) found.emplace_back(*child);
  }
  return found;
}

// Takes the first match and ignores later ones of the same name.
std::optional<ElementReader> ElementReader::child(std::string_view name) const {
  for (const auto& node : element_->children) {
    if (const auto* child = node.element(); child && child->name == name) return ElementReader(*child);
  }
  return std::nullopt;
}

// Joins all the direct text and CDATA pieces, so a comment in between does not cut the value
// short: `a<!-- x -->b` reads as `ab`. Text inside child elements is left out.
Read<std::string> ElementReader::text() const {
  std::string text;
  for (const auto& node : element_->children) {
    const auto* markup = node.markup();
    if (!markup) continue;
    if (markup->kind == mjcf_parser::xml::Markup::Kind::cdata) {
      text += markup->raw;
    } else if (markup->kind == mjcf_parser::xml::Markup::Kind::text) {
      auto value = mjcf_parser::xml::unescape(markup->raw);
      if (!value) return std::unexpected(located(value.error()));
      text += *value;
    }
  }
  // Trimmed only after joining, so spaces between the pieces survive. The copy is needed because
  // the trimmed view points into the local string.
  return std::string(trim(text));
}

}  // namespace urdf2vsd::urdf::read
