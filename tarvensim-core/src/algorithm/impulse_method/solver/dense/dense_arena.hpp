#pragma once

// The storage of one island's dense matrices and vectors: one vector taken from the object
// pools, sized for everything the solve forms, and handed out in slices that live as long as
// the arena. A solve then takes one vector from the pools instead of one per product. Every
// slice starts on a 16-byte boundary, as a vector's storage does, so a matrix laid out on it
// is evaluated by Eigen exactly as on storage of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// std::allocator under a name of the arena's own, so that the arena's vectors are a pooled
/// type apart: a taker of plain float vectors that sizes one exactly (`take_sized`) would
/// cut an arena's vector to its own size, and the next large island would grow it again,
/// zeroing every float past the cut (some 7 KB at a time, a few times a step on a heap).
template <class T>
struct ArenaAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = ArenaAllocator<U>;
  };
  ArenaAllocator() = default;
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>&) noexcept {}
};

class DenseArena {
public:
  using Storage = std::vector<float, ArenaAllocator<float>>;

  /// Slices start this many floats apart at least (16 bytes).
  static constexpr std::size_t kAlign = 4;

  /// An arena of at least `floats` floats, counted as `slice_floats` counts them.
  DenseArena(tarven_utils::mem::object::ObjectPoolsCell& pools, std::size_t floats)
      : pools_(pools),
        storage_(tarven_utils::mem::object::ObjectPools::take_storage<Storage>(pools, floats)),
        capacity_(storage_->size()) {}

  DenseArena(const DenseArena&) = delete;
  DenseArena& operator=(const DenseArena&) = delete;

  /// The floats a slice of n takes: n rounded up to kAlign.
  static constexpr std::size_t slice_floats(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

  /// n floats of the arena, as the storage's last user left them; null when they no longer
  /// fit (the caller then takes storage of its own from `pools()`).
  float* slice(std::size_t n) {
    const std::size_t taken = slice_floats(n);
    if (taken > capacity_ - used_) return nullptr;
    float* const data = storage_->data() + used_;
    used_ += taken;
    return data;
  }

  tarven_utils::mem::object::ObjectPoolsCell& pools() const { return pools_; }

private:
  tarven_utils::mem::object::ObjectPoolsCell& pools_;
  tarven_utils::mem::object::Guard<Storage> storage_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
