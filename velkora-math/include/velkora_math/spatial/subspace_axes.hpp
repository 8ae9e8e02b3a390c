#pragma once

// Degree-of-freedom axis columns: a joint with k degrees of freedom owns k
// consecutive motion vectors (the columns of its motion subspace S, a 6×k matrix
// stored column after column) in its child link's frame.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include <Eigen/Core>

#include "velkora_math/spatial/spatial_vec.hpp"

namespace velkora_math::spatial::subspace_axes {

using spatial_vec::Force;
using spatial_vec::Motion;
using spatial_vec::SpatialVector;

/// The k axis columns of one joint.
using SubspaceAxesView = std::span<const SpatialVector<Motion>>;

/// Faults with "mul_axes takes at most 6 axis columns, got {count}" beyond six.
void require_at_most_six_columns(std::size_t count);

/// Up to six columns held by value (no heap), e.g. F = I·S of a joint.
template <class Column>
class FixedColumns {
public:
  static constexpr std::size_t kCapacity = 6;

  /// `count` zero columns; faults with "mul_axes takes at most 6 axis columns, got {}"
  /// beyond the capacity.
  explicit FixedColumns(std::size_t count) : count_(count) { require_at_most_six_columns(count); }

  std::size_t size() const { return count_; }
  Column& operator[](std::size_t j) { return columns_[j]; }
  const Column& operator[](std::size_t j) const { return columns_[j]; }
  std::span<Column> columns() { return {columns_.data(), count_}; }
  std::span<const Column> columns() const { return {columns_.data(), count_}; }
  auto begin() { return columns().begin(); }
  auto end() { return columns().end(); }
  auto begin() const { return columns().begin(); }
  auto end() const { return columns().end(); }

private:
  std::array<Column, kCapacity> columns_{};
  std::size_t count_;
};

using ForceColumns = FixedColumns<SpatialVector<Force>>;
/// The same columns in packets, for carrying them through transforms.
using ForcePacketColumns = FixedColumns<spatial_vec::SpatialPackets<Force>>;

struct SubspaceAxesViewExt {
  /// Sᵀ f: slot j < min(k, 6) holds column j · f (summed over rows 0..5 in order);
  /// the other slots are 0. Callers read the first k slots.
  /// Inline: the mass-matrix and inverse-dynamics loops call it once per joint and column.
  static Eigen::Matrix<float, 6, 1> transpose_mul(SubspaceAxesView axes, const SpatialVector<Force>& f) {
    Eigen::Matrix<float, 6, 1> out = Eigen::Matrix<float, 6, 1>::Zero();
    const auto packets = spatial_vec::SpatialPackets<Force>::of(f);
    const std::size_t k = std::min<std::size_t>(axes.size(), 6);
    for (std::size_t j = 0; j < k; ++j) out[static_cast<Eigen::Index>(j)] = spatial_vec::ordered_dot(axes[j], packets);
    return out;
  }
};

}  // namespace velkora_math::spatial::subspace_axes
