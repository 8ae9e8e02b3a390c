#pragma once

// The record behind the Python class `SceneModel`: one compiled model and the
// element handles made for it once (links at load time, other kinds on first use).
// Every handle holds its model, so the class takes part in cycle collection: the
// model lists its handles to the collector through `for_each_object`.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include "binding_kit/fork_marks.hpp"
#include "data/joint_blocks.hpp"
#include "model/inertia_memory.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::model {

class PySceneModel {
public:
  explicit PySceneModel(tarvensim_core::model::Model model);

  const tarvensim_core::model::Model& model() const { return model_; }
  /// For settings changed in place between steps (options, report switches), under
  /// the interpreter lock. Raises RuntimeError "scene model is in use by a step or
  /// forward_kinematic on another thread" while a call that released the lock uses the
  /// model, or "scene data is being stepped by this thread (from a signal handler)" in
  /// a handler run between two rounds of a step on this thread.
  tarvensim_core::model::Model& model_mut();
  /// The identity of the compiled model; scene data made from it carries the same.
  std::uint64_t uid() const { return uid_; }
  /// The sizes a step's memory check reads, derived once from the articulations.
  const InertiaMemory& inertia_memory() const { return inertia_memory_; }
  /// Where each joint's coordinates lie and its label, made once with the model and
  /// shared by every scene data made from it (a chain's labels are as long as its
  /// names, so building them per data would cost the names' whole length each time).
  const std::shared_ptr<const std::vector<data::JointBlock>>& joint_blocks() const { return joint_blocks_; }

  /// The `Link` handles, entry i for link i (filled by `new_py_object`).
  const std::vector<pybind11::object>& links() const { return links_; }
  /// The `LowSceneModel` object made with this model (set by `new_py_object`).
  const pybind11::object& low() const { return low_; }

  /// The handles of one kind (`kind` names it, e.g. "joints"), made by `make` on the
  /// first call for that kind and kept by the model, so every list and lookup hands
  /// out the same objects. `make` may ask for other kinds; if it raises, nothing is kept.
  const std::vector<pybind11::object>& cached_handles(std::string_view kind,
                                                      const std::function<std::vector<pybind11::object>()>& make);

  /// Calls `f(pybind11::object&)` for every Python object the model holds.
  template <class F>
  void for_each_object(F&& f) {
    for (pybind11::object& link : links_) f(link);
    f(low_);
    for (auto& [kind, handles] : cached_handles_) {
      for (pybind11::object& handle : handles) f(handle);
    }
  }

  /// Wraps a compiled model into a new Python `SceneModel` with its element handles.
  static pybind11::object new_py_object(tarvensim_core::model::Model model);

private:
  friend class UnlockedModelUse;

  /// The calls that read the model without the interpreter lock right now.
  struct UnlockedUses final : binding_kit::ForkClearedMarks {
    std::atomic<std::size_t> count{0};
    void clear_in_child() override { count.store(0, std::memory_order_relaxed); }
  };

  tarvensim_core::model::Model model_;
  std::unique_ptr<UnlockedUses> unlocked_uses_ = std::make_unique<UnlockedUses>();
  std::uint64_t uid_;
  InertiaMemory inertia_memory_;
  std::shared_ptr<const std::vector<data::JointBlock>> joint_blocks_;
  std::vector<pybind11::object> links_;
  pybind11::object low_;
  // A map, so the lists handed out stay in place while other kinds are added.
  std::map<std::string, std::vector<pybind11::object>, std::less<>> cached_handles_;
};

/// Marks `model` as read by a call that runs without the interpreter lock, from
/// construction (under the lock) to destruction, so that `model_mut` refuses.
class UnlockedModelUse {
public:
  explicit UnlockedModelUse(const PySceneModel& model)
      : uses_(model.unlocked_uses_->count), generation_(binding_kit::fork_generation()) {
    uses_.fetch_add(1);
  }
  ~UnlockedModelUse() {
    if (generation_ == binding_kit::fork_generation()) uses_.fetch_sub(1);
  }
  UnlockedModelUse(const UnlockedModelUse&) = delete;
  UnlockedModelUse& operator=(const UnlockedModelUse&) = delete;

private:
  std::atomic<std::size_t>& uses_;
  std::uint64_t generation_;
};

/// Marks the calling thread, for its life, as running signal handlers between two
/// rounds of a step it runs (the step holds its data and model meanwhile).
class HandlersBetweenRounds {
public:
  HandlersBetweenRounds();
  ~HandlersBetweenRounds();
  HandlersBetweenRounds(const HandlersBetweenRounds&) = delete;
  HandlersBetweenRounds& operator=(const HandlersBetweenRounds&) = delete;

  /// Whether the calling thread runs handlers between two rounds of its step.
  static bool on_this_thread();
};

/// Raises ValueError "scene data belongs to another SceneModel" unless `data_uid`
/// is the identity of `model`.
void require_same_model(const PySceneModel& model, std::uint64_t data_uid);

}  // namespace tarvensim_python::model
