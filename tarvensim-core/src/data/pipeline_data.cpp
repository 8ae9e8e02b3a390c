#include "tarvensim_core/data/pipeline_data.hpp"

#include "tarvensim_core/model/model_uid.hpp"

namespace tarvensim_core::data {

tarven_utils::mem::object::Guard<PipelineData> PipelineData::take(tarven_utils::mem::object::ObjectPoolsCell& pools,
                                                                  const model::Model& model) {
  tarven_utils::mem::object::Guard<PipelineData> taken =
      tarven_utils::mem::object::ObjectPools::take<PipelineData>(pools);
  const std::uint64_t uid = model.store().get<model::ModelUid>().value;
  if (taken->model_uid != uid) {
    for (AnyPipelineData& record : taken->data.iter_mut()) record.prepare_for_model(model);
    taken->model_uid = uid;
  }
  return taken;
}

}  // namespace tarvensim_core::data
