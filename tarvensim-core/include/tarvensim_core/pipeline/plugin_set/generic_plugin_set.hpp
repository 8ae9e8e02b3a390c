#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::pipeline::plugin_set {

/// The plug-ins of one interface P (constraint plug-ins, implicit-damping
/// plug-ins) that a model holds, run in registration order. `Model::default`
/// registers the joint plug-ins first; feature compile steps append theirs.
/// Copying the set (and so the model) copies every plug-in object.
template <class P>
class GenericPluginSet final : public anyset::Storable<GenericPluginSet<P>, plugin::Module> {
public:
  GenericPluginSet() = default;
  GenericPluginSet(const GenericPluginSet& other) {
    plugins.reserve(other.plugins.size());
    for (const auto& plugin : other.plugins) plugins.push_back(plugin->clone_box());
  }
  GenericPluginSet& operator=(const GenericPluginSet& other) {
    if (this != &other) *this = GenericPluginSet(other);
    return *this;
  }
  GenericPluginSet(GenericPluginSet&&) noexcept = default;
  GenericPluginSet& operator=(GenericPluginSet&&) noexcept = default;
  ~GenericPluginSet() override = default;

  /// Appends `plugin`; it runs after every plug-in registered before it.
  void register_plugin(std::unique_ptr<P> plugin) { plugins.push_back(std::move(plugin)); }

  /// Run order = registration order.
  std::vector<std::unique_ptr<P>> plugins;
};

}  // namespace tarvensim_core::pipeline::plugin_set

template <class P>
struct tarven_utils::TypeName<tarvensim_core::pipeline::plugin_set::GenericPluginSet<P>>
    : tarven_utils::GenericTypeName<"tarvensim_core::pipeline::plugin_set::GenericPluginSet", P> {};
