#pragma once

// The record behind the Python class `SceneData`: a view that selects worlds of a
// shared cell, with the batch loops every getter, setter and action runs through.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/array_checks.hpp"
#include "data/joint_blocks.hpp"
#include "internal/batch_view.hpp"
#include "internal/per_world.hpp"
#include "internal/rows.hpp"
#include "internal/scene_data_cell.hpp"
#include "model/scene_model.hpp"
#include "velkora_parallel/chunked_slice.hpp"

namespace tarvensim_python::data {

struct PySceneData {
  std::shared_ptr<internal::SceneDataCell> cell;
  internal::DataIndices indices;
  /// Set when a reset finished; shared by every view of the cell.
  std::shared_ptr<std::atomic<bool>> changed;
  std::size_t num_dof_pos = 0;
  std::size_t num_dof_vel = 0;
  std::size_t num_actuators = 0;
  /// The identity of the model the worlds were made from.
  std::uint64_t model_uid = 0;
  /// The model's joints, in position order (shared by every view).
  std::shared_ptr<const std::vector<JointBlock>> joints;
  /// On a sub-view, the outermost SceneData object (None on the outermost itself),
  /// whose LowData every view hands out.
  pybind11::object root;
  /// A weak reference to that LowData once one was made, shared by every view: the
  /// LowData holds the outermost data, which holds it only weakly, so that dropping
  /// them frees both at once, without the cycle collector.
  std::shared_ptr<pybind11::object> low;

  /// `batch` empty: one world; [n]: n worlds. The worlds are copies of the model's
  /// initial data (forward kinematics not run). A failed allocation raises
  /// MemoryError "a batch of {n} worlds needs {GiB} GiB".
  static PySceneData make(const model::PySceneModel& model, std::span<const std::size_t> batch);

  /// () for one world, (n,) for a batch or a list of n worlds.
  std::vector<std::size_t> shape() const { return indices.batch_shape(cell->num_worlds()); }
  bool batched() const { return indices.kind != internal::DataIndices::Kind::One; }
  std::size_t num_selected() const { return indices.count(cell->num_worlds()); }

  /// The sub-view of an index: an int, a DisjointIndices (positions in its order)
  /// or a bool mask (the positions holding True, ascending; its length is the
  /// view's). Every position is checked here against the view (IndexError).
  PySceneData get(pybind11::handle index) const;

  /// A new float32 array (*shape, *item), position p's item written by
  /// `body(std::span<float> chunk, const InstanceState& world)`.
  template <class Body>
  pybind11::array_t<float> build_array(std::vector<std::size_t> item, const Body& body) const;

  /// As `build_array`, into the caller's `out` (checked first), returned.
  template <class Body>
  pybind11::array_t<float> fill_array(pybind11::handle out, std::vector<std::size_t> item, const Body& body) const;

  /// The writer flag for a reset of the selected worlds to `fresh`: a reset of every
  /// world of the cell also takes worlds that a fork tore (see `SceneDataCell`).
  internal::CellWriter reset_writer(const tarvensim_core::data::InstanceState& fresh) const;

  /// `body(InstanceState& world)` for every selected world, under the writer flag.
  template <class Body>
  void for_each_world_mut(const Body& body) const;

  /// `body(InstanceState& world, std::span<const float> row)` for every selected
  /// world: `rows` holds one row of `row_len` values per world when `per_world`,
  /// else one row for all.
  template <class Body>
  void write_rows(std::span<const float> rows, std::size_t row_len, bool per_world, const Body& body) const;

  /// `body(InstanceState& world, item…)` for every selected world, paired in view
  /// order with the items of `parts` (zip parts such as `StridedSlice`), under the
  /// writer flag. Parts whose length is not the number of selected worlds fault
  /// with "ParallelZip: inconsistent length" before any world is written.
  template <class Body, class... Parts>
  void write_zipped(const Body& body, Parts... parts) const;

private:
  std::vector<std::size_t> result_shape(const std::vector<std::size_t>& item) const;
  template <class Body>
  void fill_chunks(std::span<float> memory, std::size_t item_size, const Body& body) const;
  PySceneData with_worlds(std::vector<std::size_t> worlds) const;
};

template <class Body>
pybind11::array_t<float> PySceneData::build_array(std::vector<std::size_t> item, const Body& body) const {
  const std::vector<std::size_t> shape = result_shape(item);
  pybind11::array_t<float> array(shape);
  const std::size_t item_size = std::accumulate(item.begin(), item.end(), std::size_t{1}, std::multiplies<>());
  fill_chunks(std::span<float>(array.mutable_data(), static_cast<std::size_t>(array.size())), item_size, body);
  return array;
}

template <class Body>
pybind11::array_t<float> PySceneData::fill_array(pybind11::handle out, std::vector<std::size_t> item,
                                                 const Body& body) const {
  pybind11::array_t<float> array = binding_kit::checked_out_array(out, result_shape(item), "out");
  const std::size_t item_size = std::accumulate(item.begin(), item.end(), std::size_t{1}, std::multiplies<>());
  fill_chunks(std::span<float>(array.mutable_data(), static_cast<std::size_t>(array.size())), item_size, body);
  return array;
}

template <class Body>
void PySceneData::fill_chunks(std::span<float> memory, std::size_t item_size, const Body& body) const {
  internal::CellReader reader(*cell);
  if (item_size == 0 || memory.empty()) return;
  internal::ReadView view(std::span(reader.worlds()), indices);
  internal::for_each_position(body, velkora_parallel::ChunkedSliceMut<float>(memory, item_size), view);
}

template <class Body>
void PySceneData::for_each_world_mut(const Body& body) const {
  internal::CellWriter writer(*cell);
  internal::for_each_position(body, internal::WriteView(std::span(writer.worlds()), indices));
}

template <class Body>
void PySceneData::write_rows(std::span<const float> rows, std::size_t row_len, bool per_world,
                             const Body& body) const {
  internal::CellWriter writer(*cell);
  internal::WriteView view(std::span(writer.worlds()), indices);
  internal::with_rows(rows, row_len, per_world, view.len(),
                      [&](auto part) { internal::for_each_position(body, view, std::move(part)); });
}

template <class Body, class... Parts>
void PySceneData::write_zipped(const Body& body, Parts... parts) const {
  internal::CellWriter writer(*cell);
  internal::for_each_position(body, internal::WriteView(std::span(writer.worlds()), indices), std::move(parts)...);
}

}  // namespace tarvensim_python::data
