// The members of `LowData`: raw DoF state of every world of its SceneData, and the
// contacts and constraint counts of a single world.

#include "binding_kit/array_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "data/unsteppable_positions.hpp"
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

// The rows of a writer's value, one of `n` values per world: shape (n,) for one
// world, (worlds, n) for a batch, checked in full (ValueError naming `name`).
binding_kit::ArrayArgument checked_rows(const PySceneData& data, py::handle value, std::string_view name,
                                        std::size_t n) {
  const std::size_t item[] = {n};
  return binding_kit::array_argument(value, name, data.shape(), item, binding_kit::Broadcast::PerWorldOnly);
}

// Writes `rows` into the worlds, `write(world, row)` for each.
template <class Write>
void write_rows(const PySceneData& data, const binding_kit::ArrayArgument& rows, std::size_t n, Write write) {
  if (n == 0) return;
  data.write_rows(rows.values(), n, true, write);
}

void set_positions_unchecked(const PyLowData& self, py::handle pos) {
  const PySceneData& data = data_of(self);
  const binding_kit::ArrayArgument rows = checked_rows(data, pos, "pos", data.num_dof_pos);
  if (auto refused = data::unsteppable_positions(*data.joints, rows.values(), data.num_dof_pos, data.batched())) {
    binding_kit::throw_argument_value_error("pos", *refused);
  }
  // Written as given: quaternions are not normalised and no kinematics is updated.
  write_rows(data, rows, data.num_dof_pos, [](InstanceState& world, std::span<const float> row) {
    DofKinematics* kinematics = world.try_get_mut<DofKinematics>();
    if (kinematics == nullptr) {
      tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<DofKinematics>());
    }
    kinematics->set_pos(0, row);
  });
}

// `read(world)` of the one world of non-batched data, under a reader count: plain
// values, which become Python objects once the count is given back (no Python code
// runs under a guard).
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
  using Contact = tarvensim_collision::low::data::Contact;
  const std::vector<Contact> contacts = read_single_world(self, [](const InstanceState& world) {
    return world.get<tarvensim_collision::low::data::ContactData>().set.contacts;
  });
  py::list out;
  for (const Contact& c : contacts) {
    out.append(make_record<LowContactRecord>(py::int_(c.collider_a), py::int_(c.collider_b),
                                             float_list({c.normal.data(), 3}), py::float_(c.depth)));
  }
  return out;
}

py::object get_debug_constraints(const PyLowData& self) {
  struct Counts {
    std::uint64_t equations;
    std::uint64_t unilaterals;
    std::size_t active_contacts;
  };
  const Counts counts = read_single_world(self, [](const InstanceState& world) {
    const auto& contacts = world.get<tarvensim_collision::low::data::ContactData>().set;
    const auto* report = world.try_get<tarvensim_core::pipeline::constraints::SolveConstraintsReport>();
    return Counts{report ? report->report.total_equality : 0, report ? report->report.total_unilateral : 0,
                  contacts.active_contacts.size()};
  });
  return make_record<ConstraintDebugDataRecord>(py::int_(counts.equations), py::int_(counts.unilaterals),
                                                py::int_(counts.active_contacts));
}

}  // namespace

void add_low_data_members(binding_kit::class_<PyLowData>& cls) {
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
      cls, "dof_velocities", binding_kit::function([](const PyLowData& self) {
        const PySceneData& data = data_of(self);
        return data.build_array({data.num_dof_vel}, data::read_dof_vel);
      }),
      binding_kit::function([](const PyLowData& self, py::handle vels) {
        const PySceneData& data = data_of(self);
        write_rows(data, checked_rows(data, vels, "dof_velocities", data.num_dof_vel), data.num_dof_vel, data::write_dof_vel);
      }),
      "ndarray[float]: The DoF velocities.\n\nGet the DoF velocities with low-level data.\n\n"
      "A new copy on every read: writing into it (low.dof_velocities[2] = 0) changes no world.\n"
      "Assign the whole array instead (v = low.dof_velocities; v[2] = 0; low.dof_velocities = v).\n\n"
      "Set the DoF velocities with low-level data.\n\nArgs:\n    vels (ndarray[float]): The DoF velocities, shape\n"
      "        (num_dof_vel,) for one world or (*data.shape, num_dof_vel) for a batch.");
  cls.def("set_dof_positions_unchecked", &set_positions_unchecked, py::arg("pos"),
          "set_dof_positions_unchecked($self, pos)\nSet the DoF positions with low-level data.\n\n"
          "The values are written as given: quaternions are not normalised and no derived state\n"
          "(link poses, contacts, sensors) changes until the next step or forward kinematics.\n"
          "Values that no step can use are refused with ValueError naming the joint, and no\n"
          "world changes: NaN or infinity, and a zero quaternion (nothing can normalise it).\n\n"
          "Args:\n    pos (ndarray[float]): The DoF positions, shape (num_dof_pos,) for one world or\n"
          "        (*data.shape, num_dof_pos) for a batch, one row per world.");
  cls.def("get_contacts", &get_contacts,
          "get_contacts($self)\nGet the contacts with low-level data.\n\nReturns:\n    List[LowContact]: The contacts.");
  cls.def("get_debug_constraints", &get_debug_constraints,
          "get_debug_constraints($self)\nGet the debug constraints with low-level data.\n\n"
          "Returns:\n    ConstraintDebugData: The debug constraints.");
}

}  // namespace tarvensim_python::low
