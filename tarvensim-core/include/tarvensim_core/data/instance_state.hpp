#pragma once

#include <concepts>
#include <expected>
#include <span>

#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::data {

/// The whole state of one simulated world: a type-keyed store of its data records
/// and nothing else. Per-world overrides of model parameters live here too, as
/// copies of the model's modules that shadow them for layered shared queries.
/// A world is touched by one job at a time.
class InstanceState : public anyset::AnySet<plugin::AnyData> {
public:
  /// Sets the joint positions to `values` (exactly the scene's `num_dof_pos`, any
  /// other length faults) after `JointSet::valid_dof_pos`; on its error nothing
  /// changes. Values are copied as given (a quaternion is not renormalised).
  /// Faults with "Data not found: ..." when the model has no `LowPhyScene`.
  std::expected<void, model::joint::InvalidDofPos> set_dof_pos(const model::Model& model,
                                                               std::span<const float> values);

  /// Makes sure this world holds its own copy of the model parameter T and
  /// returns it: the world's copy when there is one (kept with every change made
  /// to it), else a new copy of the model's T. A model without T faults with
  /// "Type not found: ...". Writers of a per-world parameter call it before they
  /// change it.
  template <class T>
    requires std::derived_from<T, plugin::AnyData> && std::derived_from<T, plugin::Module>
  T& override_buf(const model::Model& model) {
    if (T* own = try_get_mut<T>()) return *own;
    insert(T(query::query<const T&>(model.store())));
    return *try_get_mut<T>();
  }
};

}  // namespace tarvensim_core::data
