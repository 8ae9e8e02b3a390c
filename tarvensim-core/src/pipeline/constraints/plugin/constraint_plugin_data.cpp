/*
 * Sizes the per-plug-in row offsets and active flags to the model's plug-in set and zeroes them.
 */
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin_data.hpp"

#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::plugin {

void ConstraintPluginData::prepare_for_model(const model::Model& model) {
  const auto& plugins = query::query<const ConstraintPluginSet&>(model.store());
  // Plug-in i's rows run from offset i to offset i + 1, so n plug-ins need n + 1 entries.
  unilateral_row_offsets.assign(plugins.plugins.size() + 1, 0);
  equality_row_offsets.assign(plugins.plugins.size() + 1, 0);
  active.assign(plugins.plugins.size(), 0);
}

}  // namespace tarvensim_core::pipeline::constraints::plugin
