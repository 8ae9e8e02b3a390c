#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::model {

// The one place where a new model receives its modules. After the identity
// come the model's default plug-in modules, each added with `add_module` (so each
// draws a new uid), once their types exist: the constraint plug-in set (joint
// friction, then joint position limits), the explicit-force plug-in set (joint
// springs, then joint position-limit forces), the implicit-damping plug-in set
// (joint damping) and the constraint-report switch (reports off).
Model Model::default_model() {
  Model model;
  // The drawn uid is replaced at once by the renewal inside `add_module`.
  model.add_module(ModelUid::draw());
  return model;
}

}  // namespace tarvensim_core::model
