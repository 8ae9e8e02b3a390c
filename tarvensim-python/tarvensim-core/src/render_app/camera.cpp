#include "render_app/camera.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/real_number.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "render_app/capture_task.hpp"
#include "render_app/errors.hpp"
#include "render_app/optional_property.hpp"
#include "render_app/render_app.hpp"
#include "render_app/unit_rotation.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/capture/captures.hpp"
#include "tarven_render/command/tracked.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

PyRenderApp& record_of(const py::object& app) { return app.cast<PyRenderApp&>(); }

/// `value` as exactly N floats; the binding layer's errors name `name`. An error an
/// item's own conversion raises (KeyboardInterrupt among them) passes unchanged.
template <std::size_t N>
std::array<float, N> floats_of(py::handle value, const char* name) {
  return binding_kit::with_argument_name(name, [&] {
    if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
      binding_kit::throw_expected(value, "a sequence of float");
    }
    std::vector<py::object> items;
    for (py::handle item : py::iter(value)) items.push_back(py::reinterpret_borrow<py::object>(item));
    if (items.size() != N) {
      const std::string message = "argument '" + std::string(name) + "': expected a sequence of length " +
                                  std::to_string(N);
      PyErr_SetString(PyExc_ValueError, message.c_str());
      throw py::error_already_set();
    }
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      const std::optional<double> number = binding_kit::optional_real_number(items[i]);
      if (!number) binding_kit::throw_expected(value, "a sequence of float");
      out[i] = static_cast<float>(*number);
    }
    return out;
  });
}

float float_of(py::handle value, const char* name) {
  return binding_kit::with_argument_name(name, [&] {
    if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr())) binding_kit::throw_expected(value, "float");
    return value.cast<float>();
  });
}

constexpr const char* kHeadlessSystemCapture =
    "a headless render app draws no system camera view to capture; capture a scene camera instead";

/// A batch-export app fills export buffer `camera`; any other captures the scene camera.
CaptureTaskObject request_camera_capture(const PyRenderCamera& camera) {
  namespace capture = tarven_render::capture;
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  auto& client = app.client();
  const auto& options = client.states().require<tarven_render::command::Tracked<tarven_render::options::AppOptions>>();
  const capture::CaptureTarget target = options.value().batch_export
                                            ? capture::CaptureTarget{capture::BatchBuffer{camera.camera}}
                                            : capture::CaptureTarget{capture::SceneCamera{camera.scene, camera.camera}};
  return new_capture_task(client.states().require_mut<capture::Captures>().req_capture(target), camera.app);
}

/// A headless app draws no system camera: a capture of it would never be answered, and
/// is refused at once.
CaptureTaskObject request_system_capture(const PySystemCamera& camera) {
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  auto& client = app.client();
  if (client.states().require<tarven_render::command::Tracked<tarven_render::options::AppOptions>>().value().headless) {
    raise(other_render_error(), kHeadlessSystemCapture);
  }
  return new_capture_task(client.capture_system_camera(), camera.app);
}

void set_active(PyRenderCamera& camera, py::handle value) {
  const bool active = binding_kit::extract_bool(value, "flag");
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  auto* client = app.client_if_open();
  if (client == nullptr) return;
  if (!client->set_camera_active(camera.scene, camera.camera, active)) {
    raise(invalid_argument_error(), "invalid scene camera index");
  }
}

py::array_t<float> system_pose(const PySystemCamera& camera) {
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::SharedBorrow borrow(app.borrow);
  py::array_t<float> pose(7);
  std::fill_n(pose.mutable_data(), 7, 0.0f);
  if (const auto* client = app.client_if_open()) {
    const auto& mirror = client->states().require<tarven_render::camera::CameraStateManager>();
    const Eigen::Quaternionf& q = mirror.system_rotation;
    const std::array<float, 7> values{mirror.system_position.x(), mirror.system_position.y(),
                                      mirror.system_position.z(), q.x(), q.y(), q.z(), q.w()};
    std::copy(values.begin(), values.end(), pose.mutable_data());
  }
  return pose;
}

bool system_active(const PySystemCamera& camera) {
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::SharedBorrow borrow(app.borrow);
  const auto* client = app.client_if_open();
  return client != nullptr && client->states().require<tarven_render::camera::CameraStateManager>().system_active;
}

void set_system_active(PySystemCamera& camera, binding_kit::BoolArg value) {
  const bool active = binding_kit::extract_bool(value, "flag");
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  if (auto* client = app.client_if_open()) client->set_system_camera_active(active);
}

void set_pose(PySystemCamera& camera, binding_kit::ArrayLikeArg position, binding_kit::ArrayLikeArg rotation) {
  std::optional<Eigen::Vector3f> new_position;
  std::optional<std::array<float, 4>> new_rotation;
  if (!position.is_none()) {
    const auto p = floats_of<3>(position, "position");
    new_position = Eigen::Vector3f(p[0], p[1], p[2]);
  }
  if (!rotation.is_none()) new_rotation = floats_of<4>(rotation, "rotation");
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  auto* client = app.client_if_open();
  if (client == nullptr) return;
  std::optional<Eigen::Quaternionf> unit;
  if (new_rotation) unit = unit_rotation(*new_rotation);
  client->set_system_camera_pose(new_position, unit);
}

void set_view(PySystemCamera& camera, binding_kit::ArrayLikeArg lookat, binding_kit::FloatArg distance,
              binding_kit::FloatArg elevation, binding_kit::FloatArg azimuth) {
  const auto target = floats_of<3>(lookat, "lookat");
  const float orbit_distance = float_of(distance, "distance");
  const float up = float_of(elevation, "elevation");
  const float around = float_of(azimuth, "azimuth");
  if (!std::isfinite(orbit_distance) || !(orbit_distance > 0.0f)) {
    PyErr_SetString(PyExc_ValueError, "distance must be a positive finite value");
    throw py::error_already_set();
  }
  if (!std::isfinite(target[0]) || !std::isfinite(target[1]) || !std::isfinite(target[2]) || !std::isfinite(up) ||
      !std::isfinite(around)) {
    PyErr_SetString(PyExc_ValueError, "lookat, elevation, and azimuth must be finite values");
    throw py::error_already_set();
  }
  PyRenderApp& app = record_of(camera.app);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  if (auto* client = app.client_if_open()) {
    client->set_system_camera_view(Eigen::Vector3f(target[0], target[1], target[2]), orbit_distance, up, around);
  }
}

constexpr const char* kSetViewDoc =
    "set_view($self, lookat, distance, elevation, azimuth)\n"
    "Set the system camera from orbit/look-at view parameters.\n\n"
    "The camera looks at `lookat` from `distance` at the given angles. The renderer also updates its interactive\n"
    "orbit controls, so later mouse drags continue from the same view. This is the renderer's system camera, not a\n"
    "camera of the model.\n\n"
    "Args:\n    lookat: World point `[x, y, z]` the camera looks at.\n"
    "    distance (float): Orbit distance, positive and finite.\n"
    "    elevation (float): Degrees; negative values place the camera above `lookat` looking down, positive values\n"
    "        below it looking up.\n"
    "    azimuth (float): Degrees around the world Z axis.";

}  // namespace

void add_cameras(py::module_& module) {
  binding_kit::class_<PyRenderCamera> render_camera(module, "RenderCamera", "",
                                                    binding_kit::gc_members<&PyRenderCamera::app>());
  elements::refuse_construction(render_camera, "RenderCamera");
  render_camera.def("capture", &request_camera_capture,
                    "capture($self)\nRequest a capture from this camera.\n\n"
                    "The capture is asynchronous: query its result through the returned CaptureTask.");
  def_property(
      render_camera, "active", py::none(),
      binding_kit::function([](PyRenderCamera& camera, binding_kit::BoolArg value) { set_active(camera, value); }),
      "Activates or deactivates the camera.");

  binding_kit::class_<PySystemCamera> system_camera(module, "SystemCamera", "",
                                                    binding_kit::gc_members<&PySystemCamera::app>());
  elements::refuse_construction(system_camera, "SystemCamera");
  system_camera.def("capture", &request_system_capture,
                    "capture($self)\nRequest a capture from the system camera.\n\n"
                    "The capture is asynchronous: query its result through the returned CaptureTask.\n"
                    "A headless app has no system camera view: there it raises OtherRenderError.");
  def_property(system_camera, "pose", binding_kit::function(&system_pose), py::none(),
               "NDArray[float32]: The global pose of the system camera as a 7 element array in the "
               "format [pos_x, pos_y, pos_z, rot_i, rot_j, rot_k, rot_w].\n"
               "A new copy on every read: writing into it moves no camera. Move the camera "
               "with set_pose(position, rotation).");
  def_property(system_camera, "active", binding_kit::function(&system_active),
               binding_kit::function(&set_system_active), "bool: Whether the system camera is active.");
  system_camera.def("set_pose", &set_pose, py::arg("position") = py::none(), py::arg("rotation") = py::none(),
                    "set_pose($self, position=None, rotation=None)\nSet the global pose of the system camera.\n\n"
                    "Args:\n    position: Optional world position `[x, y, z]`.\n"
                    "    rotation: Optional world rotation quaternion `[i, j, k, w]`.");
  system_camera.def("set_view", &set_view, py::arg("lookat"), py::arg("distance"), py::arg("elevation"),
                    py::arg("azimuth"), kSetViewDoc);
}

}  // namespace tarvensim_python::render_app
