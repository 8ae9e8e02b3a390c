#include "elements/element_lists.hpp"

#include <cstdint>
#include <unordered_map>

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

ElementLists make_lists(const py::object& model) {
  const auto& store = scene_model_of(model).model().store();
  const auto& apparent = store.get<ApparentModel>();
  const auto& keyframes = store.get<tarvensim_hl::model::keyframe::KeyFrames>();
  ElementLists lists;
  for (std::size_t i = 0; i < apparent.floating_bases.size(); ++i) {
    lists.floating_bases.push_back(py::cast(PyFloatingBase{model, i}));
  }
  for (std::size_t i = 0; i < apparent.joints.size(); ++i) lists.joints.push_back(py::cast(PyJoint{model, i}));
  for (std::size_t i = 0; i < keyframes.keyframes.size(); ++i) {
    lists.keyframes.push_back(py::cast(PyKeyframe{model, i}));
  }
  for (std::size_t i = 0; i < apparent.bodies.size(); ++i) {
    const auto& body = apparent.bodies[i];
    py::object floatingbase = py::none();
    if (body.kind == BodyKind::FloatingBase && body.floating_base < lists.floating_bases.size()) {
      floatingbase = lists.floating_bases[body.floating_base];
    }
    lists.bodies.push_back(py::cast(PyBody{model, i, floatingbase}));
  }
  return lists;
}

}  // namespace

const ElementLists& element_lists(const py::object& model) {
  // Touched only with the interpreter lock held; never destroyed, so no Python
  // object is released after the interpreter is gone.
  static auto* lists_by_model = new std::unordered_map<std::uint64_t, ElementLists>();
  const std::uint64_t uid = scene_model_of(model).uid();
  auto found = lists_by_model->find(uid);
  if (found == lists_by_model->end()) found = lists_by_model->emplace(uid, make_lists(model)).first;
  return found->second;
}

}  // namespace tarvensim_python::elements
