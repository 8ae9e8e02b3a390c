// The Python class `SceneModel`: element counts, names and lookups, stepping, and
// the batch getters of link states and controls.

#include "model/scene_model_bindings.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/direct_calls.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "data/world_kernels.hpp"
#include "low/low_scene_model.hpp"
#include "model/link_states.hpp"
#include "model/model_tables.hpp"
#include "model/stepping.hpp"
#include "model/stepping_docs.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;
using Names = std::vector<std::optional<std::string>>;
using NameMap = std::map<std::string, std::uint64_t>;

// The reference points into the model's store, so it must not be kept longer than the model. The
// same holds for the accessors that follow.
const ApparentModel& apparent_of(const PySceneModel& model) { return model.model().store().get<ApparentModel>(); }

const tarvensim_actuator::apparent::ApparentActuatorSet& actuators_of(const PySceneModel& model) {
  return model.model().store().get<tarvensim_actuator::apparent::ApparentActuatorSet>();
}

const tarvensim_core::model::scene::LowPhyScene& scene_of(const PySceneModel& model) {
  return model.model().store().get<tarvensim_core::model::scene::LowPhyScene>();
}

const tarvensim_sites::model::SiteModel& sites_of(const PySceneModel& model) {
  return model.model().store().get<tarvensim_sites::model::SiteModel>();
}

// Height fields are fetched with a query by reference type, not with `get` as the other records
// are.
const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields_of(const PySceneModel& model) {
  return tarvensim_core::query::query<const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>&>(
      model.model().store());
}

// Takes the shorter of the two lists, so an index below the result is valid in both: 6 geoms with
// 5 low maps count as 5. `num_geoms` and `geom_names` both use it, which keeps the length of the
// name list equal to the count.
std::size_t num_geoms(const ApparentModel& apparent) {
  return std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
}

// `count` is passed apart from the records because links and geoms may expose fewer entries than
// their lists hold. It must not exceed the number of records. An unnamed record stays in the list
// as an empty optional, which Python sees as None, so positions remain indices.
template <class Records, class NameOf>
Names names_of(const Records& records, std::size_t count, NameOf name_of) {
  Names names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(name_of(records[i]));
  return names;
}

// A name that is not in the map is an ordinary result, not an error: it gives an empty optional,
// which becomes None in Python. With a map of {"arm": 2}, "arm" gives 2 and "leg" gives None.
std::optional<std::size_t> index_in(const NameMap& map, const std::string& name) {
  const auto found = map.find(name);
  if (found == map.end()) return std::nullopt;
  return static_cast<std::size_t>(found->second);
}

// Takes the Python object and not just the record, because a link handle is made from the
// SceneModel object it belongs to.
py::object get_link(const py::object& self, py::handle key) {
  const auto& model = self.cast<const PySceneModel&>();
  // The bound is `num_links()`, the same count the link handle slots are sized with, so an index
  // that passes here has a slot.
  const auto index = binding_kit::element_index(key, "arg", apparent_of(model).link_names, 0, model.num_links());
  // Must come before the dereference below, since an unknown name or an index past the last leaves
  // `index` empty.
  if (!index) return py::none();
  return model.links(self)[*index];
}

/// Index lookups take a str name only.
template <class MapOf>
void def_index_lookup(binding_kit::class_<PySceneModel>& cls, const char* name, const char* doc, MapOf map_of) {
  // The registered function outlives this call, so it holds its own copy of `map_of`. The map
  // itself is looked up in the model at each call.
  cls.def(
      name,
      [map_of](const PySceneModel& model, binding_kit::StrArg key) {
        return index_in(map_of(model), binding_kit::extract_name(key, "name"));
      },
      py::arg("name"), doc);
}

// Shared by the methods below that take scene data, so a wrong object is reported under the same
// argument name, "data", in each of them. The result refers to the record inside the Python
// object, which the caller must keep alive while using it.
data::PySceneData& data_argument(py::handle data) { return binding_kit::extract_instance<data::PySceneData>(data, "data"); }

/// `self` of a stepping method, refused as CPython refuses a method called on another
/// object: "descriptor 'step' for 'SceneModel' objects doesn't apply to a 'int' object".
const PySceneModel& self_argument(py::handle self, const char* method) {
  // Takes the raw handle and tests the type itself, so the refusal carries the text built below
  // and not pybind11's message about incompatible arguments. `method` must be the Python name of
  // the calling method, since it is printed in that text.
  if (const PySceneModel* model = binding_kit::instance_or_null<PySceneModel>(self)) return *model;
  binding_kit::throw_type_error(fmt::format("descriptor '{}' for 'SceneModel' objects doesn't apply to a '{}' object",
                                            method, Py_TYPE(self.ptr())->tp_name));
}

/// `SceneModel.step(data)`: one step of every selected world.
void step_method(py::handle self, py::handle data) { step(self_argument(self, "step"), data_argument(data)); }

// One body serves all the link getters: `row` is copied into the registered function and decides
// what is written for each link. Leaving out `indices` or `out` passes None on to `get_link_rows`,
// which handles both.
void def_link_getter(binding_kit::class_<PySceneModel>& cls, const char* name, const char* doc, LinkRow row) {
  cls.def(
      name,
      [row](const PySceneModel& model, binding_kit::SceneDataArg data, binding_kit::IndicesArg indices,
            binding_kit::OutArrayArg out) -> binding_kit::Float32Array {
        return get_link_rows(model, data_argument(data), indices, out, row);
      },
      py::arg("data"), py::arg("indices") = py::none(), py::arg("out") = py::none(), doc);
}

constexpr const char* kClassDoc = R"(The SceneModel object represents the entire simulation world.

It gives a high-level interface to the bodies, joints, actuators, links and sites of
a compiled model: users query its structure and configuration and reach its
components through properties (`links`) or methods (`get_link()`). It holds no
world state; everything that reads or advances worlds takes a SceneData.
)";

}  // namespace

// Puts the whole Python surface on one class object. The low view, the model tables and the
// gravity methods are added by their own functions, which receive the same `cls`.
void add_scene_model(py::module_& module) {
  binding_kit::class_<PySceneModel> cls(module, "SceneModel", kClassDoc, binding_kit::gc_support<PySceneModel>());
  // Accepts any arguments, so every attempt to construct the class from Python ends in this
  // TypeError and not in a complaint about the argument list. Models reach Python through
  // `PySceneModel::new_py_object`, which casts a finished record and does not pass through here.
  cls.def("__init__", [](py::handle, py::args, py::kwargs) {
    PyErr_SetString(PyExc_TypeError, "No constructor defined for SceneModel");
    throw py::error_already_set();
  });
  low::add_scene_model_low(cls);

  // Needs the Python object itself, as `get_link` does, because the handles are made for it.
  cls.def_property_readonly(
      "links", [](const py::object& self) { return link_handles(self).list(); },
      "list[Link]: The links, entry i for link i.");
  // Reads the count stored when the record was built, which can be smaller than the number of link
  // records.
  cls.def_property_readonly(
      "num_links", [](const PySceneModel& model) { return model.num_links(); },
      "int: The number of links (the MJCF worldbody is not counted).");
  // The size of the same list that `joint_names` and the joint tables walk, so it is also their
  // length.
  cls.def_property_readonly(
      "num_joints", [](const PySceneModel& model) { return apparent_of(model).joints.size(); },
      "int: The number of joints (an MJCF freejoint becomes a floating base and is not counted).");
  cls.def_property_readonly(
      "num_bodies", [](const PySceneModel& model) { return apparent_of(model).bodies.size(); },
      "int: The number of bodies (articulated units with their own base, not MJCF bodies).");
  // Not simply the size of the geom list: it goes through the helper that also bounds
  // `geom_names`.
  cls.def_property_readonly(
      "num_geoms", [](const PySceneModel& model) { return num_geoms(apparent_of(model)); },
      "int: The number of geometries.");
  cls.def_property_readonly(
      "num_actuators", [](const PySceneModel& model) { return actuators_of(model).actuators.size(); },
      "int: The number of actuators.");
  cls.def_property_readonly(
      "num_sites", [](const PySceneModel& model) { return sites_of(model).sites.size(); },
      "int: The number of sites.");
  cls.def_property_readonly(
      "num_hfields", [](const PySceneModel& model) { return hfields_of(model).len(); },
      "int: The number of height fields.");
  cls.def_property_readonly(
      "num_sensors",
      [](const PySceneModel& model) {
        return model.model().store().get<tarvensim_sensors::model::ApparentSensorModel>().sensors.size();
      },
      "int: The number of sensors.");
  cls.def_property_readonly(
      "num_dof_pos", [](const PySceneModel& model) { return scene_of(model).num_dof_pos; },
      "int: The number of DoF positions of one world.");
  // With a fixed base, one ball joint and two joints of other types there are 4 + 1 + 1 = 6
  // positions but 3 + 1 + 1 = 5 velocities, so an offset into one vector cannot be used for the
  // other.
  cls.def_property_readonly(
      "num_dof_vel", [](const PySceneModel& model) { return scene_of(model).num_dof_vel; },
      "int: The number of DoF velocities of one world; it may differ from num_dof_pos because ball\n"
      "joints and floating bases keep a quaternion of 4 components for 3 rotational velocities.");

  // Stops at `num_links()`, so the list is as long as the links that have handles, and entry i
  // names the link that `get_link(i)` returns.
  cls.def_property_readonly(
      "link_names",
      [](const PySceneModel& model) {
        return names_of(apparent_of(model).links, model.num_links(), [](const auto& l) { return l.name; });
      },
      "List[Optional[str]]: The link names in index order; None for an unnamed link.");
  // The name lies in the nested joint record, not on the apparent joint itself. All joints are
  // listed, so the count is the list's own size.
  cls.def_property_readonly(
      "joint_names",
      [](const PySceneModel& model) {
        const auto& joints = apparent_of(model).joints;
        return names_of(joints, joints.size(), [](const auto& j) { return j.joint.name; });
      },
      "List[Optional[str]]: The joint names in index order; None for an unnamed joint.");
  cls.def_property_readonly(
      "body_names",
      [](const PySceneModel& model) {
        const auto& bodies = apparent_of(model).bodies;
        return names_of(bodies, bodies.size(), [](const auto& b) { return b.name; });
      },
      "List[Optional[str]]: The body names in index order; None for an unnamed body.");
  // Cut at the same count that the property `num_geoms` reports; records beyond it are left out.
  cls.def_property_readonly(
      "geom_names",
      [](const PySceneModel& model) {
        const auto& apparent = apparent_of(model);
        return names_of(apparent.geoms, num_geoms(apparent), [](const auto& g) { return g.geometry.name; });
      },
      "List[Optional[str]]: The geometry names in index order; None for an unnamed geometry.");
  cls.def_property_readonly(
      "actuator_names",
      [](const PySceneModel& model) {
        const auto& actuators = actuators_of(model).actuators;
        return names_of(actuators, actuators.size(), [](const auto& a) { return a.name; });
      },
      "List[Optional[str]]: The actuator names in index order; None for an unnamed actuator.");

  // Unlike the other name lists, this one drops unnamed entries: sites "a", unnamed, "b" give
  // ["a", "b"]. A position in it is therefore not a site index, and its length can be below
  // `num_sites`. Use `get_site_index` to get from a name to an index.
  cls.def_property_readonly(
      "site_names",
      [](const PySceneModel& model) {
        std::vector<std::string> names;
        for (const auto& site : sites_of(model).sites) {
          // The name is optional, so it is tested before it is dereferenced.
          if (site.descriptor.name) names.push_back(*site.descriptor.name);
        }
        return names;
      },
      "List[str]: The names of the named sites, in site order (unnamed sites have no entry).");
  // Accepts a name or an index, while the index lookups below take only a name.
  cls.def("get_link", &get_link, py::arg("arg"),
          "get_link($self, arg)\nThe link of a name or an index, or None.\n\n"
          "Args:\n    arg (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Link]: the link; None for a name no link has or an index past the last.");
  // The explicit return type matters here and in the lookups below: without it the lambda would
  // return the map by value and copy all its names on every call.
  def_index_lookup(cls, "get_link_index", "get_link_index($self, name)\nThe index of the link of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return apparent_of(m).link_names; });
  def_index_lookup(cls, "get_joint_index",
                   "get_joint_index($self, name)\nThe index of the joint of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return apparent_of(m).joint_names; });
  def_index_lookup(cls, "get_body_index", "get_body_index($self, name)\nThe index of the body of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return apparent_of(m).body_names; });
  def_index_lookup(cls, "get_geom_index", "get_geom_index($self, name)\nThe index of the geom of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return apparent_of(m).geom_names; });
  // Site names are kept in the site model, not in the apparent model that serves links, joints,
  // bodies and geoms.
  def_index_lookup(cls, "get_site_index", "get_site_index($self, name)\nThe index of the site of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return sites_of(m).name_to_index; });
  // The asset set answers by its own `index_of` and is not read through a `NameMap`, so
  // `def_index_lookup` does not fit here.
  cls.def(
      "get_hfield_index",
      [](const PySceneModel& model, binding_kit::StrArg name) {
        return hfields_of(model).index_of(binding_kit::extract_name(name, "name"));
      },
      py::arg("name"), "get_hfield_index($self, name)\nThe index of the height field of that name, or None.");
  // The map comes from the actuator set, which also supplies `num_actuators` and `actuator_names`.
  def_index_lookup(cls, "get_actuator_index",
                   "get_actuator_index($self, name)\nThe index of the actuator of that name, or None.",
                   [](const PySceneModel& m) -> const NameMap& { return actuators_of(m).name_index; });

  // The stepping calls take `self` as a handle for the binding kit's cached class
  // lookup: they are the calls a loop makes most often, `step` the most (its usual
  // call skips pybind11's dispatch).
  cls.def("step", &step_method, py::arg("data"), stepping_docs::kStepMethod.data());
  // Names the same function as the def above, so a direct call goes through the same checks of
  // `self` and `data` as one that pybind11 dispatches.
  binding_kit::call_directly<&step_method>(cls, "step");
  cls.def(
      "step_n",
      [](py::handle self, binding_kit::SceneDataArg data, py::handle n) {
        // `self`, `data` and `n` are checked in this order, in separate statements, so with
        // several wrong arguments the first one decides the error. Within the argument list of a
        // single call C++ would leave the order open. `n` arrives as a plain handle, so its
        // conversion and its error come from `extract_usize`.
        const PySceneModel& model = self_argument(self, "step_n");
        auto& scene_data = data_argument(data);
        step_n(model, scene_data, binding_kit::extract_usize(n, "n"));
      },
      py::arg("data"), py::arg("n"), stepping_docs::kStepNMethod.data());
  cls.def(
      "forward_kinematic",
      [](py::handle self, binding_kit::SceneDataArg data) {
        // Checks `self` before `data`, the same order as in `step_n`.
        const PySceneModel& model = self_argument(self, "forward_kinematic");
        forward_kinematic(model, data_argument(data));
      },
      py::arg("data"), stepping_docs::kForwardKinematicMethod.data());

  // For data of shape (8,) and three selected links the result has shape (8, 3, 7). The quaternion
  // is stored with w last, so code that expects w first has to reorder it.
  def_link_getter(cls, "get_link_poses",
                  "get_link_poses($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 7): [x, y, z, i, j, k, w] of each selected link.",
                  LinkRow::Pose);
  // Each link's row has two axes here, 3 by 3, so the result has one dimension more than those of
  // the other link getters.
  def_link_getter(cls, "get_link_rotation_mats",
                  "get_link_rotation_mats($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 3, 3): the world rotation matrix of each selected link.",
                  LinkRow::RotationMatrix);
  def_link_getter(cls, "get_link_linear_velocities",
                  "get_link_linear_velocities($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 3): the world linear velocity of each selected link.",
                  LinkRow::LinearVelocity);
  def_link_getter(cls, "get_link_angular_velocities",
                  "get_link_angular_velocities($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 3): the world angular velocity of each selected link.",
                  LinkRow::AngularVelocity);
  // The first three components equal what `get_link_linear_velocities` describes and the last
  // three what `get_link_angular_velocities` describes, gathered in one call.
  def_link_getter(cls, "get_link_velocities",
                  "get_link_velocities($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 6): linear, then angular velocity of each selected link.",
                  LinkRow::Velocity);
  // The 13 floats are 7 + 3 + 3: components 0 to 6 hold the pose, 7 to 9 the linear and 10 to 12
  // the angular velocity. A change to this order would silently alter what callers slice out.
  def_link_getter(cls, "get_link_states",
                  "get_link_states($self, data, indices=None, out=None)\n"
                  "float32 (*data.shape, N, 13): pose, linear and angular velocity of each selected link.",
                  LinkRow::State);

  cls.def(
      "get_actuator_ctrls",
      [](const PySceneModel& model, binding_kit::SceneDataArg data) {
        const auto& scene_data = data_argument(data);
        // Comes before the read because the array's width is taken from the data, not from the
        // model; the check ties that width to this model's actuators. Data of another model raises
        // ValueError.
        require_same_model(model, scene_data.model_uid);
        // For data of shape (4,) with 6 actuators the result has shape (4, 6).
        return scene_data.build_array({scene_data.num_actuators}, data::read_actuator_ctrls);
      },
      py::arg("data"), "get_actuator_ctrls($self, data)\nfloat32 (*data.shape, num_actuators): the controls.");
  // Adds the limits and DoF lists whose entries follow the joint and actuator order of the name
  // lists above.
  add_model_tables(cls);
  add_gravity_override(cls);
  // Needs no scene data, since the values follow from the model alone. They are computed on each
  // call.
  cls.def(
      "compute_init_dof_pos",
      [](const PySceneModel& model) {
        const std::vector<float> init = tarvensim_hl::model::compute_init_dof_pos(model.model());
        // Sized from the computed vector, so the copy below fills the uninitialised array exactly.
        // The array owns its memory, and writing into it from Python leaves the model as it was.
        py::array_t<float> array(static_cast<py::ssize_t>(init.size()));
        std::ranges::copy(init, array.mutable_data());
        return array;
      },
      "compute_init_dof_pos($self)\nfloat32 (num_dof_pos,): the model's initial DoF positions.");
}

}  // namespace tarvensim_python::model
