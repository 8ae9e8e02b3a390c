/*
 * Adds external forces and torques to one link in the selected worlds through two Python methods.
 * A LinkTarget resolves the model, the data and the link's view, VectorRows reads each array as
 * rows of three, and write_zipped pairs those rows with the worlds. The arguments are read before
 * the write starts, so one that raises leaves the worlds untouched.
 */
#include "model/link_wrenches.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "model/link_target.hpp"
#include "velkora_parallel/chunked_slice.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_core::data::InstanceState;
using Rows = velkora_parallel::ChunkedSlice<float>;

/// One 3-vector per selected world, read as flat C-ordered memory: shape
/// (*data.shape, 3); a single vector (3,) also serves a view of exactly one world.
struct VectorRows {
  // rows() gives slices over these values, so this object must stay alive until the write is done.
  binding_kit::ArrayArgument values;

  // With 4 selected worlds a lone (3,) array is not spread over them, unlike in the override
  // setters.
  VectorRows(const data::PySceneData& data, py::handle value, std::string_view name)
      : values(elements::world_array(data, value, name, kItem,
                                     data.num_selected() == 1 ? binding_kit::Broadcast::OneForAll
                                                              : binding_kit::Broadcast::PerWorldOnly)) {}

  // Cuts the flat values into threes: 12 floats give 4 rows, row k covering values 3k to 3k + 2.
  Rows rows() const { return Rows(values.values(), 3); }

private:
  // Static, so the constructor can use it while values is still being initialised, although it is
  // declared later.
  static constexpr std::size_t kItem[] = {3};
};

void add_force(const PyLink& link, binding_kit::SceneDataArg data_arg, binding_kit::ArrayLikeArg force_arg,
               binding_kit::ArrayLikeArg point_arg, binding_kit::BoolArg local_arg) {
  const LinkTarget target(link, data_arg);
  const VectorRows force(target.data, force_arg, "force");
  // None leaves the optional empty and no point array is read; otherwise in_place builds the rows
  // directly inside it.
  const std::optional<VectorRows> point =
      point_arg.is_none() ? std::nullopt : std::optional<VectorRows>(std::in_place, target.data, point_arg, "point");
  const bool local = binding_kit::extract_bool(local_arg, "local");
  // Two separate writes, because write_zipped takes one row source per vector in the body, and
  // without a point there is none to pass.
  if (!point) {
    target.data.write_zipped(
        [&](InstanceState& world, std::span<const float> f) {
          // Not the same as a zero point, which is the link's own origin: the two differ when a
          // fixed joint merges the link into its parent.
          target.view.add_external_force(world, vector3_of(f), std::nullopt, local);
        },
        force.rows());
    return;
  }
  target.data.write_zipped(
      [&](InstanceState& world, std::span<const float> f, std::span<const float> p) {
        target.view.add_external_force(world, vector3_of(f), vector3_of(p), local);
      },
      force.rows(), point->rows());
}

void add_torque(const PyLink& link, binding_kit::SceneDataArg data_arg, binding_kit::ArrayLikeArg torque_arg,
                binding_kit::BoolArg local_arg) {
  const LinkTarget target(link, data_arg);
  const VectorRows torque(target.data, torque_arg, "torque");
  const bool local = binding_kit::extract_bool(local_arg, "local");
  target.data.write_zipped(
      [&](InstanceState& world, std::span<const float> t) {
        // A torque has no point of application, so one form of the write is enough.
        target.view.add_external_torque(world, vector3_of(t), local);
      },
      torque.rows());
}

}  // namespace

void add_link_wrenches(binding_kit::class_<PyLink>& cls) {
  // The default None for point selects the first of the two writes in add_force.
  cls.def("add_external_force", &add_force, py::arg("data"), py::arg("force"), py::arg("point") = py::none(),
          py::arg("local") = true,
          "add_external_force($self, data, force, point=None, local=True)\n\nAdds a force to the link for the next "
          "step of each selected world; forces added before a step add up, and every step clears them. `force` is "
          "in the link frame when `local`, else in world axes; `point`, where it acts, is always in link "
          "coordinates. Without a point the force acts through the origin of the low-level link that carries this "
          "link (the link's own origin unless it is merged into its parent by a fixed joint). `force` and `point` "
          "hold one 3-vector per selected world: shape (3,) for a single world, (*data.shape, 3) for a batch. A "
          "mocap link is ignored.");
  cls.def("add_external_torque", &add_torque, py::arg("data"), py::arg("torque"), py::arg("local") = true,
          "add_external_torque($self, data, torque, local=True)\n\nAdds a torque to the link for the next step of "
          "each selected world; torques added before a step add up, and every step clears them. `torque` is in "
          "the link frame when `local`, else in world axes, and holds one 3-vector per selected world: shape (3,) "
          "for a single world, (*data.shape, 3) for a batch. A mocap link is ignored.");
}

}  // namespace tarvensim_python::model
