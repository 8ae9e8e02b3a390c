/*
 * Builds the record behind `SceneModel` and hands out the Python objects that refer to it, the
 * link handles and the low view. In-place changes go through `model_mut`, which refuses while the
 * count of calls running without the interpreter lock is not zero. The thread's handler counter
 * only chooses which of the two errors is raised.
 */
#include "model/scene_model.hpp"

#include <algorithm>
#include <stdexcept>

#include "binding_kit/weak_reference.hpp"
#include "low/low_scene_model.hpp"
#include "model/link.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;

// The shorter list decides, so an index below the result is valid in both: 5 links and 4 low maps
// give 4.
std::size_t links_with_handles(const tarvensim_core::model::Model& model) {
  const auto& apparent = model.store().get<ApparentModel>();
  return std::min(apparent.links.size(), apparent.low_link_maps.size());
}

}  // namespace

// Its address is the key in `handle_slots_`, so the same object must be passed for each request
// for links.
const HandleKind PySceneModel::kLinks{
    [](const PySceneModel& model) { return model.num_links(); },
    [](const py::object& model, std::size_t index) { return py::cast(PyLink{model, index}); },
};

// Members are initialised in declaration order. `model_` comes first, and the later ones read it,
// not the moved-from parameter.
PySceneModel::PySceneModel(tarvensim_core::model::Model model)
    : model_(std::move(model)),
      uid_(model_.store().get<tarvensim_core::model::ModelUid>().value),
      inertia_memory_(InertiaMemory::of(model_)),
      joint_blocks_(std::make_shared<const std::vector<data::JointBlock>>(data::joint_blocks(model_))),
      num_links_(links_with_handles(model_)) {}

namespace {

/// Nested handler runs (a handler stepping other data) count once each.
thread_local std::size_t handler_runs_between_rounds = 0;

}  // namespace

HandlersBetweenRounds::HandlersBetweenRounds() { ++handler_runs_between_rounds; }

HandlersBetweenRounds::~HandlersBetweenRounds() { --handler_runs_between_rounds; }

bool HandlersBetweenRounds::on_this_thread() { return handler_runs_between_rounds != 0; }

tarvensim_core::model::Model& PySceneModel::model_mut() {
  // Marks are added under the interpreter lock, so no new one appears while the caller holds it.
  if (unlocked_uses_->count.load() != 0) {
    if (HandlersBetweenRounds::on_this_thread()) {
      throw std::runtime_error("scene data is being stepped by this thread (from a signal handler)");
    }
    throw std::runtime_error("scene model is in use by a step or forward_kinematic on another thread");
  }
  return model_;
}

py::object PySceneModel::new_py_object(tarvensim_core::model::Model model) {
  return py::cast(PySceneModel(std::move(model)));
}

KindHandles PySceneModel::handles(const py::object& self, const HandleKind& kind) const {
  auto found = handle_slots_.find(&kind);
  // The slots are sized once, at a kind's first request.
  if (found == handle_slots_.end()) found = handle_slots_.try_emplace(&kind, kind.count(*this)).first;
  return KindHandles(self, found->second, kind);
}

py::object PySceneModel::low(const py::object& self) const {
  return binding_kit::weakly_kept(low_, [&] { return low::new_low_scene_model(self); });
}

KindHandles link_handles(const py::object& model) { return model.cast<const PySceneModel&>().links(model); }

void require_same_model(const PySceneModel& model, std::uint64_t data_uid) {
  if (model.uid() != data_uid) {
    PyErr_SetString(PyExc_ValueError, "scene data belongs to another SceneModel");
    throw py::error_already_set();
  }
}

}  // namespace tarvensim_python::model
