/*
 * Fills the render module by handing it to the add function of each part in turn, then creates the
 * experimental submodule and puts the batch-render function there.
 */
#include "render_app/register.hpp"

#include "dlpack_ext/tensor.hpp"
#include "render_app/basic.hpp"
#include "render_app/camera.hpp"
#include "render_app/capture_task.hpp"
#include "render_app/errors.hpp"
#include "render_app/gizmos.hpp"
#include "render_app/image.hpp"
#include "render_app/input.hpp"
#include "render_app/render_app.hpp"
#include "render_app/render_opt.hpp"
#include "render_app/ui.hpp"
#include "render_app/widgets/render_widgets.hpp"

namespace tarvensim_python::render_app {

namespace py = pybind11;

void fill_render(pybind11::module_& module) {
  add_render_app(module);
  add_input(module);
  add_errors(module);
  add_render_opt(module);
  add_render_ui(module);
  add_basic(module);
  add_gizmos(module);
  add_image(module);
  add_capture_task(module);
  add_cameras(module);
  widgets::add_render_widgets(module);
  widgets::register_widgets_submodule(module);
  // Has to come before the last call, which adds its function to this submodule and not to
  // `module`.
  py::module_ exper = dlpack_ext::register_exper_submodule(module);
  add_batch_render_app(exper);
}

}  // namespace tarvensim_python::render_app
