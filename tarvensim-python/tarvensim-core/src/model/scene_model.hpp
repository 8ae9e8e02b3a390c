#pragma once

// The record behind the Python class `SceneModel`: one compiled model and weak
// references to the element handles and the low view made for it (see
// kind_handles.hpp). It holds no strong reference to a Python object, so a dropped
// model is freed by reference counting; it still lists the weak references it holds
// to the collector through `for_each_object`.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <pybind11/pybind11.h>

#include "binding_kit/fork_marks.hpp"
#include "data/joint_blocks.hpp"
#include "model/inertia_memory.hpp"
#include "model/kind_handles.hpp"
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

  /// The number of links that have handles (those with a low-level counterpart).
  std::size_t num_links() const { return num_links_; }

  /// The handles of `kind` of the SceneModel object `self`, whose record this is.
  KindHandles handles(const pybind11::object& self, const HandleKind& kind) const;
  /// The `Link` handles of `self`, entry i for link i.
  KindHandles links(const pybind11::object& self) const { return handles(self, kLinks); }
  /// The `LowSceneModel` view of `self`: the living one, or a new one.
  pybind11::object low(const pybind11::object& self) const;

  /// Calls `f(pybind11::object&)` for every Python object the model holds.
  template <class F>
  void for_each_object(F&& f) {
    f(low_);
    for (auto& [kind, slots] : handle_slots_) {
      for (pybind11::object& slot : slots) f(slot);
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
  std::size_t num_links_;
  // Weak references only: handing out handles does not change the model.
  mutable pybind11::object low_;
  // A map, so the slots a KindHandles points at stay in place while other kinds are added.
  mutable std::map<const HandleKind*, WeakHandleSlots> handle_slots_;

  static const HandleKind kLinks;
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

/// The `Link` handles of the SceneModel object `model`, entry i for link i.
KindHandles link_handles(const pybind11::object& model);

/// Raises ValueError "scene data belongs to another SceneModel" unless `data_uid`
/// is the identity of `model`.
void require_same_model(const PySceneModel& model, std::uint64_t data_uid);

}  // namespace tarvensim_python::model
