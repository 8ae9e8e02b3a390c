#pragma once

// The registered compile steps of one compilation and the driver that builds them.

#include <map>
#include <memory>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_hl::vsd2model {

/// At most one step per type, keyed by type identity. Its iteration order depends
/// only on the set of registered identities and means nothing to the build.
class PluginSet {
public:
  /// Registers `plugin`; a second step of one type faults "data already exists {}"
  /// with the type's full name.
  template <class P>
  void add_plugin(P plugin) {
    const TypeId key = tarvensim_core::anyset::type_id<P>();
    if (plugins_.contains(key)) tarven_utils::fault(fmt::format("data already exists {}", tarven_utils::type_name<P>()));
    plugins_.emplace(key, std::make_unique<P>(std::move(plugin)));
  }

  bool is_empty() const { return plugins_.empty(); }
  std::size_t len() const { return plugins_.size(); }

  /// Removes and returns the step of type `id`, or null.
  std::unique_ptr<Vsd2ModelPlugin> take(const TypeId& id);
  /// The identity of the first registered step (the set must not be empty).
  TypeId first_key() const { return plugins_.begin()->first; }

private:
  std::map<TypeId, std::unique_ptr<Vsd2ModelPlugin>> plugins_;
};

/// Builds every step of `plugins` exactly once, each after the steps it declares,
/// and stops at the first error: a step's `build` error, or `MissingDependency` with
/// the missing type's name when a required dependency was never registered (a
/// dependency cycle ends there too, naming the step the cycle closes at). The set
/// is consumed; every step is dropped by the time this returns.
BuildResult build_plugins(PluginSet plugins, BuildContext& context);

}  // namespace tarvensim_hl::vsd2model
