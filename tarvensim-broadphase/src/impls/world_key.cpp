/*
 * Gives each default- or copy-constructed key its own id from one process-wide atomic counter that
 * starts at 1.
 */
#include <atomic>

#include "tarvensim_broadphase/impls/stage/world_key.hpp"

namespace tarvensim_broadphase::impls::stage {

namespace {

std::uint64_t draw_world_key() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

BroadPhaseWorldKey::BroadPhaseWorldKey() : id_(draw_world_key()) {}
// A copy draws a fresh id and does not take over the source's.
BroadPhaseWorldKey::BroadPhaseWorldKey(const BroadPhaseWorldKey&) : id_(draw_world_key()) {}

}  // namespace tarvensim_broadphase::impls::stage
