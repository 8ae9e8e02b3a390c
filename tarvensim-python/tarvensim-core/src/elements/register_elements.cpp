/*
 * Registers the element classes, then the SceneModel members. `Mocap` can precede `Body` because
 * it stores its body as a plain Python object.
 */
#include "elements/register_elements.hpp"

#include "elements/body.hpp"
#include "elements/floating_base.hpp"
#include "elements/joint.hpp"
#include "elements/keyframe.hpp"
#include "elements/mocap.hpp"
#include "elements/scene_model_elements.hpp"

namespace tarvensim_python::elements {

void register_elements(pybind11::module_& module) {
  add_floating_base(module);
  add_joint(module);
  add_keyframe(module);
  add_mocap(module);
  add_body(module);
  add_scene_model_elements();
}

}  // namespace tarvensim_python::elements
