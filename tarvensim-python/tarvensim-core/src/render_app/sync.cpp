#include "render_app/sync.hpp"

#include <expected>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "internal/batch_view.hpp"
#include "internal/scene_data_cell.hpp"
#include "model/scene_model.hpp"
#include "render_app/errors.hpp"
#include "render_app/input.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

namespace transform = tarven_render::transform;

constexpr const char* kDataKindMessage =
    "data must be a SceneData or a 3D array of the module's real type (float32), see `tarvensim.real_dtype()`";

/// Sends the frame; with `wait` the client then waits for every pending capture. The
/// interpreter lock is released meanwhile: the client touches no Python object.
std::expected<void, tarven_render::client::RenderError> send_released(tarven_render::client::RenderApp& client,
                                                                      transform::FrameData frame, bool wait) {
  const binding_kit::ReleasedLock released;
  return client.sync_inner(std::move(frame), wait);
}

void send(tarven_render::client::RenderApp& client, transform::FrameData frame, bool wait) {
  if (auto sent = send_released(client, std::move(frame), wait); !sent) raise_client_error(sent.error());
}

/// Poses (x, y, z, qx, qy, qz, qw) of every link of every instance, instance-major.
transform::RawLinkPoses poses_of(binding_kit::SceneDataArg data, std::size_t links) {
  if (!py::isinstance<py::array>(data)) raise(invalid_argument_error(), kDataKindMessage);
  const auto array = py::reinterpret_borrow<py::array>(data);
  if (!array.dtype().equal(py::dtype::of<float>()) || array.ndim() != 3) {
    raise(invalid_argument_error(), kDataKindMessage);
  }
  if (array.shape(2) != 7) raise(invalid_argument_error(), "poses must be a 3D array with last dimension of size 7");
  if (static_cast<std::size_t>(array.shape(1)) != links) {
    raise(invalid_argument_error(),
          fmt::format("poses must have second dimension of size {}, got {}", links, array.shape(1)));
  }
  // Read in C order: an array in another layout is copied once.
  const py::array_t<float, py::array::c_style> ordered(array);
  const float* values = ordered.data();
  transform::RawLinkPoses poses;
  poses.link_poses.resize(static_cast<std::size_t>(array.shape(0)) * links);
  for (std::size_t i = 0; i < poses.link_poses.size(); ++i) {
    std::copy_n(values + 7 * i, 7, poses.link_poses[i].begin());
  }
  return poses;
}

/// Mirrors the worlds of `data`'s view, in view order, read in place under the cell's
/// read guard, marked as a render sync's: the lock is let go while the frame is sent,
/// and writers on other threads are refused meanwhile. A reset mark sends the sizes
/// too and is cleared once the frame is sent.
void sync_worlds(tarven_render::client::RenderApp& client, const model::PySceneModel& launched, std::size_t batch,
                 const data::PySceneData& data, bool wait) {
  if (launched.uid() != data.model_uid) raise(invalid_argument_error(), "scene data belongs to another SceneModel");
  if (data.num_selected() != batch) {
    PyErr_SetString(PyExc_ValueError, fmt::format("data: holds {} worlds but the app was launched with batch={}; "
                                                  "sync a view of {} worlds or launch again",
                                                  data.num_selected(), batch, batch)
                                          .c_str());
    throw py::error_already_set();
  }
  const bool reset = data.changed->load();
  transform::WorldsFrame frame{.model = launched.model(), .worlds = {}, .reset = reset};
  std::expected<void, tarven_render::client::RenderError> sent;
  {
    const internal::CellReader reader(*data.cell, internal::ReaderUse::RenderSync);
    const internal::BatchView<const tarvensim_core::data::InstanceState> view(std::span(reader.worlds()),
                                                                             data.indices);
    for (std::size_t p = 0; p < view.len(); ++p) frame.worlds.push_back(&view[p]);
    sent = send_released(client, std::move(frame), wait);
  }
  if (!sent) raise_client_error(sent.error());
  if (reset) data.changed->store(false);
}

}  // namespace

void sync(PyRenderApp& app, binding_kit::SceneDataArg data, py::handle wait) {
  const bool wait_captures = binding_kit::extract_bool(wait, "wait");
  tarven_render::client::RenderApp& client = app.client();
  if (app.ready->model.is_none()) {
    raise(other_render_error(), "Render app is not launched, please call `launch` a model file first");
  }
  const auto& launched = app.ready->model.cast<const model::PySceneModel&>();
  if (data.is_none()) {
    send(client, transform::NoFrameData{}, wait_captures);
  } else if (py::isinstance<data::PySceneData>(data)) {
    sync_worlds(client, launched, app.ready->batch, data.cast<const data::PySceneData&>(), wait_captures);
  } else {
    const tarvensim_hl::model::SceneTreeViewer viewer(launched.model());
    send(client, poses_of(data, viewer.apparent().links.size()), wait_captures);
  }
  const auto& input = client.states().require<tarven_render::input::Input>();
  app.input.cast<PyInput&>().refresh(input);
  // The frame is sent: a callback's exception ends the call, the frame stays sent.
  app.ready->callbacks.run(input.ctrl_events);
}

}  // namespace tarvensim_python::render_app
