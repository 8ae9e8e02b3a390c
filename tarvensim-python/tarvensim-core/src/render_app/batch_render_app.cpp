// `render_app_with_batch_render` of `tarvensim.render._exper`: a render app that renders
// every world into batch outputs, exports them as GPU buffers and carries a CUDA
// context to hand those buffers out as DLPack tensors.

#include <pybind11/pybind11.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "dlpack_ext/py_cuda_context.hpp"
#include "render_app/log_level.hpp"
#include "render_app/render_app.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

constexpr const char* kBatchDoc =
    "Create a batched rendering app. It exports camera-captured image data in batches\n"
    "and provides the raw GPU buffer directly for further usage.";

binding_kit::TypedArgument<"RenderApp"> render_app_with_batch_render(binding_kit::TypedArgument<"str | int"> log_level,
                                                                     binding_kit::BoolArg headless,
                                                                     binding_kit::TypedArgument<"Optional[int]"> fps) {
  const std::uint64_t level = log_level_argument(log_level);
  const bool no_window = binding_kit::extract_bool(headless, "headless");
  tarven_render::options::AppOptions options = interactive_options(level, fps_of(fps), no_window, false);
  options.interactive = false;
  options.batch_export = true;
  options.batch_outputs = true;
  PyRenderApp app = start_render_app(options);
  app.cuda = dlpack_ext::PyCudaContext::create();
  return py::cast(std::move(app));
}

}  // namespace

void add_batch_render_app(py::module_& exper) {
  binding_kit::def(exper, "render_app_with_batch_render", &render_app_with_batch_render, py::arg("log_level") = "WARN",
                   py::arg("headless") = false, py::arg("fps") = py::none(), kBatchDoc);
}

}  // namespace tarvensim_python::render_app
