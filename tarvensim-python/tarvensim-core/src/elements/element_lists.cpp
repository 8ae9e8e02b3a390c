#include "elements/element_lists.hpp"

#include "elements/body.hpp"
#include "elements/element_support.hpp"
#include "elements/floating_base.hpp"
#include "elements/joint.hpp"
#include "elements/keyframe.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::apparent::BodyKind;

/// `count` handles `Handle{model, i}`.
template <class Handle>
std::vector<py::object> indexed_handles(const py::object& model, std::size_t count) {
  std::vector<py::object> handles;
  handles.reserve(count);
  for (std::size_t i = 0; i < count; ++i) handles.push_back(py::cast(Handle{model, i}));
  return handles;
}

}  // namespace

ElementLists element_lists(const py::object& model) {
  auto& record = model.cast<tarvensim_python::model::PySceneModel&>();
  const auto& store = record.model().store();
  const auto& apparent = store.get<ApparentModel>();
  const auto& floating_bases = record.cached_handles(
      "floating_bases", [&] { return indexed_handles<PyFloatingBase>(model, apparent.floating_bases.size()); });
  const auto& joints =
      record.cached_handles("joints", [&] { return indexed_handles<PyJoint>(model, apparent.joints.size()); });
  const auto& keyframes = record.cached_handles("keyframes", [&] {
    return indexed_handles<PyKeyframe>(model, store.get<tarvensim_hl::model::keyframe::KeyFrames>().keyframes.size());
  });
  const auto& bodies = record.cached_handles("bodies", [&] {
    std::vector<py::object> handles;
    for (std::size_t i = 0; i < apparent.bodies.size(); ++i) {
      const auto& body = apparent.bodies[i];
      py::object floatingbase = py::none();
      if (body.kind == BodyKind::FloatingBase && body.floating_base < floating_bases.size()) {
        floatingbase = floating_bases[body.floating_base];
      }
      handles.push_back(py::cast(PyBody{model, i, floatingbase}));
    }
    return handles;
  });
  return ElementLists{floating_bases, bodies, joints, keyframes};
}

}  // namespace tarvensim_python::elements
