#pragma once

// Per-world outputs of any element type (bool, uint32, float), filled on the
// shared pool under the worlds' reader count.

#include <cstddef>
#include <functional>
#include <numeric>
#include <span>
#include <vector>

#include <pybind11/numpy.h>

#include "data/scene_data.hpp"
#include "internal/per_world.hpp"
#include "internal/scene_data_cell.hpp"
#include "velkora_parallel/chunked_slice.hpp"

namespace tarvensim_python::elements {

/// A new array (*data.shape, *item) of T; `body(std::span<T> chunk, const
/// InstanceState& world)` writes each selected world's item. An empty item runs no body.
template <class T, class Body>
pybind11::array_t<T> build_typed_array(const data::PySceneData& data, const std::vector<std::size_t>& item,
                                       const Body& body) {
  std::vector<std::size_t> shape = data.shape();
  shape.insert(shape.end(), item.begin(), item.end());
  pybind11::array_t<T> array(shape);
  const std::size_t item_size = std::accumulate(item.begin(), item.end(), std::size_t{1}, std::multiplies<>());
  internal::CellReader reader(*data.cell);
  const std::span<T> memory(array.mutable_data(), static_cast<std::size_t>(array.size()));
  if (item_size == 0 || memory.empty()) return array;
  internal::ReadView view(std::span(reader.worlds()), data.indices);
  internal::for_each_position(body, velkora_parallel::ChunkedSliceMut<T>(memory, item_size), view);
  return array;
}

}  // namespace tarvensim_python::elements
