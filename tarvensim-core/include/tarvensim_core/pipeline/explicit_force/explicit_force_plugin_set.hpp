#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::pipeline::explicit_force {

/// The explicit-force plug-ins of a model, run in registration order.
class ExplicitForcePluginSet final : public anyset::Storable<ExplicitForcePluginSet, plugin::Module> {
public:
  ExplicitForcePluginSet() = default;
  /// A copy holds a copy (`clone_box`) of every plug-in.
  ExplicitForcePluginSet(const ExplicitForcePluginSet& other);
  ExplicitForcePluginSet& operator=(const ExplicitForcePluginSet& other);
  ExplicitForcePluginSet(ExplicitForcePluginSet&&) noexcept = default;
  ExplicitForcePluginSet& operator=(ExplicitForcePluginSet&&) noexcept = default;
  ~ExplicitForcePluginSet() override = default;

  /// Appends `plugin` and maps its type identity to its position. Registering a
  /// type again appends it again (it then runs twice) and moves the map entry to
  /// the new position.
  void register_plugin(std::unique_ptr<ExplicitForcePlugin> plugin);

  /// Run order = registration order.
  std::vector<std::unique_ptr<ExplicitForcePlugin>> plugins;
  /// A plug-in type's latest position in `plugins`.
  std::unordered_map<anyset::TypeId, std::size_t, anyset::TypeIdHash> index_by_type;
};

}  // namespace tarvensim_core::pipeline::explicit_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet,
                 "tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet");
