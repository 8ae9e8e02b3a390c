#include "tarvensim/unstable_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim::simulator {

namespace {

/// A value whose square overflows is as good as infinite: the next step's kinetic
/// and velocity-product terms are quadratic in it, and a state that large goes on
/// finite but degenerate (a free body's quaternion normalises to all zeros, and
/// its inertia can no longer be factorised).
bool finite(float value) { return std::isfinite(value * value); }

/// Whether `finite` holds for every value: four squares at a time compared with the
/// largest float (a square is never negative, and a NaN compares false), the last
/// packet ending at the last value (the few values it tests twice change nothing); a
/// run shorter than a packet one by one.
bool all_squares_finite(std::span<const float> values) {
  const std::size_t n = values.size();
  if (n < 4) return std::ranges::all_of(values, finite);
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const auto within_at = [&](std::size_t i) {
    const __m128 v = _mm_loadu_ps(values.data() + i);
    return _mm_cmple_ps(_mm_mul_ps(v, v), largest);
  };
  __m128 within = within_at(n - 4);
  for (std::size_t i = 0; i + 4 < n; i += 4) within = _mm_and_ps(within, within_at(i));
  return _mm_movemask_ps(within) == 0xf;
}

}  // namespace

std::optional<std::uint64_t> first_non_finite_dof(const tarvensim_core::model::joint::JointSet& joints,
                                                  const tarvensim_core::data::kinematics::DofKinematics& dofs) {
  if (all_squares_finite(dofs.dof_vel) && all_squares_finite(dofs.dof_pos)) return std::nullopt;
  const auto& vel = dofs.dof_vel;
  if (const auto bad = std::ranges::find_if_not(vel, finite); bad != vel.end()) {
    return static_cast<std::uint64_t>(bad - vel.begin());
  }
  const auto& pos = dofs.dof_pos;
  const auto bad = std::ranges::find_if_not(pos, finite);
  if (bad == pos.end()) return std::nullopt;
  const auto coordinate = static_cast<std::uint64_t>(bad - pos.begin());
  for (const auto& joint : joints) {
    if (coordinate >= joint.dof_pos_start && coordinate < joint.dof_pos_start + joint.pos_count()) {
      return joint.dof_vel_start;
    }
  }
  tarven_utils::fault(fmt::format("position coordinate {} belongs to no joint", coordinate));
}

std::string UnstableWorlds::message() const {
  std::string text =
      fmt::format("world {} is unstable after step {}: DOF {} is not finite", world, first.frame, first.dof);
  if (more != 0) text += fmt::format(" and {} more worlds", more);
  return text;
}

void UnstableWorldsCollector::record(std::size_t world, const UnstableWorld& unstable) {
  const std::lock_guard lock(mutex_);
  if (!worlds_) {
    worlds_ = UnstableWorlds{world, unstable, 0};
    recorded_.store(true, std::memory_order_release);
    return;
  }
  worlds_->more += 1;
  if (world < worlds_->world) {
    worlds_->world = world;
    worlds_->first = unstable;
  }
}

std::expected<void, UnstableWorlds> UnstableWorldsCollector::result() const {
  if (!recorded_.load(std::memory_order_acquire)) return {};
  const std::lock_guard lock(mutex_);
  if (worlds_) return std::unexpected(*worlds_);
  return {};
}

}  // namespace tarvensim::simulator
