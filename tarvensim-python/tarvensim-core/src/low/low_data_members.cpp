// The members of `LowData`: raw DoF state of every world of its SceneData, and the
// contacts and constraint counts of a single world.

#include <fmt/format.h>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "data/world_kernels.hpp"
#include "elements/rw_property.hpp"
#include "low/conversions.hpp"
#include "low/low_data.hpp"
#include "low/records.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using data::PySceneData;
using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;

const PySceneData& data_of(const PyLowData& low) { return low.data.cast<const PySceneData&>(); }

// A flat float run of a writer's value: a flat list or tuple of numbers, or a
// C-contiguous array of any shape.
py::array_t<float> flat_values(py::handle value, std::string_view name) {
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr())) {
    for (py::handle item : value) {
      if (PyList_Check(item.ptr()) || PyTuple_Check(item.ptr())) {
        throw py::type_error(
            fmt::format("{}: expected a numpy.ndarray of float32 or a flat list of float, got a nested list", name));
      }
    }
  }
  return binding_kit::float32_input(value, name);
}

// Writes one row of `n` values per world, `write(world, row)` for each. The values
// are read flat, in C order, whatever their shape; a count other than n per world is
// a ValueError naming `name`, and nothing is written.
template <class Write>
void write_rows(const PyLowData& low, py::handle value, std::string_view name, std::size_t n, Write write) {
  const py::array_t<float> values = flat_values(value, name);
  const PySceneData& data = data_of(low);
  const auto count = static_cast<std::size_t>(values.size());
  const std::size_t worlds = data.num_selected();
  if (count != worlds * n) {
    binding_kit::throw_argument_value_error(
        name, fmt::format("expected {} values ({} per world for {} worlds), got {}", worlds * n, n, worlds, count));
  }
  if (n == 0) return;
  data.write_rows({values.data(), count}, n, true, write);
}

// The one world of non-batched data, under a reader count.
template <class Read>
auto read_single_world(const PyLowData& low, Read read) {
  const PySceneData& data = data_of(low);
  if (data.batched()) {
    PyErr_SetString(PyExc_IndexError, "This API is not supported in batched data");
    throw py::error_already_set();
  }
  internal::CellReader reader(*data.cell);
  return read(reader.worlds().at(data.indices.index));
}

py::list get_contacts(const PyLowData& self) {
  return read_single_world(self, [](const InstanceState& world) {
    py::list out;
    for (const auto& c : world.get<tarvensim_collision::low::data::ContactData>().set.contacts) {
      out.append(make_record<LowContactRecord>(py::int_(c.collider_a), py::int_(c.collider_b),
                                               float_list({c.normal.data(), 3}), py::float_(c.depth)));
    }
    return out;
  });
}

py::object get_debug_constraints(const PyLowData& self) {
  return read_single_world(self, [](const InstanceState& world) {
    const auto& contacts = world.get<tarvensim_collision::low::data::ContactData>().set;
    const auto* report = world.try_get<tarvensim_core::pipeline::constraints::SolveConstraintsReport>();
    const std::uint64_t equations = report ? report->report.total_equality : 0;
    const std::uint64_t unilaterals = report ? report->report.total_unilateral : 0;
    return make_record<ConstraintDebugDataRecord>(py::int_(equations), py::int_(unilaterals),
                                                  py::int_(contacts.active_contacts.size()));
  });
}

}  // namespace

void add_low_data_members(py::class_<PyLowData>& cls) {
  cls.def_property_readonly(
      "dof_positions",
      [](const PyLowData& self) {
        const PySceneData& data = data_of(self);
        return data.build_array({data.num_dof_pos}, data::read_dof_pos);
      },
      "ndarray[float]: The DoF positions.\n\nGet the DoF positions with low-level data.\n\n"
      "Per world, the joints in model order: a floating base or free body 7 values\n"
      "[tx, ty, tz, qx, qy, qz, qw], a ball joint 4 values [qx, qy, qz, qw], a hinge or a\n"
      "slide 1 value. For example a floating base, a ball joint and a slide give 7 + 4 + 1 = 12.\n\n"
      "A new copy on every read: writing into it (low.dof_positions[2] = 9) changes no world.\n"
      "Write the whole array with set_dof_positions_unchecked(values), or with\n"
      "SceneData.set_dof_pos(values, model), which checks the quaternions.");
  elements::def_rw_property(
      cls, "dof_velocities",
      py::cpp_function([](const PyLowData& self) {
        const PySceneData& data = data_of(self);
        return data.build_array({data.num_dof_vel}, data::read_dof_vel);
      }),
      py::cpp_function([](const PyLowData& self, py::handle vels) {
        write_rows(self, vels, "vels", data_of(self).num_dof_vel, data::write_dof_vel);
      }),
      "ndarray[float]: The DoF velocities.\n\nGet the DoF velocities with low-level data.\n\n"
      "A new copy on every read: writing into it (low.dof_velocities[2] = 0) changes no world.\n"
      "Assign the whole array instead (v = low.dof_velocities; v[2] = 0; low.dof_velocities = v).\n\n"
      "Set the DoF velocities with low-level data.\n\nArgs:\n    vels (ndarray[float]): The DoF velocities.");
  cls.def(
      "set_dof_positions_unchecked",
      [](const PyLowData& self, py::handle pos) {
        // Written as given: quaternions are not normalised and no kinematics is updated.
        write_rows(self, pos, "pos", data_of(self).num_dof_pos, [](InstanceState& world, std::span<const float> row) {
          DofKinematics* kinematics = world.try_get_mut<DofKinematics>();
          if (kinematics == nullptr) {
            tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<DofKinematics>());
          }
          kinematics->set_pos(0, row);
        });
      },
      py::arg("pos"),
      "set_dof_positions_unchecked($self, pos)\nSet the DoF positions with low-level data.\n\n"
      "The values are written as given: quaternions are not normalised and no derived state\n"
      "(link poses, contacts, sensors) changes until the next step or forward kinematics.\n\n"
      "Args:\n    pos (ndarray[float]): The DoF positions, one row per world.");
  cls.def("get_contacts", &get_contacts,
          "get_contacts($self)\nGet the contacts with low-level data.\n\nReturns:\n    List[LowContact]: The contacts.");
  cls.def("get_debug_constraints", &get_debug_constraints,
          "get_debug_constraints($self)\nConstraintDebugData: The debug constraints.\n\n"
          "Get the debug constraints with low-level data.");
}

}  // namespace tarvensim_python::low
