/*
 * Defines, for each of four kinds of model element, how many there are and how a Python handle for
 * one is made, and gives access to the handles of a given SceneModel. Each public function passes
 * its kind's definition to the model, which keeps the handles. Bodies are the special case: making
 * one may first fetch the handle of its floating base from the floating base list.
 */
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

using model::HandleKind;
using model::PySceneModel;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::apparent::BodyKind;

const ApparentModel& apparent_of(const PySceneModel& model) { return model.model().store().get<ApparentModel>(); }

/// The handle `Handle{model, index}`.
template <class Handle>
py::object indexed_handle(const py::object& model, std::size_t index) {
  return py::cast(Handle{model, index});
}

/// A body's handle holds the handle of its floating base, if it has one.
py::object body_handle(const py::object& model, std::size_t index) {
  const ApparentModel& apparent = apparent_of(scene_model_of(model));
  const auto& body = apparent.bodies[index];
  py::object floatingbase = py::none();
  // Both conditions are needed: the index means something only for a floating body, and it must
  // lie inside the list. Otherwise the handle holds None.
  if (body.kind == BodyKind::FloatingBase && body.floating_base < apparent.floating_bases.size()) {
    // Taken from the shared list instead of being built here, so the body refers to the same
    // Python object that the floating base list hands out.
    floatingbase = floating_base_handles(model)[body.floating_base];
  }
  return py::cast(PyBody{model, index, floatingbase});
}

// Each kind pairs a count, read from the model, with a function that makes the handle for one
// index.
const HandleKind kFloatingBases{[](const PySceneModel& model) { return apparent_of(model).floating_bases.size(); },
                                &indexed_handle<PyFloatingBase>};
const HandleKind kBodies{[](const PySceneModel& model) { return apparent_of(model).bodies.size(); }, &body_handle};
const HandleKind kJoints{[](const PySceneModel& model) { return apparent_of(model).joints.size(); },
                         &indexed_handle<PyJoint>};
const HandleKind kKeyframes{
    [](const PySceneModel& model) {
      return model.model().store().get<tarvensim_hl::model::keyframe::KeyFrames>().keyframes.size();
    },
    &indexed_handle<PyKeyframe>};

// The Python object is used twice: its record supplies the handle store, and the object itself
// goes into the handles that are made.
model::KindHandles handles(const py::object& model, const HandleKind& kind) {
  return scene_model_of(model).handles(model, kind);
}

}  // namespace

model::KindHandles floating_base_handles(const py::object& model) { return handles(model, kFloatingBases); }
model::KindHandles body_handles(const py::object& model) { return handles(model, kBodies); }
model::KindHandles joint_handles(const py::object& model) { return handles(model, kJoints); }
model::KindHandles keyframe_handles(const py::object& model) { return handles(model, kKeyframes); }

}  // namespace tarvensim_python::elements
