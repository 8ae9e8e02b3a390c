#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// An island's inertia values alone, for a backend that changes the elimination tree only
/// where generalised damping links DOFs (an `InertiaTreeBackup` beside it then), or
/// one half of an `InertiaBackup`.
struct InertiaValuesBackup {
  tarven_utils::mem::object::Guard<std::vector<float>> values;

  // Flattened (as the tree's below): the take out of line costs more than the whole backup
  // of a small island. The storage holds at least the island's values, its first ones theirs:
  // a pooled vector is not resized (nor its new part zero-filled) only to be overwritten.
  [[gnu::flatten]] static InertiaValuesBackup of(const ImpulseDynamicSystem& system) {
    using tarven_utils::mem::object::ObjectPools;
    InertiaValuesBackup backup{
        ObjectPools::take_storage<std::vector<float>>(system.object_pools(), system.inertia.values.size())};
    std::copy(system.inertia.values.begin(), system.inertia.values.end(), backup.values->data());
    return backup;
  }

  void restore(ImpulseDynamicSystem& system) const {
    std::copy_n(values->data(), system.inertia.values.size(), system.inertia.values.begin());
  }
};

/// An island's elimination tree alone, beside an `InertiaValuesBackup` when generalised
/// damping may link DOFs in it.
struct InertiaTreeBackup {
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> parents;

  [[gnu::flatten]] static InertiaTreeBackup of(const ImpulseDynamicSystem& system) {
    using tarven_utils::mem::object::ObjectPools;
    InertiaTreeBackup backup{
        ObjectPools::take_storage<std::vector<std::uint64_t>>(system.object_pools(), system.parents.size())};
    std::copy(system.parents.begin(), system.parents.end(), backup.parents->data());
    return backup;
  }

  void restore(ImpulseDynamicSystem& system) const {
    std::copy_n(parents->data(), system.parents.size(), system.parents.begin());
  }
};

/// An island's inertia values and elimination tree as they were before damping and
/// inversion, kept so that a backend can hand the island on unchanged.
struct InertiaBackup {
  InertiaValuesBackup values;
  InertiaTreeBackup tree;

  static InertiaBackup of(const ImpulseDynamicSystem& system) {
    return {InertiaValuesBackup::of(system), InertiaTreeBackup::of(system)};
  }

  void restore(ImpulseDynamicSystem& system) const {
    values.restore(system);
    tree.restore(system);
  }
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
