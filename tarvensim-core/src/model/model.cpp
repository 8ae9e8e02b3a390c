#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::model {

void Model::renew_uid() {
  // An identity entry that is no ModelUid faults with "downcast failed".
  if (ModelUid* uid = store_.try_get_mut<ModelUid>()) uid->value = ModelUid::draw().value;
}

Model Model::clone() const {
  Model copy(store_);
  copy.renew_uid();
  return copy;
}

}  // namespace tarvensim_core::model
