#include "data/scene_data.hpp"

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/unsigned_index.hpp"
#include "collection/disjoint_indices.hpp"

#include <malloc.h>

#include <new>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace py = pybind11;

namespace tarvensim_python::data {

namespace {

using internal::DataIndices;
using tarvensim_core::data::InstanceState;

[[noreturn]] void throw_index_error(const std::string& message) {
  PyErr_SetString(PyExc_IndexError, message.c_str());
  throw py::error_already_set();
}

void check_index(std::size_t index, std::size_t len) {
  if (index >= len) throw_index_error(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

/// The heap bytes one copy of `world_data` takes, with its record: the allocator's
/// count of bytes in use before and after a copy.
std::size_t bytes_per_world(const InstanceState& world_data) {
  const std::size_t before = mallinfo2().uordblks;
  try {
    const InstanceState copy = world_data;
    const std::size_t after = mallinfo2().uordblks;
    return sizeof(InstanceState) + (after > before ? after - before : 0);
  } catch (const std::bad_alloc&) {
    return sizeof(InstanceState);
  }
}

/// `world_data` copied `n` times; an allocation that fails raises MemoryError
/// "a batch of {n} worlds needs {GiB} GiB".
std::vector<InstanceState> copies_of(const InstanceState& world_data, std::size_t n) {
  try {
    std::vector<InstanceState> worlds;
    worlds.reserve(n);
    for (std::size_t i = 0; i < n; ++i) worlds.push_back(world_data);
    return worlds;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  const double gib = static_cast<double>(n) * static_cast<double>(bytes_per_world(world_data)) / kGiB;
  PyErr_SetString(PyExc_MemoryError, fmt::format("a batch of {} worlds needs {:.1f} GiB", n, gib).c_str());
  throw py::error_already_set();
}

/// A bool mask covers the whole selection, as NumPy requires of a boolean index.
void check_mask_length(py::handle mask, std::size_t len) {
  const std::size_t size = py::len(mask);
  if (size != len) {
    throw_index_error(fmt::format("boolean index did not match indexed array along axis 0; size of axis is {} but "
                                  "size of corresponding boolean axis is {}",
                                  len, size));
  }
}

/// The non-negative int an index converts to, if it is one (bool included). Worlds
/// are not counted from the end: a negative int raises IndexError "index must be >= 0,
/// got -1"; one past every machine-size index is out of the `len` selected worlds.
std::optional<std::size_t> int_index(py::handle index, std::size_t len) {
  if (py::isinstance<py::array>(index) || !PyIndex_Check(index.ptr())) return std::nullopt;
  if (const auto i = binding_kit::unsigned_index(index)) return i;
  const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(index.ptr()));
  if (!value) throw py::error_already_set();
  const std::string text = py::str(py::handle(value));
  if (value < py::int_(0)) throw_index_error(fmt::format("index must be >= 0, got {}", text));
  throw_index_error(fmt::format("index out of bounds: the len is {} but the index is {}", len, text));
}

}  // namespace

PySceneData PySceneData::make(const model::PySceneModel& model, std::span<const std::size_t> batch) {
  const auto& store = model.model().store();
  const auto& scene = store.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& actuators = store.get<tarvensim_actuator::apparent::ApparentActuatorSet>();
  const std::size_t n = batch.empty() ? 1 : batch[0];
  const InstanceState initial = tarvensim_hl::model::make_data(model.model());
  PySceneData data;
  data.cell = std::make_shared<internal::SceneDataCell>(copies_of(initial, n));
  data.indices = batch.empty() ? DataIndices{DataIndices::Kind::One, 0, nullptr}
                               : DataIndices{DataIndices::Kind::All, 0, nullptr};
  data.changed = std::make_shared<std::atomic<bool>>(false);
  data.low = std::make_shared<py::object>();
  data.num_dof_pos = scene.num_dof_pos;
  data.num_dof_vel = scene.num_dof_vel;
  data.num_actuators = actuators.actuators.size();
  data.model_uid = model.uid();
  data.joints = model.joint_blocks();
  return data;
}

PySceneData PySceneData::get(py::handle index) const {
  if (const auto i = int_index(index, num_selected())) {
    if (indices.kind == DataIndices::Kind::One) throw_index_error("cannot index a non-batched SceneData");
    const bool all = indices.kind == DataIndices::Kind::All;
    check_index(*i, num_selected());
    PySceneData one = *this;
    one.indices = DataIndices{DataIndices::Kind::One, all ? *i : (*indices.listed)[*i], nullptr};
    return one;
  }
  std::optional<std::vector<std::size_t>> positions;
  bool is_mask = false;
  if (py::isinstance<collection::DisjointIndices>(index)) {
    const auto values = index.cast<const collection::DisjointIndices&>().values();
    positions.emplace(values.begin(), values.end());
  } else {
    positions = collection::mask_positions(index);
    is_mask = positions.has_value();
  }
  if (!positions) {
    const std::string message = fmt::format(
        "invalid index type: {}; a SceneData index is an int >= 0, a bool mask (a list or array of bools, "
        "one per world) or tarvensim.DisjointIndices(indices) for a list of worlds",
        binding_kit::type_text(index));
    PyErr_SetString(PyExc_TypeError, message.c_str());
    throw py::error_already_set();
  }
  if (indices.kind == DataIndices::Kind::One) throw_index_error("not supported in non-batch data");
  const std::size_t len = num_selected();
  if (is_mask) check_mask_length(index, len);
  std::vector<std::size_t> worlds;
  worlds.reserve(positions->size());
  for (const std::size_t p : *positions) {
    check_index(p, len);
    worlds.push_back(indices.kind == DataIndices::Kind::All ? p : (*indices.listed)[p]);
  }
  return with_worlds(std::move(worlds));
}

PySceneData PySceneData::with_worlds(std::vector<std::size_t> worlds) const {
  PySceneData view = *this;
  view.indices = DataIndices{DataIndices::Kind::Listed, 0,
                             std::make_shared<const std::vector<std::size_t>>(std::move(worlds))};
  return view;
}

internal::CellWriter PySceneData::reset_writer(const InstanceState& fresh) const {
  const bool every_world = indices.kind == DataIndices::Kind::All ||
                           (indices.kind == DataIndices::Kind::One && cell->num_worlds() == 1);
  if (every_world) return internal::CellWriter(*cell, fresh);
  return internal::CellWriter(*cell);
}

std::vector<std::size_t> PySceneData::result_shape(const std::vector<std::size_t>& item) const {
  std::vector<std::size_t> shape = this->shape();
  shape.insert(shape.end(), item.begin(), item.end());
  return shape;
}

}  // namespace tarvensim_python::data
