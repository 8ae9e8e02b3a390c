#pragma once

// Dense matrices and vectors of the island solve on storage that a warm step does not
// allocate: a slice of the island's `DenseArena`, or a vector taken from the object pools
// when the arena is spent. Each is laid out as an owned Eigen matrix of its size (columns
// packed, data aligned as Eigen aligns its own), so Eigen evaluates every expression into it
// with the same kernels and the same rounding as into a matrix of its own.

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/dense.hpp"
#include "dense_arena.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

static_assert(EIGEN_MAX_ALIGN_BYTES <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  EIGEN_MAX_ALIGN_BYTES <= DenseArena::kAlign * sizeof(float),
              "pooled vectors and arena slices must be aligned as Eigen aligns its matrices");

/// An n × m matrix (or an n-vector with `M` = DVector) of zeros on pooled storage.
template <class M>
class Pooled {
public:
  using Map = Eigen::Map<M, Eigen::AlignedMax>;

  // Its rows × cols elements zeroed by one fill of the storage (not Eigen's setZero, packet
  // by packet: the storage is contiguous, so one block fill clears it).
  Pooled(DenseArena& arena, std::uint64_t rows, std::uint64_t cols = 1) : Pooled(for_overwrite(arena, rows, cols)) {
    std::fill_n(map_.data(), map_.size(), 0.0f);
  }

  /// An n × m matrix whose every element the caller writes before reading any
  /// (a product, a copy, a transpose): its values are left as the storage's last
  /// user left them. A slice of the arena, else a vector from the pools taken at least as
  /// large as needed (never cut: see `take_storage`).
  static Pooled for_overwrite(DenseArena& arena, std::uint64_t rows, std::uint64_t cols = 1) {
    if (float* const data = arena.slice(rows * cols)) return Pooled(std::nullopt, data, rows, cols);
    auto storage =
        tarven_utils::mem::object::ObjectPools::take_storage<std::vector<float>>(arena.pools(), rows * cols);
    float* const data = storage->data();
    return Pooled(std::move(storage), data, rows, cols);
  }

  // Moving keeps the vector's buffer (or the arena's slice), so the moved map still points
  // into it.
  Pooled(Pooled&&) = default;
  Pooled(const Pooled&) = delete;
  Pooled& operator=(const Pooled&) = delete;
  Pooled& operator=(Pooled&&) = delete;

  Map& operator*() { return map_; }
  const Map& operator*() const { return map_; }
  Map* operator->() { return &map_; }
  const Map* operator->() const { return &map_; }

  std::span<float> span() { return {map_.data(), static_cast<std::size_t>(map_.size())}; }
  std::span<const float> span() const { return {map_.data(), static_cast<std::size_t>(map_.size())}; }
  algebra_sparse::DMatrixView<float> view() const {
    return {map_.data(), map_.rows(), map_.cols(), Eigen::OuterStride<>(map_.rows())};
  }
  algebra_sparse::DMatrixViewMut<float> view_mut() {
    return {map_.data(), map_.rows(), map_.cols(), Eigen::OuterStride<>(map_.rows())};
  }

private:
  Pooled(std::optional<tarven_utils::mem::object::Guard<std::vector<float>>> storage, float* data, std::uint64_t rows,
         std::uint64_t cols)
      : storage_(std::move(storage)), map_(make_map(data, rows, cols)) {}

  static Map make_map(float* data, std::uint64_t rows, [[maybe_unused]] std::uint64_t cols) {
    if constexpr (M::ColsAtCompileTime == 1) {
      return Map(data, static_cast<Eigen::Index>(rows));
    } else {
      return Map(data, static_cast<Eigen::Index>(rows), static_cast<Eigen::Index>(cols));
    }
  }

  /// Present when the arena was spent.
  std::optional<tarven_utils::mem::object::Guard<std::vector<float>>> storage_;
  Map map_;
};

using PooledMatrix = Pooled<algebra_sparse::DMatrix<float>>;
using PooledVector = Pooled<algebra_sparse::DVector<float>>;

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
