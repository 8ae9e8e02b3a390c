#pragma once

// Dense matrices and vectors of the island solve on vectors taken from the object
// pools, so that a warm step allocates nothing. Each is laid out as an owned Eigen
// matrix of its size (columns packed, data aligned as Eigen aligns its own), so
// Eigen evaluates every expression into it with the same kernels and the same
// rounding as into a matrix of its own.

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/dense.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

static_assert(EIGEN_MAX_ALIGN_BYTES <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "pooled vectors must be aligned as Eigen aligns its matrices");

/// An n × m matrix (or an n-vector with `M` = DVector) of zeros on pooled storage.
template <class M>
class Pooled {
public:
  using Map = Eigen::Map<M, Eigen::AlignedMax>;

  // The storage is taken at least as large as needed (never cut: see `take_storage`)
  // and its first rows × cols elements zeroed by a fill the compiler makes a memset
  // (wider stores than Eigen's baseline packets).
  Pooled(tarven_utils::mem::object::ObjectPoolsCell& pools, std::uint64_t rows, std::uint64_t cols = 1)
      : Pooled(tarven_utils::mem::object::ObjectPools::take_storage<std::vector<float>>(pools, rows * cols), rows,
               cols) {
    std::fill_n(map_.data(), map_.size(), 0.0f);
  }

  /// An n × m matrix whose every element the caller writes before reading any
  /// (a product, a copy, a transpose): its values are left as the storage's last
  /// user left them.
  static Pooled for_overwrite(tarven_utils::mem::object::ObjectPoolsCell& pools, std::uint64_t rows,
                              std::uint64_t cols = 1) {
    return Pooled(tarven_utils::mem::object::ObjectPools::take_storage<std::vector<float>>(pools, rows * cols), rows,
                  cols);
  }

  // Moving keeps the vector's buffer, so the moved map still points into it.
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
  Pooled(tarven_utils::mem::object::Guard<std::vector<float>> storage, std::uint64_t rows, std::uint64_t cols)
      : storage_(std::move(storage)), map_(make_map(storage_->data(), rows, cols)) {}

  static Map make_map(float* data, std::uint64_t rows, [[maybe_unused]] std::uint64_t cols) {
    if constexpr (M::ColsAtCompileTime == 1) {
      return Map(data, static_cast<Eigen::Index>(rows));
    } else {
      return Map(data, static_cast<Eigen::Index>(rows), static_cast<Eigen::Index>(cols));
    }
  }

  tarven_utils::mem::object::Guard<std::vector<float>> storage_;
  Map map_;
};

using PooledMatrix = Pooled<algebra_sparse::DMatrix<float>>;
using PooledVector = Pooled<algebra_sparse::DVector<float>>;

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
