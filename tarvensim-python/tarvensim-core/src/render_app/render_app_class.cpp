/*
 * Binds the Python class `RenderApp` to the `PyRenderApp` record. Construction parses the
 * arguments and starts the client, `launch` records the model and instance count that `get_camera`
 * and `set_scene_vis` consult later, and `sync` sends frames. Members that touch the record take
 * its borrow flag, shared to read and exclusive to change, and then look for the client. Once the
 * app is closed, the camera and visibility members quietly do nothing or return None. Handles such
 * as `opt` and `ui` are made around the Python object itself, so they act on the same record.
 */
#include <limits>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/camera/camera.hpp"
#include "model/scene_model.hpp"
#include "render_app/camera.hpp"
#include "render_app/errors.hpp"
#include "render_app/gizmos.hpp"
#include "render_app/image.hpp"
#include "render_app/launch.hpp"
#include "render_app/log_level.hpp"
#include "render_app/render_app.hpp"
#include "render_app/render_opt.hpp"
#include "render_app/sync.hpp"
#include "render_app/ui.hpp"
#include "render_app/widgets/render_widgets.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

std::optional<std::uint32_t> fps_of(py::handle value) {
  const std::optional<std::size_t> fps = binding_kit::extract_optional_usize(value, "fps");
  // Compared at full width before the cast: 4294967296 would otherwise narrow to a frame rate of
  // 0.
  if (fps && *fps > std::numeric_limits<std::uint32_t>::max()) {
    PyErr_SetString(PyExc_OverflowError, "argument 'fps': out of range integral type conversion attempted");
    throw py::error_already_set();
  }
  return fps ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*fps)) : std::nullopt;
}

namespace {

using binding_kit::ExclusiveBorrow;
using binding_kit::SharedBorrow;

// Converts the four arguments before starting anything, so a bad one raises with no service
// running. They are read in the order of the Python signature except that `fps` follows
// `headless`, and the first bad one is the one reported.
PyRenderApp construct(py::handle log_level, py::handle headless, py::handle fps, py::handle diagnostics) {
  const std::uint64_t level = log_level_argument(log_level);
  const bool no_window = binding_kit::extract_bool(headless, "headless");
  const std::optional<std::uint32_t> frame_rate = fps_of(fps);
  const bool render_diagnostics = binding_kit::extract_bool(diagnostics, "enable_render_diagnostics");
  return start_render_app(interactive_options(level, frame_rate, no_window, render_diagnostics));
}

/// The camera `index` of the launched model, or None when closed, not launched or past
/// the model's cameras.
binding_kit::TypedArgument<"Optional[RenderCamera]"> get_camera(const py::object& self, binding_kit::IntArg index) {
  // Converted ahead of the borrow, so a bad index raises even on a closed app.
  const std::size_t camera = binding_kit::extract_usize(index, "index");
  PyRenderApp& app = self.cast<PyRenderApp&>();
  const SharedBorrow borrow(app.borrow);
  // A closed app has no `ready` and one not yet launched holds None as its model; both must be
  // ruled out before the cast to `PySceneModel` below.
  if (!app.ready || app.ready->model.is_none()) return py::none();
  const auto* cameras = tarvensim::plugins::camera::cameras(app.ready->model.cast<const model::PySceneModel&>().model());
  // The pointer may be null, so it is tested before the size. With two cameras, index 2 gives None
  // and not an IndexError.
  if (cameras == nullptr || camera >= cameras->cameras.size()) return py::none();
  // The index was checked against the model recorded now; a later `launch` may replace that model,
  // and this check does not cover the new one.
  return py::cast(PyRenderCamera{self, camera, 0});
}

/// Every index names an instance of the last launch (of `batch` instances).
void require_instances(const std::vector<std::size_t>& scenes, std::size_t batch) {
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // Stops at the first bad entry: for a batch of 4, [0, 4] passes position 0 and raises
    // "indices[1]: 4 is out of range". An empty list passes.
    if (scenes[i] < batch) continue;
    PyErr_SetString(PyExc_IndexError,
                    fmt::format("indices[{}]: {} is out of range for the {} instances launched (an index is "
                                "an int in [0, {}))",
                                i, scenes[i], batch, batch)
                        .c_str());
    throw py::error_already_set();
  }
}

// None leaves `index` empty, which selects the system camera. For a scene camera just its index is
// handed to the client, not the camera object.
void set_main_camera(PyRenderApp& app, binding_kit::TypedArgument<"Optional[tarvensim.Camera]"> camera) {
  std::optional<std::size_t> index;
  if (!camera.is_none()) index = binding_kit::extract_instance<elements::camera::PyCamera>(camera, "camera").index;
  const ExclusiveBorrow borrow(app.borrow);
  auto* client = app.client_if_open();
  // A closed app ignores the call, but the argument's type has been checked by then.
  if (client == nullptr) return;
  // The client returns false for an index it does not accept, and that becomes the Python error.
  if (!client->set_main_camera(index)) raise(invalid_argument_error(), "invalid scene camera index");
}

bool exit_app(PyRenderApp& app, py::handle exc_type) {
  {
    // The inner scope gives the borrow back as soon as the close is over. If `close` throws, its
    // exception leaves `__exit__` and the comparison below is not reached.
    const ExclusiveBorrow borrow(app.borrow);
    app.close();
  }
  // True tells Python to swallow the exception. This is an identity test, so a subclass of
  // RenderClosedError still propagates, and a block that ended normally passes None and gets
  // False.
  return exc_type.is(render_closed_error());
}

// Also true while the record still holds its client, when the service finished by itself; a true
// result therefore does not mean that `close` has released the client and the model.
bool is_closed(PyRenderApp& app) {
  const SharedBorrow borrow(app.borrow);
  auto* client = app.client_if_open();
  return client == nullptr || client->runner().is_finished();
}

constexpr const char* kClassDoc =
    "The RenderApp class is responsible for rendering the simulation scene.\n\n"
    "It loads models into a render window (or a headless renderer) with `launch`, updates their transformations "
    "frame by frame with `sync` and renders them, bringing back the input of the window.";

constexpr const char* kInitDoc =
    "RenderApp(log_level=\"WARN\", headless=False, fps=None, enable_render_diagnostics=False)\n"
    "Start a render app.\n\n"
    "Args:\n    log_level (str | int): \"error\", \"warn\", \"info\", \"debug\" or \"trace\" (any letter case), or 1\n"
    "        (error) to 5 (trace); anything else raises ValueError.\n"
    "    headless (bool): Render without a window.\n    fps (Optional[int]): Frame-rate target.\n"
    "    enable_render_diagnostics (bool): Switch on the renderer's GPU diagnostics.";

void def_lifecycle(binding_kit::class_<PyRenderApp>& cls) {
  // The default "WARN" takes the same path as a caller's text: letter case is ignored and the code
  // becomes 3.
  cls.def(py::init(&construct), py::arg("log_level") = "WARN", py::arg("headless") = false,
          py::arg("fps") = py::none(), py::arg("enable_render_diagnostics") = false, kInitDoc);
  cls.def(
      "close",
      [](PyRenderApp& app) {
        // Held during the whole wait for the service, which runs without the interpreter lock.
        // Another thread that calls a borrowing member meanwhile gets RuntimeError instead of a
        // half-closed app.
        const ExclusiveBorrow borrow(app.borrow);
        app.close();
      },
      "close($self)\nClose the render app and release its backend resources.\n\n"
      "Calling this method more than once has no effect. Other Python threads run while it\n"
      "waits for the render service; a signal (Ctrl-C) gives the wait up and raises the\n"
      "handler's exception, the app closed and a service that did not end left running.");
  cls.def(
      "__enter__",
      [](const py::object& self) {
        // Taken just as a check, and given back on return: entering fails while another member is
        // changing the app. Whether the app is open is not tested here.
        const ExclusiveBorrow borrow(self.cast<PyRenderApp&>().borrow);
        return self;
      },
      "__enter__($self)");
  cls.def(
      "__exit__",
      [](PyRenderApp& app, binding_kit::TypedArgument<"Optional[type[BaseException]]"> exc_type,
         binding_kit::TypedArgument<"Optional[BaseException]">,
         binding_kit::TypedArgument<"Optional[types.TracebackType]">) { return exit_app(app, exc_type); },
      py::arg("exc_type"), py::arg("_exc_val"), py::arg("_exc_tb"),
      "__exit__($self, exc_type, _exc_val, _exc_tb)\nClose the app; a RenderClosedError leaves the block quietly.");
  cls.def_property_readonly("is_closed", &is_closed,
                            "bool: True when the app was closed or its render service has finished.");
}

void def_frames(binding_kit::class_<PyRenderApp>& cls) {
  cls.def(
      "launch",
      [](PyRenderApp& app, py::handle model, py::handle batch, py::handle offsets, py::handle settings) {
        // The arguments are passed on unconverted, so `launch` reads them with the exclusive
        // borrow already held. An omitted `render_settings` arrives as Ellipsis, which keeps it
        // distinct from None.
        const ExclusiveBorrow borrow(app.borrow);
        launch(app, model, batch, offsets, settings);
      },
      py::arg("model"), py::arg("batch") = 1, py::arg("render_offset") = py::none(),
      py::arg("render_settings") = py::ellipsis(),
      "launch($self, model, batch=1, render_offset=None, render_settings=...)\n"
      "Load a model into the render app.\n\n"
      "Args:\n    model (SceneModel): The model to show.\n    batch (int): The number of instances (worlds).\n"
      "    render_offset (Optional[List[List[float]]]): One [x, y, z] offset per instance.\n"
      "    render_settings (RenderSettings): The global render settings.");
  cls.def(
      "sync",
      [](PyRenderApp& app, binding_kit::SceneDataArg data, py::handle wait) {
        // Covers the entire sync, so a borrowing member reached while it runs raises RuntimeError.
        const ExclusiveBorrow borrow(app.borrow);
        sync(app, data, wait);
      },
      py::arg("data"), py::arg("wait") = false,
      "sync($self, data, wait=False)\nSend one frame and bring back the input events.\n\n"
      "Args:\n    data (Optional[SceneData | NDArray[float32]]): The worlds, or link poses (instances, links, 7).\n"
      "    wait (bool): Block until all pending capture tasks are complete.");
}

void def_scene_controls(binding_kit::class_<PyRenderApp>& cls) {
  cls.def("set_main_camera", &set_main_camera, py::arg("camera"),
          "set_main_camera($self, camera)\nDraw the window with a scene camera, or with None the system camera.");
  cls.def("get_camera", &get_camera, py::arg("index"),
          "get_camera($self, index)\nThe camera `index` of the launched model, or None.");
  cls.def(
      "set_all_scene_vis",
      [](PyRenderApp& app, binding_kit::BoolArg visible) {
        const bool shown = binding_kit::extract_bool(visible, "visible");
        const ExclusiveBorrow borrow(app.borrow);
        if (auto* client = app.client_if_open()) client->set_all_scenes(shown);
      },
      py::arg("visible"), "set_all_scene_vis($self, visible)\nShow or hide all instances.");
  cls.def(
      "set_scene_vis",
      [](PyRenderApp& app, binding_kit::IndicesArg indices, binding_kit::BoolArg visible) {
        // The indices are copied into a vector before the borrow, so the later check and the
        // client work on the same fixed values.
        std::vector<std::size_t> scenes = binding_kit::extract_index_list(indices, "indices", "instance indices");
        const bool shown = binding_kit::extract_bool(visible, "visible");
        const ExclusiveBorrow borrow(app.borrow);
        auto* client = app.client_if_open();
        if (client == nullptr) return;
        // Before the first launch `batch` is 0 and the check would refuse any index, so it is
        // skipped and the indices go to the client as given.
        if (!app.ready->model.is_none()) require_instances(scenes, app.ready->batch);
        client->set_batch_scenes(std::move(scenes), shown);
      },
      py::arg("indices"), py::arg("visible"), "set_scene_vis($self, indices, visible)\nShow or hide those instances; an index past the instances of the\n"
      "launch raises IndexError.");
}

void def_handles(binding_kit::class_<PyRenderApp>& cls) {
  cls.def("create_image", &create_image, py::arg("pixels"), py::arg("is_srgb") = true, py::arg("keep_in_cpu") = true,
          "create_image($self, pixels, is_srgb=True, keep_in_cpu=True)\n"
          "Create an image from uint8 pixels of shape (height, width, 3 or 4).");
  cls.def("get_texture_image", &get_texture_image, py::arg("name"),
          "get_texture_image($self, name)\nThe image of the launched model's dynamic texture `name`.");
  // Each access makes a new handle around `self`. The record is not read, so no borrow is taken
  // and the handle can be fetched on a closed app or while another member runs.
  cls.def_property_readonly(
      "opt", [](const py::object& self) { return RenderOpt{self}; }, "RenderOpt: The options of the render app.");
  cls.def_property_readonly(
      "ui", [](const py::object& self) { return RenderUI{self}; }, "RenderUI: The user controls of the render app.");
  cls.def_property_readonly(
      "gizmos", [](const py::object& self) { return PyRenderGizmos{self}; },
      "RenderGizmos: Draw debug shapes and switch the scene's gizmos, sent with the next sync.");
  cls.def_property_readonly(
      "input",
      [](PyRenderApp& app) {
        // Returns the one object kept in the record. `close` empties `ready` and leaves `input`
        // alone, so it stays readable afterwards.
        const SharedBorrow borrow(app.borrow);
        return app.input;
      },
      "Input: The input events of the last sync.");
  cls.def_property_readonly(
      "widgets", [](const py::object& self) { return widgets::PyRenderWidgets{self}; },
      "RenderWidgets: The widgets of the render window.");
  cls.def_property_readonly(
      "system_camera",
      [](const py::object& self) {
        // Nothing is read from the record here, yet unlike `opt` this property fails while another
        // member holds the app exclusively.
        const SharedBorrow borrow(self.cast<PyRenderApp&>().borrow);
        return PySystemCamera{self};
      },
      "SystemCamera: The system camera of the render app.");
}

}  // namespace

void add_render_app(py::module_& module) {
  // The record owns Python objects (the input, the model, the control callables). Garbage
  // collector support lets a cycle be freed, such as a callable that refers back to its app.
  binding_kit::class_<PyRenderApp> cls(module, "RenderApp", kClassDoc, binding_kit::gc_support<PyRenderApp>());
  // One handler serves all apps, since it walks the set of live records. It runs in the child
  // because a fork copies just the calling thread and leaves the service threads behind.
  py::module_::import("os").attr("register_at_fork")(py::arg("after_in_child") =
                                                         binding_kit::function(&close_apps_inherited_by_fork));
  def_lifecycle(cls);
  def_frames(cls);
  def_scene_controls(cls);
  def_handles(cls);
}

}  // namespace tarvensim_python::render_app
