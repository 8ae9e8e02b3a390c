#pragma once

#include <memory>
#include <vector>

#include "tarven_utils/any.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::model {
class Model;
}

namespace tarvensim_core::plugin {

/// A module of a compiled model: one feature's per-model constants. Modules are
/// read by every thread that steps a world of the model, so reading one must be
/// safe from several threads at once. Concrete modules derive from
/// `anyset::Storable<Module_, Module>`.
class Module : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<Module> clone_box() const = 0;

  /// The per-world data records every world of `model` must hold, sized from
  /// this module and the model. Most modules need none.
  virtual std::vector<std::unique_ptr<AnyData>> on_require_data_plugins(const model::Model& model) const {
    (void)model;
    return {};
  }
};

}  // namespace tarvensim_core::plugin
