#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"

#include <utility>

namespace tarvensim_core::pipeline::explicit_force {

ExplicitForcePluginSet::ExplicitForcePluginSet(const ExplicitForcePluginSet& other)
    : index_by_type(other.index_by_type) {
  plugins.reserve(other.plugins.size());
  for (const auto& plugin : other.plugins) plugins.push_back(plugin->clone_box());
}

ExplicitForcePluginSet& ExplicitForcePluginSet::operator=(const ExplicitForcePluginSet& other) {
  if (this != &other) *this = ExplicitForcePluginSet(other);
  return *this;
}

void ExplicitForcePluginSet::register_plugin(std::unique_ptr<ExplicitForcePlugin> plugin) {
  index_by_type.insert_or_assign(plugin->type_id(), plugins.size());
  plugins.push_back(std::move(plugin));
}

}  // namespace tarvensim_core::pipeline::explicit_force
