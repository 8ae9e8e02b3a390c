/*
 * Gives Python the cameras of a model as a sequence that can also be searched by name, and
 * attaches it to SceneModel as a property. The manager holds only the model object. Camera and
 * manager objects come from the model's handle store, described by the two HandleKind values,
 * while names are looked up in the camera module's name index. A model without a camera module
 * behaves as one with zero cameras for lookups, but reaching its system camera is a fault.
 */
#include "elements/camera/camera_mgr.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/slice_items.hpp"
#include "binding_kit/typed_argument.hpp"
#include "binding_kit/unknown_name.hpp"
#include "elements/camera/camera.hpp"
#include "elements/camera/render_target.hpp"
#include "elements/element_support.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::camera {

namespace {

using model::PySceneModel;

// Tells the model's handle store how many cameras there are and how to make the object for one of
// them. A missing module counts as zero, so the length, the list and the indexing need no null
// test of their own.
const model::HandleKind kCameras{
    [](const PySceneModel& model) {
      const auto* module = tarvensim::plugins::camera::cameras(model.model());
      return module == nullptr ? std::size_t{0} : module->cameras.size();
    },
    [](const py::object& scene_model, std::size_t index) { return py::cast(PyCamera{scene_model, index}); }};

// One manager per model.
const model::HandleKind kCameraManager{
    [](const PySceneModel&) { return std::size_t{1}; },
    [](const py::object& scene_model, std::size_t) { return py::cast(PyCameraMgr{scene_model}); }};

/// The Camera objects of a SceneModel object, entry i for camera i (none for a
/// model without a camera module).
model::KindHandles camera_handles(const py::object& scene_model) {
  // The model object is passed along with the kind because each Camera made from it stores that
  // object as its owner.
  return scene_model.cast<const PySceneModel&>().handles(scene_model, kCameras);
}

// The manager kind has a count of one for every model, so entry 0 exists even when there are no
// cameras.
py::object manager_of(const py::object& scene_model) {
  return scene_model.cast<const PySceneModel&>().handles(scene_model, kCameraManager)[0];
}

py::list camera_list(const PyCameraMgr& manager) { return camera_handles(manager.model).list(); }

// An empty result, None in Python, stands for both an unknown name and a model without a camera
// module. get_item uses the same function and turns the empty result into an exception.
std::optional<std::size_t> get_index(const PyCameraMgr& manager, binding_kit::StrArg name_value) {
  // Read before the module is looked at, so an argument of the wrong type is refused even when the
  // model has no cameras.
  const std::string name = binding_kit::extract_name(name_value, "name");
  const auto* module = tarvensim::plugins::camera::cameras(scene_model_of(manager.model).model());
  if (module == nullptr) return std::nullopt;
  const auto found = module->name_index.find(name);
  if (found == module->name_index.end()) return std::nullopt;
  return static_cast<std::size_t>(found->second);
}

// Sets the Python error first and then throws the C++ exception that carries it; error_already_set
// needs a pending error.
[[noreturn]] void throw_index_error(const std::string& message) {
  PyErr_SetString(PyExc_IndexError, message.c_str());
  throw py::error_already_set();
}

// Tries integer, then string, then slice, and ends in a TypeError for other keys such as None or a
// float. The handles are fetched once at the top and serve all three branches.
py::object get_item(const PyCameraMgr& manager, py::handle key) {
  const model::KindHandles cameras = camera_handles(manager.model);
  // Python's bool is a kind of int, so without the second test True would select camera 1. With
  // it, a bool falls through every branch to the TypeError.
  if (PyIndex_Check(key.ptr()) && !PyBool_Check(key.ptr())) {
    // As a list is indexed: any integer (a NumPy one too), negative ones counted from the end.
    if (const auto index = binding_kit::list_position(key, cameras.size())) return cameras[*index];
    // Reached when the key has no position in the list. With 3 cameras, 2 and -1 both give the
    // last one, while 3 and -4 end here. The message prints the key as the caller wrote it, before
    // any counting from the end.
    throw_index_error(fmt::format("Camera index {} out of range (length: {})", std::string(py::str(key)),
                                  cameras.size()));
  }
  if (PyUnicode_Check(key.ptr())) {
    const std::string name = binding_kit::name_text(key);
    const std::optional<std::size_t> index = get_index(manager, key);
    if (!index) {
      // get_index does not tell why it found nothing, so the module is looked up again. Its names
      // serve to suggest a close match, and without a module the list of candidates is empty.
      const auto* module = tarvensim::plugins::camera::cameras(scene_model_of(manager.model).model());
      binding_kit::raise_unknown_name(PyExc_IndexError, fmt::format("Camera '{}' not found", name), name,
                                      module == nullptr ? std::vector<std::string>{}
                                                        : binding_kit::names_of(module->name_index));
    }
    return cameras.at(*index);
  }
  if (PySlice_Check(key.ptr())) {
    // The slice helper works on a plain vector of objects, so all handles are gathered in index
    // order first. For 5 cameras, [::2] picks cameras 0, 2 and 4.
    std::vector<py::object> all;
    for (std::size_t i = 0; i < cameras.size(); ++i) all.push_back(cameras[i]);
    return *binding_kit::get_slice_item(all, key);
  }
  binding_kit::throw_type_error("index must be int, str, or slice");
}

// The system camera is a field of the module and not an entry of its cameras vector, so the
// lookups above do not go through it. There is no empty answer to give for it, hence the fault
// where they report no camera.
tarvensim::plugins::camera::CameraModel& system_module(const PyCameraMgr& manager) {
  auto* module = tarvensim::plugins::camera::cameras_mut(manager.model.cast<PySceneModel&>().model_mut());
  if (module == nullptr) tarven_utils::fault("No cameras model.");
  return *module;
}

}  // namespace

void add_camera_mgr(py::module_& module) {
  binding_kit::class_<PyCameraMgr> cls(module, "CameraMgr", "The cameras of a scene model, by index, name or slice.",
                                       binding_kit::gc_members<&PyCameraMgr::model>());
  refuse_construction(cls, "CameraMgr");
  cls.def_property_readonly("cameras", &camera_list, "List[Camera]: All the cameras defined in the model.");
  cls.def_readonly("model", &PyCameraMgr::model, "SceneModel: The scene model that this camera manager belongs to.");
  cls.def("__len__", [](const PyCameraMgr& m) { return camera_handles(m.model).size(); });
  cls.def("__getitem__", &get_item, py::arg("index"),
          "__getitem__($self, index)\nThe camera of an index (int) or a name (str), or a list of cameras (slice).\n\n"
          "Args:\n    index (int or str or slice): an index (negative ones count from the end), a name or a slice.\n\n"
          "Raises:\n    IndexError: \"Camera index {} out of range (length: {})\".\n"
          "    KeyError: \"Camera '{}' not found\" for a name no camera has, also an IndexError\n"
          "        (NameIndexError); the closest name is added as a note.");
  cls.def("get_index", &get_index, py::arg("name"),
          "get_index($self, name)\nThe index of the camera with exactly this name, or None.");
  cls.def("tolist", &camera_list,
          "tolist($self)\nA new list of the cameras in index order.\n\nReturns:\n    list[Camera]: the cameras.");
  cls.def_property_readonly(
      "system_render_target",
      [](const PyCameraMgr& m) { return render_target_text(system_module(m).system_camera.render_target); },
      "str: \"window\" or \"image\", the render target of the system camera.");
  cls.def(
      "set_system_render_target",
      [](const PyCameraMgr& m, binding_kit::StrArg target, binding_kit::IntArg w, binding_kit::IntArg h) {
        // The arguments are parsed before the model is opened for a change, so a refused target or
        // size alters nothing.
        const std::uint64_t word = parse_render_target(target, w, h);
        system_module(m).system_camera.render_target = word;
      },
      py::arg("target"), py::arg("w") = kDefaultImageWidth, py::arg("h") = kDefaultImageHeight,
      "set_system_render_target($self, target, w=400, h=300)\nRenders the system camera to the window or to an\n"
      "image of w x h pixels. Set it before the render application is launched.");

  // SceneModel must already be in the module, since this fetches the existing class to add a
  // property to it; otherwise the attribute lookup raises.
  auto scene_model = py::reinterpret_borrow<binding_kit::class_<PySceneModel>>(module.attr("SceneModel"));
  scene_model.def_property_readonly(
      "cameras", [](const py::object& self) { return manager_of(self); }, "CameraMgr: The camera manager.");
}

}  // namespace tarvensim_python::elements::camera
