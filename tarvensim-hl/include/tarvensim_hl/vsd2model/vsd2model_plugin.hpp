#pragma once

// The interface of a compile step: a record that reads the scene and writes model
// modules and pipeline stages, after the steps it depends on.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tarven_utils/any.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_hl::vsd2model {

using tarvensim_core::anyset::TypeId;

/// A step that must be built before the one declaring it.
struct PluginDependency {
  TypeId type_id;
  /// Full type path, used only in the missing-dependency message.
  std::optional<std::string_view> type_name;
  /// A dependency that was never registered is skipped instead of failing the build.
  bool optional = false;
};

/// The dependency on step type T (required, named).
template <class T>
PluginDependency dependency_on() {
  return PluginDependency{tarvensim_core::anyset::type_id<T>(), tarven_utils::type_name<T>(), false};
}

using BuildResult = std::expected<void, CompileError>;

class Vsd2ModelPlugin : public tarven_utils::any::AsAny {
public:
  virtual TypeId type_id() const = 0;
  /// The steps to build first; none by default.
  virtual std::vector<PluginDependency> deps() const { return {}; }
  virtual BuildResult build(BuildContext& context) = 0;
};

/// Implements the identity operations for a step type `Derived` (which needs a
/// registered full type name).
template <class Derived>
class PluginBase : public Vsd2ModelPlugin {
public:
  TypeId type_id() const final { return tarvensim_core::anyset::type_id<Derived>(); }
  tarven_utils::any::AnyRef as_any() const final {
    return tarven_utils::any::AnyRef::of(static_cast<const Derived&>(*this));
  }
  tarven_utils::any::AnyMut as_any_mut() final { return tarven_utils::any::AnyMut::of(static_cast<Derived&>(*this)); }
};

}  // namespace tarvensim_hl::vsd2model
