#pragma once

// The last small inertia block a thread inverted, with what its inversion gave.
//
// A free body's block is the same, bit for bit, from step to step while the body
// does not turn (a sphere or a box at rest): its LᵀL factor and inverse, some 1,200
// instructions for six rows, are then what the last step found. The record is keyed by the block's
// every bit and its elimination tree, so that a hit is the inversion's own result
// whatever world, model copy or thread made it. A miss costs the compare and the
// record's copy, and a record that keeps missing is looked at now and then only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include <fmt/core.h>

#include "algebra_sparse/dense.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

class SmallBlockInverse {
public:
  /// Blocks of up to this many rows (a free body's six) are recorded.
  static constexpr std::size_t kMaxRows = 8;

  /// What the inversion of the recorded block gave besides its inverse.
  struct Outcome {
    /// Its first raised row, all bits set for none.
    std::uint64_t first_raised;
    /// Inverted through the shifted double-precision factor, which reports every
    /// row's raise; otherwise only the raised rows (nonzero `raises`) are reported.
    bool shifted;
  };

  /// A record that keeps missing (a thread inverting the blocks of many bodies in
  /// turn, or of a body that turns) is compared with every kLookEvery-th block only:
  /// the other blocks cost a count.
  static constexpr std::uint64_t kLookEvery = 16;

  /// Whether the next block is compared with the record, and renews it when it is not
  /// the recorded one: after a hit or a single miss, then every kLookEvery-th block.
  bool looks() const { return misses_ < 2 || misses_ % kLookEvery == 0; }

  /// Counts a block that was not the recorded one.
  void missed() { ++misses_; }

  /// Whether `block` (with elimination tree `parents`) is the recorded block, bit for bit.
  bool holds(algebra_sparse::DMatrixView<float> block, std::span<const std::uint64_t> parents) const {
    const auto d = static_cast<std::size_t>(block.rows());
    if (!valid_ || d != rows_ || parents.size() != d) return false;
    // One compare of each array where the block's columns lie back to back (a block of
    // a block-diagonal store): a call of the library's compare per column cost more
    // than the compare.
    if (std::memcmp(parents.data(), parents_.data(), d * sizeof(std::uint64_t)) != 0) return false;
    bool same = true;
    for_each_column(block, [&](const float* column, std::size_t start, std::size_t count) {
      same = same && std::memcmp(column, &values_[start], count * sizeof(float)) == 0;
    });
    return same;
  }

  /// Forgets the record and keeps `block` and `parents` as the key of the next one
  /// (`keep_result`); `block` must have at most kMaxRows rows. Until then the record
  /// holds nothing, so that an inversion that faults leaves no record behind.
  void begin(algebra_sparse::DMatrixView<float> block, std::span<const std::uint64_t> parents) {
    const auto d = static_cast<std::size_t>(block.rows());
    if (d > kMaxRows) tarven_utils::fault(fmt::format("a block of {} rows kept as a small block", d));
    valid_ = false;
    rows_ = d;
    std::copy_n(parents.data(), d, parents_.data());
    for_each_column(block, [&](const float* column, std::size_t start, std::size_t count) {
      std::copy_n(column, count, &values_[start]);
    });
  }

  /// Records the inverse of the block `begin` was given, the raises of its rows and
  /// the outcome.
  void keep_result(algebra_sparse::DMatrixView<float> inverse, std::span<const float> raises, Outcome outcome) {
    for_each_column(inverse, [&](const float* column, std::size_t start, std::size_t count) {
      std::copy_n(column, count, &inverse_[start]);
    });
    std::copy_n(raises.data(), rows_, raises_.data());
    outcome_ = outcome;
    valid_ = true;
  }

  /// Writes the recorded inverse into `block`, and into `raises` (when not empty) the
  /// rows the inversion reported; returns the outcome. Only after `holds(block, …)`.
  Outcome replay(algebra_sparse::DMatrixViewMut<float> block, std::span<float> raises) {
    misses_ = 0;
    const std::size_t d = rows_;
    if (block.outerStride() == block.rows()) {
      std::copy_n(inverse_.data(), d * d, block.data());
    } else {
      for (std::size_t c = 0; c < d; ++c)
        std::copy_n(&inverse_[c * d], d, block.col(static_cast<Eigen::Index>(c)).data());
    }
    if (!raises.empty()) {
      for (std::size_t k = 0; k < d; ++k) {
        if (outcome_.shifted || raises_[k] != 0.0f) raises[k] = raises_[k];
      }
    }
    return outcome_;
  }

  /// The pools keep the record as it is for their next taker: keyed by its whole input,
  /// it is right for any caller.
  void reset() {}

private:
  /// f(column, start, count) over the columns of a d × d block, `start` the column's
  /// first entry in a packed d × d array: one run when the columns lie back to back.
  template <class F>
  static void for_each_column(algebra_sparse::DMatrixView<float> block, F&& f) {
    const auto d = static_cast<std::size_t>(block.rows());
    if (static_cast<std::size_t>(block.outerStride()) == d) {
      f(block.data(), 0, d * d);
      return;
    }
    for (std::size_t c = 0; c < d; ++c) f(block.col(static_cast<Eigen::Index>(c)).data(), c * d, d);
  }

  bool valid_ = false;
  /// Blocks since the last hit that were not the recorded one.
  std::uint64_t misses_ = 0;
  std::size_t rows_ = 0;
  std::array<std::uint64_t, kMaxRows> parents_{};
  std::array<float, kMaxRows * kMaxRows> values_{};
  std::array<float, kMaxRows * kMaxRows> inverse_{};
  std::array<float, kMaxRows> raises_{};
  Outcome outcome_{};
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
