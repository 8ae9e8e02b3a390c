/*
 * Answers contact questions from Python for one model and one SceneData: how many contacts each
 * world has, whether given pairs touch, and which geometries touch a given one. Every call takes
 * the geometry tables from the model and builds a ContactQuery over the state of each world it
 * reads, so no result is kept between calls. Arguments are converted and checked before the worlds
 * are opened. The first two questions cover all worlds of the data, the last just a single world.
 */
#include "elements/contact/contact_query.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "binding_kit/unknown_name.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "elements/geom/geom.hpp"
#include "elements/typed_output.hpp"
#include "elements/world_values.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/query/contact_query.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_collision::query::ContactQuery;
using tarvensim_collision::query::QueryError;
using tarvensim_core::data::InstanceState;
using tarvensim_hl::model::apparent::ApparentModel;

[[noreturn]] void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

const model::PySceneModel& query_model(const PyContactQuery& query) { return scene_model_of(query.model); }

const ApparentModel& apparent_of(const PyContactQuery& query) {
  return query_model(query).model().store().get<ApparentModel>();
}

/// The geometries that have a collider range, as SceneModel.num_geoms counts them.
std::size_t num_geoms(const PyContactQuery& query) {
  // The smaller size wins, so an index below the result is valid in both tables. With 5 geometries
  // and 3 range entries the count is 3, and index 3 is out of range.
  const ApparentModel& apparent = apparent_of(query);
  return std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
}

// An error of the query itself is reported as a fault, apart from the ValueErrors that the
// argument checks raise.
[[noreturn]] void fault_on(const QueryError& error) { tarven_utils::fault(error.message()); }

py::array_t<std::uint32_t> num_contacts(const PyContactQuery& query) {
  const auto& data = query.data.cast<const data::PySceneData&>();
  const ApparentModel& apparent = apparent_of(query);
  // The empty extra shape leaves one cell per world, which is why only out[0] is written.
  return build_typed_array<std::uint32_t>(data, {}, [&](std::span<std::uint32_t> out, const InstanceState& world) {
    out[0] = static_cast<std::uint32_t>(ContactQuery(apparent, world).num_contacts());
  });
}

/// The pairs, two indices per pair, from any (N, 2) array-like of ints (a uint32 or
/// int64 array, a list of pairs), each checked against the geometries before any world
/// is read.
std::vector<std::uint32_t> checked_pairs(const PyContactQuery& query, py::handle geom_pairs) {
  // NumPy would turn a string into an array of text without complaint, so strings and bytes are
  // refused before the conversion.
  if (PyUnicode_Check(geom_pairs.ptr()) || PyBytes_Check(geom_pairs.ptr())) {
    binding_kit::throw_expected(geom_pairs, "an (N, 2) array of geom indices", "geom_pairs");
  }
  const py::array array = py::module_::import("numpy").attr("asarray")(geom_pairs);
  const char kind = array.dtype().kind();
  // NumPy gives an empty list a float type, so an empty float array is let through here; a float
  // array with elements is not, and neither is a bool array. The shape is still checked below: an
  // empty (0, 2) array passes and yields no pairs, while a plain [] has one dimension and is
  // refused.
  if (kind != 'i' && kind != 'u' && !(kind == 'f' && array.size() == 0)) {
    binding_kit::throw_expected(geom_pairs, "an (N, 2) array of geom indices (ints)", "geom_pairs");
  }
  const std::vector<std::size_t> shape = binding_kit::shape_of(array);
  if (shape.size() != 2) {
    raise(PyExc_ValueError, fmt::format("geom_pairs must be a 2D array, got shape {}", binding_kit::shape_text(shape)));
  }
  // Checked apart from the number of dimensions, because the flat copy below loses the shape: a
  // (2, 3) array would otherwise be read as three pairs.
  if (shape[1] != 2) {
    raise(PyExc_ValueError,
          fmt::format("The last dimension of geom_pairs must be 2, got {}", binding_kit::shape_text(shape)));
  }
  // As int64, whatever the caller's dtype and layout: one copy, then the range check.
  const auto values = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!values) throw py::error_already_set();
  const std::size_t geoms = num_geoms(query);
  std::vector<std::uint32_t> pairs;
  pairs.reserve(static_cast<std::size_t>(values.size()));
  for (py::ssize_t i = 0; i < values.size(); ++i) {
    const std::int64_t geom = values.data()[i];
    // The negative test comes first, so the unsigned cast sees only non-negative values. It also
    // catches unsigned 64-bit input too large for int64, which has turned negative in the copy.
    if (geom < 0 || static_cast<std::uint64_t>(geom) >= geoms) {
      raise(PyExc_ValueError, fmt::format("geom index out of range: {}", geom));
    }
    pairs.push_back(static_cast<std::uint32_t>(geom));
  }
  return pairs;
}

// The pairs are checked once and then reused for every world, so a bad index raises before any
// result is written.
py::array_t<bool> is_colliding(const PyContactQuery& query, binding_kit::ArrayLikeArg geom_pairs) {
  const std::vector<std::uint32_t> pairs = checked_pairs(query, geom_pairs);
  const auto& data = query.data.cast<const data::PySceneData&>();
  const ApparentModel& apparent = apparent_of(query);
  // The pairs are stored flat, two entries each: [[0, 1], [2, 5]] becomes 0, 1, 2, 5, and pair 1
  // is read from positions 2 and 3. Half the length is therefore the number of answers per world.
  return build_typed_array<bool>(data, {pairs.size() / 2}, [&](std::span<bool> out, const InstanceState& world) {
    // Built once per world and shared by all pairs of that world.
    const ContactQuery contacts(apparent, world);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint32_t a = pairs[2 * i];
      const std::uint32_t b = pairs[2 * i + 1];
      // One geometry cannot collide with itself.
      if (a == b) {
        out[i] = false;
        continue;
      }
      const auto answer = contacts.is_colliding(a, b);
      if (!answer) fault_on(answer.error());
      out[i] = *answer;
    }
  });
}

/// The geometry index `geom` names: a `Geom` of this model, a geometry name or an index.
std::size_t geom_argument(const PyContactQuery& query, py::handle geom) {
  if (py::isinstance<geom::PyGeom>(geom)) {
    const auto& handle = geom.cast<const geom::PyGeom&>();
    // An index means nothing outside its model, so the uids of the two models must agree before
    // the handle's index is used.
    if (handle.scene_model().uid() != query_model(query).uid()) {
      raise(PyExc_ValueError, "geom belongs to another SceneModel");
    }
    return handle.index;
  }
  if (py::isinstance<py::str>(geom)) {
    const std::string name = binding_kit::name_text(geom);
    const auto& names = apparent_of(query).geom_names;
    const auto found = names.find(name);
    if (found == names.end()) {
      // Raised with the known names at hand, so the error can suggest a close one.
      binding_kit::raise_unknown_name(PyExc_ValueError, fmt::format("unknown geom name: {}", name), name,
                                      binding_kit::names_of(names));
    }
    return found->second;
  }
  // Bools are excluded because Python counts them as ints and True would mean geometry 1. A
  // negative number fails this test too and ends in the TypeError below, not in the range error.
  if (py::isinstance<py::int_>(geom) && !py::isinstance<py::bool_>(geom) && geom.cast<py::int_>() >= py::int_(0)) {
    const auto index = geom.cast<py::int_>();
    // Compared as Python integers, so a huge value such as 10**30 gets the range error without
    // first overflowing a C++ type. The cast below then fits, being smaller than the count.
    if (index >= py::int_(num_geoms(query))) {
      raise(PyExc_ValueError, fmt::format("geom index out of range: {}", std::string(py::str(py::handle(index)))));
    }
    return index.cast<std::size_t>();
  }
  binding_kit::throw_type_error("geom must be a Geom object, index or name");
}

py::array_t<std::uint32_t> contacting_geoms(const PyContactQuery& query,
                                            binding_kit::TypedArgument<"Geom | str | int"> geom) {
  const std::size_t index = geom_argument(query, geom);
  const auto& data = query.data.cast<const data::PySceneData&>();
  // The number of touching geometries depends on the contacts of one world, and the code below
  // reads only view[0], so data with a batch shape is refused.
  if (data.batched()) raise(PyExc_IndexError, "This API is not supported in batched data");
  // A set, so a geometry enters the result once however often it is reported.
  std::unordered_set<std::uint64_t> found;
  {
    // The block ends the reader and its view before the result is sorted and copied; found is
    // declared outside so that it outlives them.
    internal::CellReader reader(*data.cell);
    internal::ReadView view(std::span(reader.worlds()), data.indices);
    const auto collected = ContactQuery(apparent_of(query), view[0]).collect_contacting_geoms(index, found);
    if (!collected) fault_on(collected.error());
  }
  // A hash set has no useful order, so its entries are copied and sorted: 7, 2 and 5 come out as
  // 2, 5, 7. The copy also narrows the 64-bit entries to the 32-bit type of the returned array.
  std::vector<std::uint32_t> sorted(found.begin(), found.end());
  std::ranges::sort(sorted);
  py::array_t<std::uint32_t> out(static_cast<py::ssize_t>(sorted.size()));
  std::ranges::copy(sorted, out.mutable_data());
  return out;
}

// Checks the data against the model once, so the query's methods can cast the stored object
// without repeating that check. The query keeps both Python objects and therefore keeps them
// alive.
PyContactQuery get_contact_query(const py::object& scene_model, binding_kit::SceneDataArg data) {
  data_argument(data, scene_model_of(scene_model));
  return PyContactQuery{scene_model, py::reinterpret_borrow<py::object>(data)};
}

}  // namespace

void add_contact_query(py::module_& module) {
  binding_kit::class_<PyContactQuery> cls(module, "ContactQuery",
                                          "The contacts of the last step in the worlds of one SceneData.\n\n"
                                          "Made by SceneModel.get_contact_query; every call reads the worlds afresh.");
  cls.def_property_readonly("num_contacts", &num_contacts,
                            "NDArray[uint32]: data.shape, the number of contacts in each world.\n"
                            "A new array on every read, counted from the worlds' last step.");
  cls.def("is_colliding", &is_colliding, py::arg("geom_pairs"),
          "is_colliding($self, geom_pairs)\nWhether each pair of geometries (N, 2 geom indices: an int array of any\n"
          "dtype, or a list of pairs) touches in each world: bool, shape (*data.shape, N). A pair naming one geometry twice is False.");
  cls.def(
      "contacting_geoms", &contacting_geoms, py::arg("geom"),
      "contacting_geoms($self, geom)\nThe geometries touching `geom` (a Geom, name or index) in the single world\n"
      "of data, ascending (uint32). Empty unless SceneModel.reports.contacting_geoms was on during the last step.\n\n"
      "Raises:\n    KeyError: \"unknown geom name: {}\" for a name no geometry has, also a ValueError\n"
      "        (NameValueError); the closest name is added as a note.");
  // Extends the existing SceneModel class, which must have been added to the module earlier.
  auto scene_model = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  scene_model.def("get_contact_query", &get_contact_query, py::arg("data"),
                  "get_contact_query($self, data)\nA ContactQuery over this model and `data`.");
}

}  // namespace tarvensim_python::elements
