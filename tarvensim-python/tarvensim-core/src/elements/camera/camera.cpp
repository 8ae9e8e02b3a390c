/*
 * Exposes one camera of a model to Python as a small handle of model object and index. The getters
 * and setters go through record_of, which finds the record in the model's camera module on each
 * call, so the handle keeps no copy of a setting. Setters convert and check their arguments before
 * they touch that record, and a refused value leaves it as it was. Links are stored as indices and
 * turned back into Link objects on reading. get_pose takes another path: it reads the pose from
 * the worlds of a SceneData, not from the model.
 */
#include "elements/camera/camera.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/camera/render_target.hpp"
#include "elements/element_support.hpp"
#include "elements/rw_property.hpp"
#include "model/link.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/query/query.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::camera {

namespace {

using tarvensim::plugins::camera::Camera;
using tarvensim::plugins::camera::CameraData;
using tarvensim::plugins::camera::PositionTrack;
using tarvensim::plugins::camera::RotationTrack;
using tarvensim_core::data::InstanceState;

// Returns a mutable reference although the handle is const, because the settings belong to the
// model and not to the handle. The index is checked on every call: with 3 cameras, index 2 is the
// last that passes and 3 faults. The reference points into the module's own container, so use it
// at once and don't keep it.
Camera& record_of(const PyCamera& camera) {
  auto& cameras = camera_module(camera.model).cameras;
  if (camera.index >= cameras.size()) tarven_utils::fault(fmt::format("Camera index {} out of bounds", camera.index));
  return cameras[camera.index];
}

/// The Link object of a link index (the living one while it is held); None for no link.
py::object link_object(const PyCamera& camera, std::optional<std::uint64_t> link) {
  if (!link) return py::none();
  const model::KindHandles links = model::link_handles(camera.model);
  // The stored index is checked against the model's link handles, so one outside them cannot be
  // used to read past their end.
  return tarven_utils::at_checked(links, *link);
}

// Reads a Python number as a double and narrows it to float, with the argument's name at hand for
// a failed conversion. Callers must range-check the narrowed result, not the Python value: 1e-60
// becomes 0.0f here, and set_near_far then refuses it as a near plane.
float extract_f32(py::handle value, const char* name) {
  return binding_kit::with_argument_name(name, [&] {
    const double wide = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a legal number and the error marker of PyFloat_AsDouble, so only a pending
    // Python error tells a failure from a real -1.0.
    if (wide == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<float>(wide);
  });
}

// Both distances are read and checked as a pair before either is stored, so the record never gets
// a new near with an old far from this call. The comparison is made on floats: near 1.0 and far
// 1.00000001 both become 1.0f and are refused.
void set_near_far(const PyCamera& camera, binding_kit::FloatArg near_value, binding_kit::FloatArg far_value) {
  const float near = extract_f32(near_value, "near");
  const float far = extract_f32(far_value, "far");
  // Written so that NaN on either side is refused too.
  if (!(near > 0.0f && far > near)) {
    throw_value_error(fmt::format("Invalid near and far plane values. near = {}, far = {}",
                                  tarven_utils::text::display(near), tarven_utils::text::display(far)));
  }
  // Looked up only after the checks; from here on there are two plain assignments that cannot
  // fail.
  Camera& record = record_of(camera);
  record.znear = near;
  record.zfar = far;
}

// The single source of the mode texts: the getter returns them and set_position_track compares
// against them, so reading a mode and writing it back gives the same mode. The results are string
// literals and need no owner.
const char* position_track_text(PositionTrack mode) {
  switch (mode) {
    case PositionTrack::Free: return "free";
    case PositionTrack::FixedLocal: return "fixed_local";
    case PositionTrack::FixedWorld: return "fixed_world";
  }
  // Reached only when the stored value is none of the enumerators above.
  tarven_utils::fault("unknown position track mode");
}

// Works as position_track_text does, with one more mode: look_at_link exists for rotation only, so
// the position setter refuses that text.
const char* rotation_track_text(RotationTrack mode) {
  switch (mode) {
    case RotationTrack::Free: return "free";
    case RotationTrack::FixedLocal: return "fixed_local";
    case RotationTrack::FixedWorld: return "fixed_world";
    case RotationTrack::LookAtLink: return "look_at_link";
  }
  tarven_utils::fault("unknown rotation track mode");
}

// Compares the text with that of each mode and stores the first match. The match is exact, so
// "free" is accepted while "Free" or "fixed-local" ends in the ValueError with nothing stored.
void set_position_track(const PyCamera& camera, py::handle value) {
  const std::string text = binding_kit::extract_str(value, "track");
  // A new mode has to be added both here and to the switch in position_track_text; if it is
  // missing from this list, Python can read it but not set it.
  for (PositionTrack mode : {PositionTrack::Free, PositionTrack::FixedLocal, PositionTrack::FixedWorld}) {
    if (text == position_track_text(mode)) {
      record_of(camera).position_track = mode;
      return;
    }
  }
  throw_value_error(fmt::format("Invalid position track mode: {}", text));
}

// Stores the mode alone. The link that "look_at_link" refers to is a separate field, written by
// set_track_target_link, and neither setter changes or checks the other's field.
void set_rotation_track(const PyCamera& camera, py::handle value) {
  const std::string text = binding_kit::extract_str(value, "track");
  for (RotationTrack mode :
       {RotationTrack::Free, RotationTrack::FixedLocal, RotationTrack::FixedWorld, RotationTrack::LookAtLink}) {
    if (text == rotation_track_text(mode)) {
      record_of(camera).rotation_track = mode;
      return;
    }
  }
  throw_value_error(fmt::format("Invalid rotation track mode: {}", text));
}

// None empties the optional field; a Link has to come from this camera's model. The rotation mode
// stays as it is in both cases.
void set_track_target_link(const PyCamera& camera, py::handle value) {
  if (value.is_none()) {
    record_of(camera).track_target_link.reset();
    return;
  }
  const auto& link = binding_kit::extract_instance<model::PyLink>(value, "link");
  // Compares the two SceneModel objects by identity. A link index has a meaning only within its
  // own model, so index 2 of another model would silently name a different link here.
  if (!link.model.is(camera.model)) throw_value_error("link belongs to another SceneModel");
  // Keeps just the index, so the record holds no reference to the Python Link; link_object finds
  // the object again on reading.
  record_of(camera).track_target_link = link.index;
}

// Fills seven floats for each world, so data of shape (2, 3) gives an array of shape (2, 3, 7).
// The data argument is checked against this camera's model before a world is read.
py::array_t<float> get_pose(const PyCamera& camera, binding_kit::SceneDataArg data) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(camera.model));
  const std::size_t index = camera.index;
  return scene_data.build_array({7}, [index](std::span<float> out, const InstanceState& world) {
    const auto& poses = tarvensim_core::query::query<const CameraData&>(world).poses;
    // The index is valid for the model's camera list, but the poses come from the world's own
    // CameraData, so it is checked again here.
    const auto& pose = tarven_utils::at_checked(poses, index);
    for (int i = 0; i < 3; ++i) out[i] = pose.position[i];
    // The scalar part goes last: an identity rotation is written as 0, 0, 0, 1.
    out[3] = pose.rotation.x();
    out[4] = pose.rotation.y();
    out[5] = pose.rotation.z();
    out[6] = pose.rotation.w();
  });
}

}  // namespace

// Getters reach this through record_of just as setters do, so both use the model's mutable access.
tarvensim::plugins::camera::CameraModel& camera_module(const py::object& scene_model) {
  auto* module = tarvensim::plugins::camera::cameras_mut(scene_model.cast<model::PySceneModel&>().model_mut());
  if (module == nullptr) tarven_utils::fault("No cameras model in the world");
  return *module;
}

void add_camera(py::module_& module) {
  // The handle owns a reference to its model; naming that member lets Python's garbage collector
  // follow it when the two take part in a cycle.
  binding_kit::class_<PyCamera> cls(module, "Camera", "The Camera object in the scene.",
                                    binding_kit::gc_members<&PyCamera::model>());
  refuse_construction(cls, "Camera");
  cls.def_readonly("model", &PyCamera::model, "SceneModel: The scene model that this camera belongs to.");
  cls.def_readonly("index", &PyCamera::index,
                   "int: The index of the camera in the :func:`tarvensim.SceneModel.cameras`.");
  cls.def_property_readonly(
      "name", [](const PyCamera& c) { return record_of(c).name; }, "Optional[str]: The camera's name, or None.");
  // The record holds an optional link index; link_object turns it into a Link, or None when it is
  // empty.
  cls.def_property_readonly(
      "link", [](const PyCamera& c) { return link_object(c, record_of(c).link); },
      "Optional[Link]: The link the camera is attached to; None for a camera in world space.");
  cls.def_property_readonly(
      "fovy", [](const PyCamera& c) { return record_of(c).fovy; }, "float: The vertical field of view in degrees.");
  cls.def_property_readonly(
      "near_plane", [](const PyCamera& c) { return record_of(c).znear; }, "float: The near plane distance.");
  cls.def_property_readonly(
      "far_plane", [](const PyCamera& c) { return record_of(c).zfar; }, "float: The far plane distance.");
  cls.def("set_near_far", &set_near_far, py::arg("near"), py::arg("far"),
          "set_near_far($self, near, far)\nSets the near and far plane distances; needs 0 < near < far.");
  cls.def_property_readonly(
      "render_target", [](const PyCamera& c) { return render_target_text(record_of(c).render_target); },
      "str: \"window\" or \"image\".");
  cls.def(
      "set_render_target",
      [](const PyCamera& c, binding_kit::StrArg target, binding_kit::IntArg w, binding_kit::IntArg h) {
        // Parsed before the record is looked up, so a bad target or size raises with the old
        // render target still in place.
        const std::uint64_t word = parse_render_target(target, w, h);
        record_of(c).render_target = word;
      },
      py::arg("target"), py::arg("w") = kDefaultImageWidth, py::arg("h") = kDefaultImageHeight,
      "set_render_target($self, target, w=400, h=300)\nRenders to the window or to an image of w x h pixels.\n"
      "Set it before the render application is launched.");
  def_rw_property(cls, "depth_only", binding_kit::function([](const PyCamera& c) { return record_of(c).depth_only; }),
                  binding_kit::function([](const PyCamera& c, py::handle value) {
                    // Converted first, so a value that is not accepted as a bool leaves the
                    // setting alone.
                    const bool flag = binding_kit::extract_bool(value, "value");
                    record_of(c).depth_only = flag;
                  }),
                  "bool: Whether the camera renders depth only. Set it before the render application is launched.");
  def_rw_property(cls, "position_track", binding_kit::function([](const PyCamera& c) {
                    return position_track_text(record_of(c).position_track);
                  }),
                  binding_kit::function(&set_position_track),
                  "str: How the position follows the parent: \"free\", \"fixed_local\" or \"fixed_world\".");
  def_rw_property(
      cls, "rotation_track",
      binding_kit::function([](const PyCamera& c) { return rotation_track_text(record_of(c).rotation_track); }),
      binding_kit::function(&set_rotation_track),
      "str: How the rotation follows the parent: \"free\", \"fixed_local\", \"fixed_world\" or \"look_at_link\".");
  def_rw_property(cls, "track_target_link", binding_kit::function([](const PyCamera& c) {
                    return link_object(c, record_of(c).track_target_link);
                  }),
                  binding_kit::function(&set_track_target_link),
                  "Optional[Link]: The link a \"look_at_link\" camera looks at; None clears it.");
  cls.def("get_pose", &get_pose, py::arg("data"),
          "get_pose($self, data)\nThe world pose per world: (*data.shape, 7), rows [x, y, z, i, j, k, w].");
}

}  // namespace tarvensim_python::elements::camera
