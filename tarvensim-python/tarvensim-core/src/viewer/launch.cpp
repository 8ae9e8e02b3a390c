/*
 * Opens the interactive viewer from Python and blocks until it ends. The Python arguments are
 * checked first and reduced to a native argument set: a clone of the model, copies of the selected
 * state and a signal probe. The viewer then runs on that set without the interpreter lock.
 * Afterwards the lock is retaken, and a signal's exception is raised ahead of a launch failure.
 */
#include "viewer/launch.hpp"

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/signal_check.hpp"
#include "binding_kit/stub_records.hpp"
#include "data/scene_data.hpp"
#include "internal/batch_view.hpp"
#include "internal/scene_data_cell.hpp"
#include "model/scene_model.hpp"
#include "tarven_viewer/viewer/launch.hpp"
#include "viewer/errors.hpp"

namespace py = pybind11;

namespace tarvensim_python::viewer {
namespace {

constexpr const char* kLaunchDoc = R"(launch(model=None, data=None, callback=None, play=False)
Launch a managed viewer with optional model and data.

Opens the interactive viewer window with the editor and the viewer panels, showing
`model` and, when given, the world state of `data`. The call blocks until the viewer
window is closed; meanwhile the viewer itself simulates, draws and lets the user play,
pause, inspect and drag, and other Python threads run. Ctrl-C closes the window and
raises KeyboardInterrupt.

Args:
    model (SceneModel, optional): the model to show, or None for an empty viewer.
    data (SceneData, optional): a SceneData of `model` selecting at most one world, or
        None; ignored without a model.
    callback (None): must be None: the viewer runs no Python code while its window is
        open. Step or change `data` before the call, or drive a RenderApp from Python.
    play (bool): start with the simulation running instead of paused in the editor.

Raises:
    ViewerInvalidArgumentError: `callback` is not None; `data` is no SceneData, belongs
        to another SceneModel or selects several worlds.
    ViewerLaunchError: the viewer could not run.
)";

constexpr binding_kit::StubArgument kLaunchArguments[] = {
    {"model", "None"}, {"data", "None"}, {"callback", "None"}, {"play", "False"}};
constexpr binding_kit::FunctionStub kLaunchStub{"tarvensim.viewer", "launch", kLaunchArguments, "None", kLaunchDoc};
const binding_kit::StubRegistration kLaunchRegistration(kLaunchStub);

/// A copy of the (zero or one) world state `data` selects, checked to be a SceneData
/// of `model` selecting at most one world.
tarven_viewer::viewer::sync_data::ManagedViewerSyncData sync_data_of(const model::PySceneModel& model,
                                                                    py::handle data) {
  // Tested by hand so that a wrong type raises the viewer's own exception; passing a list gives
  // "expected SceneData, got list". None does not reach this point, as the caller filters it out.
  if (!py::isinstance<data::PySceneData>(data)) {
    raise(viewer_invalid_argument_error(),
          fmt::format("Unsupported data type: expected SceneData, got {}",
                      py::str(py::type::handle_of(data).attr("__name__")).cast<std::string>()));
  }
  const auto& scene_data = data.cast<const data::PySceneData&>();
  // Another model's state would replace the viewer's world.
  if (scene_data.model_uid != model.uid())
    raise(viewer_invalid_argument_error(), "scene data belongs to another SceneModel");
  // Must outlive `view`, which refers to the worlds obtained through it. It goes away on return,
  // by which time the states have been copied.
  const internal::CellReader reader(*scene_data.cell);
  // The view covers the worlds picked by `indices`, so what counts below is the selection and not
  // the size of the batch: one world chosen out of 1,024 has length 1 and passes.
  const internal::BatchView<const tarvensim_core::data::InstanceState> view(std::span(reader.worlds()),
                                                                           scene_data.indices);
  // An empty selection is allowed and leads to an empty list of states; two or more are refused.
  if (view.len() >= 2) {
    raise(viewer_invalid_argument_error(),
          fmt::format("Interactive viewer does not support multiple Data instances. Got {} instances, expected 1",
                      view.len()));
  }
  // Copies detach the viewer from the SceneData: other Python threads may change it while the
  // window is open, and the viewer's simulation does not write back to it.
  std::vector<tarvensim_core::data::InstanceState> states;
  for (std::size_t p = 0; p < view.len(); ++p) states.push_back(view[p]);
  return {std::move(states)};
}

}  // namespace

// Checks run in the order model, play, callback, data, before anything is launched. As `data` is
// examined only when there is a model, a wrong `data` without one goes unreported.
void launch(py::handle model, py::handle data, py::handle callback, py::handle play) {
  // Null stands for an empty viewer. Otherwise the pointer refers into the caller's Python object
  // and is used only before the lock is released.
  const model::PySceneModel* scene_model =
      model.is_none() ? nullptr : &binding_kit::extract_instance<model::PySceneModel>(model, "model");
  // Converted before the model is cloned, so a bad flag costs no copying.
  const bool start_playing = binding_kit::extract_bool(play, "play");
  // The viewer's loop runs with the interpreter lock released and calls no Python code:
  // a callback given would be silently dropped.
  if (!callback.is_none()) {
    raise(viewer_invalid_argument_error(),
          "callback: the viewer runs no Python code while its window is open; pass None "
          "(step or change the data before launch, or drive a RenderApp from Python)");
  }
  tarven_viewer::viewer::ViewerLaunchArgs args;
  if (scene_model) {
    // The viewer gets its own clone, which is moved into the launch with the other arguments.
    args.model = scene_model->model().clone();
    if (!data.is_none()) args.sync_data = sync_data_of(*scene_model, data);
  }
  args.play = start_playing;
  // The viewer reads nothing of Python's while it runs: the interpreter lock is free for
  // other threads, taken back only to run the signal handlers, whose exception
  // (KeyboardInterrupt on Ctrl-C) closes the viewer and is raised once it returned.
  args.interrupted = binding_kit::signal_raised;
  // Declared outside the block so that the result survives it. It starts as a success and is
  // overwritten by the launch.
  std::expected<void, tarven_viewer::viewer::ViewerLaunchFailure> launched;
  {
    // The end of this block retakes the lock, which the raising calls below need.
    const binding_kit::ReleasedLock released;
    launched = tarven_viewer::viewer::launch(std::move(args));
  }
  // Comes before the failure check, so after Ctrl-C the caller sees KeyboardInterrupt even if the
  // launch also returned an error.
  binding_kit::throw_signal_exception();
  if (!launched) raise(viewer_launch_error(), "Failed to launch viewer: " + launched.error().message());
}

// The defaults here must agree with the texts in `kLaunchArguments`: `false` here is "False"
// there.
void add_launch(py::module_& module) {
  binding_kit::def(module, kLaunchStub.name, &launch, py::arg("model") = py::none(), py::arg("data") = py::none(),
                   py::arg("callback") = py::none(), py::arg("play") = false, kLaunchStub.doc);
}

}  // namespace tarvensim_python::viewer
