#pragma once

#include <chrono>
#include <optional>
#include <cstdint>

namespace tarvensim_core::algorithm::impulse_method {

/// How the iteration over one kind of rows of an island ended.
struct IterationResult {
  std::uint64_t num_iter = 0;
  /// The largest impulse change of the last iteration.
  float residual = 0.0f;
  /// Set when the iteration did not end where the backend wanted it to (what that
  /// means is the backend's: not converged, or a non-finite iterate).
  bool discoverage = false;

  friend bool operator==(const IterationResult&, const IterationResult&) = default;
};

/// What an island solver returns for its island.
struct IslandSolveResult {
  IterationResult equality_iter_result;
  IterationResult unilateral_iter_result;
  std::uint64_t num_equality = 0;
  std::uint64_t num_unilateral = 0;
  /// Id of the thread that solved the island (see `current_thread_id`).
  std::uint64_t thread_id = 0;
  std::chrono::nanoseconds elapsed{0};
  /// The first DOF (island order) whose inertia pivot was raised to its floor, if any.
  std::optional<std::uint64_t> singular_inertia_dof;
};

/// A small number naming the calling thread for the rest of its life: 1 for the
/// first thread that asks, 2 for the next, and so on.
std::uint64_t current_thread_id();

}  // namespace tarvensim_core::algorithm::impulse_method
