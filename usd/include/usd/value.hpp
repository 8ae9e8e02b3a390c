#pragma once

// One value of a USD layer: the USD type name it was authored with and its data.
//
// The type name decides how the data reads: "token", "string" and "specifier" all hold
// text; "float3", "quatd" and "matrix4d" hold their components (quaternions real part
// first, (w, x, y, z); matrices row by row); "half" and "float" hold the double of the
// rounded value. A value of a type this reader does not know keeps a readable rendering.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "usd/list_op.hpp"

namespace usd {

struct AssetPath {
  std::string path;
  bool operator==(const AssetPath&) const = default;
};

/// Components of one vector, quaternion or matrix.
struct Tuple {
  std::vector<double> components;
  bool operator==(const Tuple&) const = default;
};

/// An array of tuples of `width` components each, stored flat.
struct TupleArray {
  std::size_t width = 0;
  std::vector<double> components;
  bool operator==(const TupleArray&) const = default;
};

struct BoolArray {
  std::vector<bool> items;
  bool operator==(const BoolArray&) const = default;
};

/// Time samples are kept as their count only.
struct TimeSamples {
  std::size_t count = 0;
  bool operator==(const TimeSamples&) const = default;
};

/// A value this reader does not interpret, as readable text.
struct Unknown {
  std::string text;
  bool operator==(const Unknown&) const = default;
};

struct Value;

/// Entries ordered by key, as USD dictionaries are.
struct Dictionary {
  std::map<std::string, Value> entries;
  bool operator==(const Dictionary&) const;
};

using ValueData = std::variant<std::monostate,  // None: a blocked value
                               bool, std::int64_t, std::uint64_t, double, std::string, AssetPath, Tuple, BoolArray,
                               std::vector<std::int64_t>, std::vector<std::uint64_t>, std::vector<double>,
                               std::vector<std::string>, std::vector<AssetPath>, TupleArray, Dictionary,
                               ListOp<std::string>, ListOp<CompositionArc>, TimeSamples, Unknown>;

struct Value {
  std::string type;
  ValueData data;

  template <class T>
  const T* get() const {
    return std::get_if<T>(&data);
  }
  bool is_none() const { return std::holds_alternative<std::monostate>(data); }

  /// "<type> <text>", e.g. `float3 (1.0, 2.0, 3.0)`.
  std::string render() const;
  /// The text alone.
  std::string render_data() const;

  bool operator==(const Value&) const = default;
};

inline bool Dictionary::operator==(const Dictionary& other) const { return entries == other.entries; }

}  // namespace usd
