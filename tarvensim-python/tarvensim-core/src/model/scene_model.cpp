#include "model/scene_model.hpp"

#include <algorithm>
#include <stdexcept>

#include "low/low_scene_model.hpp"
#include "model/link.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

PySceneModel::PySceneModel(tarvensim_core::model::Model model)
    : model_(std::move(model)),
      uid_(model_.store().get<tarvensim_core::model::ModelUid>().value),
      inertia_memory_(InertiaMemory::of(model_)),
      joint_blocks_(std::make_shared<const std::vector<data::JointBlock>>(data::joint_blocks(model_))) {}

namespace {

/// Nested handler runs (a handler stepping other data) count once each.
thread_local std::size_t handler_runs_between_rounds = 0;

}  // namespace

HandlersBetweenRounds::HandlersBetweenRounds() { ++handler_runs_between_rounds; }

HandlersBetweenRounds::~HandlersBetweenRounds() { --handler_runs_between_rounds; }

bool HandlersBetweenRounds::on_this_thread() { return handler_runs_between_rounds != 0; }

tarvensim_core::model::Model& PySceneModel::model_mut() {
  if (unlocked_uses_->count.load() != 0) {
    if (HandlersBetweenRounds::on_this_thread()) {
      throw std::runtime_error("scene data is being stepped by this thread (from a signal handler)");
    }
    throw std::runtime_error("scene model is in use by a step or forward_kinematic on another thread");
  }
  return model_;
}

py::object PySceneModel::new_py_object(tarvensim_core::model::Model model) {
  py::object object = py::cast(PySceneModel(std::move(model)));
  auto& record = object.cast<PySceneModel&>();
  record.low_ = low::new_low_scene_model(object);
  const auto& apparent = record.model_.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const std::size_t num_links = std::min(apparent.links.size(), apparent.low_link_maps.size());
  for (std::size_t i = 0; i < num_links; ++i) record.links_.push_back(py::cast(PyLink{object, i}));
  return object;
}

const std::vector<py::object>& PySceneModel::cached_handles(
    std::string_view kind, const std::function<std::vector<py::object>()>& make) {
  auto found = cached_handles_.find(kind);
  if (found == cached_handles_.end()) {
    std::vector<py::object> handles = make();
    found = cached_handles_.try_emplace(std::string(kind), std::move(handles)).first;
  }
  return found->second;
}

void require_same_model(const PySceneModel& model, std::uint64_t data_uid) {
  if (model.uid() != data_uid) {
    PyErr_SetString(PyExc_ValueError, "scene data belongs to another SceneModel");
    throw py::error_already_set();
  }
}

}  // namespace tarvensim_python::model
