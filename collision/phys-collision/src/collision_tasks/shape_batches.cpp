#include "phys_collision/collision_tasks/shape_batches.hpp"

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
  std::apply([](auto&... batch) { (batch.clear(), ...); }, batches_);
}

}  // namespace phys_collision::collision_tasks::batches
