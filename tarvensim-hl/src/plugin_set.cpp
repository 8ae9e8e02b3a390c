/*
 * Builds a set of plugins depth first: a plugin is taken out of the set, its dependencies are
 * built, then its own build runs on the shared context. The outer loop restarts from the first key
 * left until the set is empty, and the first error ends the whole build.
 */
#include "tarvensim_hl/vsd2model/plugin_set.hpp"

#include <set>

namespace tarvensim_hl::vsd2model {

std::unique_ptr<Vsd2ModelPlugin> PluginSet::take(const TypeId& id) {
  auto it = plugins_.find(id);
  if (it == plugins_.end()) return nullptr;
  std::unique_ptr<Vsd2ModelPlugin> plugin = std::move(it->second);
  plugins_.erase(it);
  return plugin;
}

namespace {

class PluginBuilder {
public:
  PluginBuilder(PluginSet& plugins, BuildContext& context) : plugins_(plugins), context_(context) {}

  // A step is removed from the set before its dependencies are built, so a cycle
  // finds neither a registered nor a built step where it closes.
  BuildResult build_dep(const PluginDependency& dependency) {
    std::unique_ptr<Vsd2ModelPlugin> plugin = plugins_.take(dependency.type_id);
    if (plugin == nullptr) {
      // An absent step is accepted if it was built earlier or is optional; an optional dependency
      // on a step still in progress is passed over in the same way.
      if (dependency.optional || built_.contains(dependency.type_id)) return {};
      return std::unexpected(CompileError(MissingDependency{
          dependency.type_name ? std::string(*dependency.type_name)
                               : tarvensim_core::anyset::debug(dependency.type_id)}));
    }
    for (const PluginDependency& dep : plugin->deps()) {
      if (BuildResult result = build_dep(dep); !result) return result;
    }
    BuildResult result = plugin->build(context_);
    if (result) built_.insert(dependency.type_id);
    return result;
  }

private:
  PluginSet& plugins_;
  BuildContext& context_;
  std::set<TypeId> built_;
};

}  // namespace

BuildResult build_plugins(PluginSet plugins, BuildContext& context) {
  // The builder refers to this function's own `plugins`, so each take shrinks the set that the
  // loop tests.
  PluginBuilder builder(plugins, context);
  while (!plugins.is_empty()) {
    if (BuildResult result = builder.build_dep(PluginDependency{plugins.first_key(), std::nullopt, false}); !result) {
      return result;
    }
  }
  return {};
}

}  // namespace tarvensim_hl::vsd2model
