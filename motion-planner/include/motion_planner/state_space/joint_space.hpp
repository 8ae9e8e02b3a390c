#pragma once

// The joint space of one link chain: one real coordinate per position coordinate of
// the chain's joints, in chain order, with its bounds and whether it is an angle
// that wraps. All values are 32-bit floats.

#include <cstdint>
#include <span>
#include <vector>

#include "motion_planner/state_space/planning_rng.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"

namespace motion_planner::state_space {

/// 2π and π as 32-bit floats (bits 0x40C90FDB and 0x40490FDB).
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPi = 3.1415927f;

struct DofBounds {
  float lower = 0.0f;
  float upper = 0.0f;
  /// An angle equivalent modulo 2π; differences go the short way round.
  bool periodic = false;

  friend bool operator==(const DofBounds&, const DofBounds&) = default;
};

/// b − a along one coordinate: d − round(d / 2π)·2π for a periodic one (round half
/// away from zero), d itself otherwise. In [−π, π] up to rounding when periodic.
float wrapped_difference(const DofBounds& bounds, float a, float b);

class JointSpace {
public:
  explicit JointSpace(std::vector<DofBounds> dofs) : dofs_(std::move(dofs)) {}

  /// Per chain link's joint: hinge or slide, one coordinate with the limit's bounds
  /// (not periodic), or [−π, π] without a limit (periodic for a hinge only);
  /// spherical, four coordinates and three-coordinate translation, three, each
  /// [−π, π], not periodic. A link or joint index outside the scene faults.
  static JointSpace from_chain(const tarvensim_core::model::scene::LowPhyScene& scene,
                               const tarvensim_hl::model::chain::LinkChain& chain);

  std::uint64_t dims() const { return dofs_.size(); }
  const std::vector<DofBounds>& dofs() const { return dofs_; }

  /// out_i = a_i + t·d_i with the wrapped difference d_i, for every coordinate; not
  /// clamped or re-wrapped. A slice shorter than `dims()` faults.
  void interpolate(std::span<const float> a, std::span<const float> b, float t, std::span<float> out) const;
  /// √(Σ d_i²) over the first min(|a|, |b|, dims) coordinates, summed in order
  /// (−0 for none).
  float distance(std::span<const float> a, std::span<const float> b) const;
  /// One `range_float_inclusive(lower, upper)` draw per coordinate filled (the
  /// first min(dims, |out|)). Faults with "cannot sample empty range" unless
  /// lower ≤ upper, and with "non-finite range" when upper − lower is not finite.
  void sample_uniform(std::span<float> out, PlanningRng& rng) const;

private:
  std::vector<DofBounds> dofs_;
};

}  // namespace motion_planner::state_space
