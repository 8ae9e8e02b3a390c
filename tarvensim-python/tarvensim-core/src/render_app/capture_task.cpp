/*
 * Hands a client's asynchronous capture to Python as a handle that is polled and gives up its
 * image at most once. new_capture_task pairs the client's task with the app object it belongs to.
 * state and take_image borrow that app, reach the captures kept in its open client and ask them
 * about the task. A finished result becomes either a CPU image converted here or a reference to a
 * camera target buffer, and the handle then drops its task, which closes it.
 */
#include "render_app/capture_task.hpp"

#include <algorithm>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"
#include "render_app/image.hpp"
#include "render_app/render_app.hpp"
#include "tarven_render/capture/captures.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

namespace capture = tarven_render::capture;

[[noreturn]] void raise_runtime(const std::string& message) {
  PyErr_SetString(PyExc_RuntimeError, message.c_str());
  throw py::error_already_set();
}

/// A captured picture as 8-bit RGBA (grey copied into the colour channels, opaque
/// unless the picture has alpha), sRGB and kept on the CPU.
tarven_render::asset::image::Image local_image(const capture::DynImage& picture) {
  // The width is widened first, so the product is computed in std::size_t and not in the narrower
  // type of the dimensions.
  const std::size_t n = std::size_t{picture.width} * picture.height;
  tarven_render::asset::image::Pixels pixels{picture.width, picture.height, 4, std::vector<std::uint8_t>(4 * n)};
  // Source pixels are packed by their own channel count, target pixels always by 4: in a
  // two-channel picture, pixel 5 is read from byte 10 and written from byte 20.
  const std::size_t stride = capture::channels(picture.layout);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* source = picture.pixels.data() + stride * i;
    std::uint8_t* target = pixels.bytes.data() + 4 * i;
    switch (picture.layout) {
      case capture::PixelLayout::Rgba8:
        std::copy_n(source, 4, target);
        break;
      case capture::PixelLayout::Luma8:
        // A grey value of 90 becomes 90, 90, 90, 255.
        std::fill_n(target, 3, source[0]);
        target[3] = 255;
        break;
      case capture::PixelLayout::LumaA8:
        // The pair 90, 40 becomes 90, 90, 90, 40: the second source byte is the alpha, not a
        // colour.
        std::fill_n(target, 3, source[0]);
        target[3] = source[1];
        break;
    }
  }
  return {.pixels = std::move(pixels), .texture_descriptor = std::nullopt, .is_srgb = true, .keep_in_cpu = true};
}

/// The client's captures of an open app, or null once it is closed.
capture::Captures* captures_of(const PyCaptureTask& task) {
  auto* client = task.app.cast<PyRenderApp&>().client_if_open();
  return client == nullptr ? nullptr : &client->states().require_mut<capture::Captures>();
}

const char* state(const PyCaptureTask& task) {
  // Reading the status needs only a shared borrow; take_image takes an exclusive one because it
  // changes the captures and the handle.
  const binding_kit::SharedBorrow borrow(task.app.cast<PyRenderApp&>().borrow);
  const capture::Captures* captures = captures_of(task);
  // Both tests must come before the status lookup, which dereferences the client's captures and
  // the optional task.
  if (captures == nullptr || !task.task) return "closed";
  return capture::status_name(captures->status(task.task->id()));
}

binding_kit::TypedArgument<"Optional[Image]"> take_image(PyCaptureTask& task) {
  const binding_kit::ExclusiveBorrow borrow(task.app.cast<PyRenderApp&>().borrow);
  capture::Captures* captures = captures_of(task);
  if (captures == nullptr) raise_runtime("The render app has been closed");
  if (!task.task) raise_runtime("The capture task has been closed");
  capture::TakeOutcome outcome = captures->try_take(*task.task);
  // The task stays in the handle, so the caller can simply try again later.
  if (std::holds_alternative<capture::NotReady>(outcome)) return py::none();
  if (std::holds_alternative<capture::TaskClosed>(outcome)) raise_runtime("The capture task has been closed");
  auto& result = std::get<capture::CaptureResult>(outcome);
  if (auto* error = std::get_if<capture::CaptureResult::Error>(&result.value)) {
    raise_runtime("Capture failed: " + error->message);
  }
  py::object image;
  if (auto* picture = std::get_if<capture::DynImage>(&result.value)) {
    image = py::cast(PyImage{PyImage::Local{local_image(*picture)}});
  } else {
    // No pixels are copied here: the image keeps the buffer's index and a reference to the app
    // that owns the target.
    image = py::cast(PyImage{PyImage::CameraTarget{std::get<capture::CaptureResult::Buffer>(result.value).index, task.app}});
  }
  // Reached only once the Python image exists. From here on state answers "closed" and a further
  // take_image raises.
  task.task.reset();
  return image;
}

}  // namespace

CaptureTaskObject new_capture_task(capture::CaptureTask task, const py::object& app) {
  return py::cast(PyCaptureTask{std::move(task), app});
}

void add_capture_task(py::module_& module) {
  // The handle holds a strong reference to the app, so that member is declared to Python's garbage
  // collector, which can then follow cycles running through it.
  binding_kit::class_<PyCaptureTask> cls(module, "CaptureTask", "", binding_kit::gc_members<&PyCaptureTask::app>());
  elements::refuse_construction(cls, "CaptureTask");
  cls.def_property_readonly("state", &state,
                            "str: The state of the task: \"pending\" while the capture is processing, \"done\" when "
                            "it completed and the result can be taken, \"closed\" when the result has been received "
                            "or the task was dropped by the remote side.");
  cls.def("take_image", &take_image,
          "take_image($self)\nTry take the image from the capture task.\n\n"
          "A successful capture returns the image and closes the task; otherwise None is returned and the state "
          "stays.\n\nRaises:\n    RuntimeError: If the task is closed or some internal error happened.");
}

}  // namespace tarvensim_python::render_app
