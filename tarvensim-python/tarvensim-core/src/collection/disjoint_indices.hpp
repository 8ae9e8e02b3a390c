#pragma once

// An ordered set of distinct non-negative indices: the worlds a SceneData view
// lists, so that no two workers ever receive the same world.

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::collection {

class DisjointIndices {
public:
  DisjointIndices() = default;

  /// Appends `value` unless it is already present (it keeps its first position).
  void insert(std::size_t value);

  /// The values in insertion order.
  std::span<const std::size_t> values() const { return values_; }
  std::size_t size() const { return values_.size(); }

  /// From a sequence of non-negative ints (duplicates dropped) or a bool mask (its
  /// True positions, ascending); anything else is TypeError "Invalid input type for
  /// DisjointIndices". Bools are always read as a mask.
  static DisjointIndices from_python(pybind11::handle indices);

private:
  std::vector<std::size_t> values_;
  std::unordered_set<std::size_t> seen_;
};

/// The True positions of a bool mask (a one-dimensional NumPy bool array or a
/// sequence of Python or NumPy bools), ascending; none for anything else.
std::optional<std::vector<std::size_t>> mask_positions(pybind11::handle mask);

/// Adds the class `DisjointIndices`.
void add_disjoint_indices(pybind11::module_& module);

}  // namespace tarvensim_python::collection
