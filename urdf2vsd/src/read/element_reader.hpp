#pragma once

// Attribute, text and child access over one element of the XML tree, with the
// reader's error texts: each names the element and its line.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <mjcf_parser/xml/dom.hpp>

namespace urdf2vsd::urdf::read {

template <class T>
using Read = std::expected<T, std::string>;

class ElementReader {
public:
  explicit ElementReader(const mjcf_parser::xml::Element& element) : element_(&element) {}

  const mjcf_parser::xml::Element& element() const { return *element_; }

  /// The unescaped value of attribute `name`, or none when it is absent.
  Read<std::optional<std::string>> attribute(std::string_view name) const;
  /// As `attribute`; absent is the error "missing attribute `{}` of <{}> at line: {}".
  Read<std::string> required(std::string_view name) const;
  /// As `attribute`; absent gives `fallback`.
  Read<std::string> attribute_or(std::string_view name, std::string fallback) const;

  /// One number, or `fallback` when the attribute is absent.
  Read<double> number_or(std::string_view name, double fallback) const;
  Read<double> required_number(std::string_view name) const;
  Read<std::optional<double>> optional_number(std::string_view name) const;
  /// N numbers separated by white space, or `fallback` when absent.
  template <int N>
  Read<Eigen::Matrix<double, N, 1>> vector_or(std::string_view name, const Eigen::Matrix<double, N, 1>& fallback) const;
  template <int N>
  Read<std::optional<Eigen::Matrix<double, N, 1>>> optional_vector(std::string_view name) const;

  /// Fails when a value read from attribute `name` is not finite once it is a 32-bit
  /// float, as the simulator keeps it: "non-finite value in attribute `{}`" for an
  /// infinity, "number `{}` does not fit a 32-bit float in attribute `{}`" for a finite
  /// double past the float range (each of <{}> at line: {}).
  Read<void> check_float(std::string_view name, std::span<const double> values) const;
  template <int N>
  Read<void> check_float(std::string_view name, const Eigen::Matrix<double, N, 1>& values) const {
    return check_float(name, std::span<const double>(values.data(), N));
  }

  /// The direct child elements named `name`, in document order.
  std::vector<ElementReader> children(std::string_view name) const;
  /// The first direct child element named `name`.
  std::optional<ElementReader> child(std::string_view name) const;

  /// The element's text content (text and character data, unescaped), trimmed of
  /// white space.
  Read<std::string> text() const;

  /// "{what} of <{element}> at line: {line}".
  std::string located(std::string_view what) const;

private:
  Read<std::vector<double>> numbers(std::string_view name, std::string_view raw) const;

  const mjcf_parser::xml::Element* element_;
};

/// A number written in decimal or exponent form, or inf/nan in any case; fails with
/// "invalid number `{}`", or "number `{}` does not fit a double" for a literal whose
/// magnitude is beyond the double range or below its smallest step.
Read<double> parse_number(std::string_view text);

}  // namespace urdf2vsd::urdf::read
