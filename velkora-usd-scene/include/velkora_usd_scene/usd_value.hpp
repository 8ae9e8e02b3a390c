#pragma once

// The importer's own attribute value, converted from the reader's values.
//
// Scalars and arrays keep their width class (Int / Uint, Float / Double); vectors of
// three and quaternions widen to doubles. Whatever the importer does not read becomes
// `Unsupported` with the reader's rendering of the value.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "usd/value.hpp"

namespace velkora_usd_scene {

namespace usd_value {

struct Bool {
  bool value;
  bool operator==(const Bool&) const = default;
};
struct Int {
  std::int64_t value;
  bool operator==(const Int&) const = default;
};
struct Uint {
  std::uint64_t value;
  bool operator==(const Uint&) const = default;
};
struct IntArray {
  std::vector<std::int64_t> values;
  bool operator==(const IntArray&) const = default;
};
struct UintArray {
  std::vector<std::uint64_t> values;
  bool operator==(const UintArray&) const = default;
};
/// A half or float, widened.
struct Float {
  double value;
  bool operator==(const Float&) const = default;
};
struct FloatArray {
  std::vector<float> values;
  bool operator==(const FloatArray&) const = default;
};
struct Double {
  double value;
  bool operator==(const Double&) const = default;
};
struct DoubleArray {
  std::vector<double> values;
  bool operator==(const DoubleArray&) const = default;
};
struct String {
  std::string value;
  bool operator==(const String&) const = default;
};
struct Token {
  std::string value;
  bool operator==(const Token&) const = default;
};
/// The authored path only.
struct AssetPath {
  std::string value;
  bool operator==(const AssetPath&) const = default;
};
struct StringArray {
  std::vector<std::string> values;
  bool operator==(const StringArray&) const = default;
};
struct TokenArray {
  std::vector<std::string> values;
  bool operator==(const TokenArray&) const = default;
};
struct PathArray {
  std::vector<std::string> values;
  bool operator==(const PathArray&) const = default;
};
/// Real part first: (w, x, y, z).
struct Quat {
  std::array<double, 4> wxyz;
  bool operator==(const Quat&) const = default;
};
struct Vec3 {
  std::array<double, 3> value;
  bool operator==(const Vec3&) const = default;
};
struct Vec2fArray {
  std::vector<std::array<float, 2>> values;
  bool operator==(const Vec2fArray&) const = default;
};
struct Vec3fArray {
  std::vector<std::array<float, 3>> values;
  bool operator==(const Vec3fArray&) const = default;
};
/// Any other value, as readable text.
struct Unsupported {
  std::string text;
  bool operator==(const Unsupported&) const = default;
};

}  // namespace usd_value

using UsdValue = std::variant<usd_value::Bool, usd_value::Int, usd_value::Uint, usd_value::IntArray,
                              usd_value::UintArray, usd_value::Float, usd_value::FloatArray, usd_value::Double,
                              usd_value::DoubleArray, usd_value::String, usd_value::Token, usd_value::AssetPath,
                              usd_value::StringArray, usd_value::TokenArray, usd_value::PathArray, usd_value::Quat,
                              usd_value::Vec3, usd_value::Vec2fArray, usd_value::Vec3fArray, usd_value::Unsupported>;

/// The importer's value of a reader value; never fails.
UsdValue to_usd_value(usd::Value value);

/// A readable form naming the kind and the contents: `Float(0.5)`, `Vec2fArray([[0.0, 1.0]])`,
/// `Token("x")`, `Unsupported("matrix4d ...")`.
std::string readable(const UsdValue& value);

}  // namespace velkora_usd_scene
