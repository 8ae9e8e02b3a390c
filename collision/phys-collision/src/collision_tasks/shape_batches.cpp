/*
 * Keeps the batches of every kind in one tuple, reached by a run-time kind or all at once, and
 * empties just those marked in `written_`.
 */
#include "phys_collision/collision_tasks/shape_batches.hpp"

#include <bit>

namespace phys_collision::collision_tasks::batches {

ShapeBatches::ShapeBatches() {
  std::apply([](auto&... batch) { (batch.reserve(4), ...); }, batches_);
}

std::size_t ShapeBatches::len(BatchKind kind) const {
  std::size_t length = 0;
  visit(kind, [&](const auto& batch, auto) { length = batch.size(); });
  return length;
}

std::size_t ShapeBatches::total_len() const {
  return std::apply([](const auto&... batch) { return (batch.size() + ...); }, batches_);
}

void ShapeBatches::clear() {
  static constexpr auto clears = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<void (*)(ShapeBatches&), BATCH_COUNT>{&clear_batch<I>...};
  }(std::make_index_sequence<BATCH_COUNT>{});
  // Bit i stands for batch i, and left & (left − 1) drops the lowest set bit: 0b101 clears batches
  // 0 and 2.
  for (std::uint64_t left = written_; left != 0; left &= left - 1) clears[std::countr_zero(left)](*this);
  written_ = 0;
}

}  // namespace phys_collision::collision_tasks::batches
