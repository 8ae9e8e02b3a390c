#pragma once

// The element handles of a SceneModel, held weakly by the model. Every handle holds
// its model; a model holding its handles in turn would make a cycle that only the
// cycle collector frees. Held weakly, a model and its handles are freed by
// reference counting once the program lets go of them. While a handle lives, every
// list and lookup hands out that same object; one the program dropped is made anew
// on the next request.

#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

class PySceneModel;

/// One kind of handle: how many a model has and how handle i is made.
struct HandleKind {
  std::size_t (*count)(const PySceneModel& model);
  pybind11::object (*make)(const pybind11::object& model, std::size_t index);
};

/// Weak references to the handles of one kind, entry i for element i; an entry is
/// null until its first handle is made.
using WeakHandleSlots = std::vector<pybind11::object>;

/// The handles of one kind of one SceneModel object. Holds the model, so it stays
/// valid while it lives.
class KindHandles {
public:
  KindHandles(pybind11::object model, WeakHandleSlots& slots, const HandleKind& kind)
      : model_(std::move(model)), slots_(&slots), kind_(&kind) {}

  std::size_t size() const { return slots_->size(); }
  bool empty() const { return slots_->empty(); }
  /// Handle i (i < size()): the living one, or a new one.
  pybind11::object operator[](std::size_t i) const;
  /// Handle i; std::out_of_range for i >= size().
  pybind11::object at(std::size_t i) const;
  /// A new Python list of every handle of the kind.
  pybind11::list list() const;

private:
  pybind11::object model_;
  WeakHandleSlots* slots_;
  const HandleKind* kind_;
};

}  // namespace tarvensim_python::model
