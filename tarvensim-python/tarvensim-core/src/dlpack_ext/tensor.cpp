/*
 * Makes the Python `Tensor` from a captured camera image and exports it as a DLPack capsule.
 * image_to_tensor reads the export buffer through the app's client and stores it beside the app
 * object; to_dlpack later goes back to that app for its CUDA context, so the two steps share the
 * app and each borrows it while working. Shape, stride and element count all derive from
 * logical_shape, whichever layout tag the buffer carries.
 */
#include "dlpack_ext/tensor.hpp"

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/fix_import.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "dlpack_ext/dlpack_capsule.hpp"
#include "elements/element_support.hpp"
#include "render_app/image.hpp"
#include "render_app/render_app.hpp"

namespace tarvensim_python::dlpack_ext {

namespace py = pybind11;

namespace {

constexpr const char* kTensorDoc =
    "This struct records metadata for a GPU buffer. By convention, it is referred to as a `tensor`.\n\n"
    "Direct data manipulation is not supported: the object is meant to be packaged into a DLPack tensor "
    "with `to_dlpack()`.";

constexpr const char* kImageToTensorDoc =
    "Converts into a PyTensor intermediate object.\n\n"
    "The object is a bridge to machine-learning frameworks: it has no mathematical operations and gives no "
    "access to the data. Frameworks use it through `.to_dlpack()`. It keeps a reference to the GPU buffer "
    "until consumed.\n\n"
    "Returns:\n    Optional[Tensor]: the intermediate tensor object if successful, None otherwise.";

constexpr const char* kToDlpackDoc =
    "Exports the tensor as a DLPack PyCapsule with a Channels-Last physical layout.\n\n"
    "The logical view is NCHW over NHWC memory (strides [C*H*W, 1, W*C, C]), elements float32.\n"
    "Ownership: before consumption the capsule owns the memory and frees it when deleted; after "
    "consumption (for example by a framework's DLPack import) ownership belongs to the framework.";

const char* platform_name(gpu_ext::Platform platform) {
  switch (platform) {
    case gpu_ext::Platform::Unsupported:
      return "Unsupported";
    case gpu_ext::Platform::Windows:
      return "Windows";
    case gpu_ext::Platform::Linux:
      return "Linux";
  }
  return "Unsupported";
}

// Prints the sides in the tag's own order, so an error shows the shape as the buffer states it and
// not the reordered logical one.
std::string shape_debug(const gpu_ext::DataShape& shape) {
  if (const auto* nhwc = std::get_if<gpu_ext::Nhwc>(&shape))
    return fmt::format("Nhwc({}, {}, {}, {})", nhwc->n, nhwc->h, nhwc->w, nhwc->c);
  const auto& nchw = std::get<gpu_ext::Nchw>(shape);
  return fmt::format("Nchw({}, {}, {}, {})", nchw.n, nchw.c, nchw.h, nchw.w);
}

// The buffer's description is checked before the app is touched, so a bad buffer raises its own
// message even when CUDA is absent.
py::object to_dlpack(PyTensor& tensor) {
  const gpu_ext::ExportBuffer& buffer = tensor.buffer;
  if (buffer.platform == gpu_ext::Platform::Unsupported)
    raise_exception(fmt::format("Unsupported platform  : {}", platform_name(buffer.platform)));
  // A missing handle object reads as 0 and so shares the error of a raw handle that is 0; past the
  // next check buffer.handle can be dereferenced.
  const std::intptr_t raw_handle = buffer.handle ? buffer.handle->raw_handle() : 0;
  if (raw_handle == 0) raise_exception(fmt::format("Invalid handle  : {:x}", raw_handle));
  if (buffer.size == 0) raise_exception(fmt::format("Invalid buffer size  : {}", buffer.size));
  const std::array<std::int64_t, 4> nchw = logical_shape(buffer.shape);
  for (const std::int64_t side : nchw)
    if (side == 0) raise_exception(fmt::format("Invalid buffer shape : {}", shape_debug(buffer.shape)));
  auto& app = tensor.app.cast<render_app::PyRenderApp&>();
  // Exclusive because an import can initialise the driver and change the context's cache; held
  // until the capsule is built.
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  if (!app.cuda) raise_exception("CUDA is not available, can not convert buffer to dlpack.");
  return create_f32_dlpack(*app.cuda->context, *buffer.handle, buffer.size, nchw);
}

// Gives None in three cases: the image is not a camera target, the app's client is closed, or the
// client has no export buffer for the target.
py::object image_to_tensor(binding_kit::TypedArgument<"Image"> py_image) {
  auto& image = binding_kit::extract_instance<render_app::PyImage>(py_image, "py_image");
  const auto* target = std::get_if<render_app::PyImage::CameraTarget>(&image.inner);
  if (!target) return py::none();
  auto& app = target->app.cast<render_app::PyRenderApp&>();
  // The borrow covers both the client lookup and the read of the buffer, since `client` points to
  // something the app owns.
  const binding_kit::SharedBorrow borrow(app.borrow);
  const auto* client = app.client_if_open();
  if (!client) return py::none();
  auto buffer = client->read_export_buffers(target->index);
  if (!buffer) return py::none();
  // The tensor takes its own reference to the app, so it stays usable after the image object is
  // gone.
  return py::cast(PyTensor{std::move(*buffer), target->app});
}

std::vector<std::int64_t> as_list(const std::array<std::int64_t, 4>& values) { return {values.begin(), values.end()}; }

void add_tensor(py::module_& module) {
  binding_kit::class_<PyTensor> cls(module, "Tensor", kTensorDoc, binding_kit::gc_members<&PyTensor::app>());
  elements::refuse_construction(cls, "Tensor");
  cls.def_property_readonly(
      "shape", [](const PyTensor& t) { return as_list(logical_shape(t.buffer.shape)); }, "list[int]: [N, C, H, W].");
  cls.def_property_readonly("dtype", [](const PyTensor&) { return "float32"; }, "str: The element type.");
  cls.def_property_readonly("device", [](const PyTensor&) { return "cuda:0"; }, "str: The device of the memory.");
  cls.def("dim", [](const PyTensor&) { return 4; }, "The number of dimensions.");
  cls.def("element_size", [](const PyTensor&) { return 4; }, "The bytes of one element.");
  cls.def(
      "numel",
      [](const PyTensor& t) {
        std::uint32_t count = 1;
        // Sides [2, 3, 4, 5] count 120. A zero side gives 0 here, while to_dlpack refuses such a
        // shape.
        for (const std::int64_t side : logical_shape(t.buffer.shape)) count *= static_cast<std::uint32_t>(side);
        return count;
      },
      "The number of elements.");
  cls.def(
      "stride", [](const PyTensor& t) { return as_list(channels_last_strides(logical_shape(t.buffer.shape))); },
      "The strides in elements, channels last: [C*H*W, 1, W*C, C].");
  cls.def("to_dlpack", &to_dlpack, kToDlpackDoc);
}

}  // namespace

// Nhwc(2, 4, 5, 3) and Nchw(2, 3, 4, 5) both become [2, 3, 4, 5]. Callers compute channels-last
// strides from this result for either tag.
std::array<std::int64_t, 4> logical_shape(const gpu_ext::DataShape& shape) {
  if (const auto* nhwc = std::get_if<gpu_ext::Nhwc>(&shape)) return {nhwc->n, nhwc->c, nhwc->h, nhwc->w};
  const auto& nchw = std::get<gpu_ext::Nchw>(shape);
  return {nchw.n, nchw.c, nchw.h, nchw.w};
}

py::module_ register_exper_submodule(py::module_& render) {
  py::module_ exper = render.def_submodule("_exper", "Experimental: batch images as DLPack tensors.");
  add_tensor(exper);
  binding_kit::def(exper, "image_to_tensor", &image_to_tensor, py::arg("py_image"), kImageToTensorDoc);
  // Takes the prefix from the parent's `__name__` at run time, so the table entry follows the name
  // the parent really has.
  binding_kit::fix_import(exper, py::cast<std::string>(render.attr("__name__")));
  return exper;
}

}  // namespace tarvensim_python::dlpack_ext
