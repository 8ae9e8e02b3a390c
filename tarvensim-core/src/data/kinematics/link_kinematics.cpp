#include "tarvensim_core/data/kinematics/link_kinematics.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "velkora_math/packet_lanes.hpp"

namespace tarvensim_core::data::kinematics {

LinkKinematics::LinkKinematics(std::uint64_t link_count)
    : parent_transforms(link_count), link_velocities(link_count), joint_velocities(link_count) {}

// The rotation's nine floats and the translation's three lie in a row, so that the
// packet of the rotation's last column reaches the first translation float, inside the
// transform.
static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));
static_assert(sizeof(LinkKinematics::MotionVector) == 6 * sizeof(float));

// Each lane i of Eᵀ ω sums E(k, i) ω_k as Eigen's 3-term dot does, (p₁ + p₂) + p₀, on
// E's rows formed from its three column packets; r × Eᵀ ω lane by lane as Eigen's cross.
LinkKinematics::MotionVector LinkKinematics::get_link_velocity_base(std::span<const MotionVector> velocities,
                                                                    std::uint64_t link,
                                                                    const GlobalTransforms& transforms) {
  using namespace velkora_math::packet_lanes;
  if (link >= velocities.size() || link >= transforms.transforms.size()) {
    tarven_utils::fault(fmt::format("link index {} out of range ({} velocities, {} transforms)", link,
                                    velocities.size(), transforms.transforms.size()));
  }
  const float* e = transforms.transforms[link].rotation.data();  // E column by column, then r
  const float* m = velocities[link].data.data();                  // ω, then v
  const Raw c0 = load(e);                                         // E00 E10 E20 E01
  const Raw c1 = load(e + 3);                                     // E01 E11 E21 E02
  const Raw c2 = load(e + 6);                                     // E02 E12 E22 r0
  const Raw low = pick<0, 4, 1, 5>(c0, c1);                       // E00 E01 E10 E11
  const Raw high = pick<2, 6, 3, 7>(c0, c1);                      // E20 E21 E01 E02
  const Raw row0 = pick<0, 1, 4, 5>(low, c2);
  const Raw row1 = pick<2, 3, 5, 5>(low, c2);
  const Raw row2 = pick<0, 1, 6, 6>(high, c2);
  const Raw first = load(m);       // ω0 ω1 ω2 v0
  const Raw last = load(m + 2);    // ω2 v0 v1 v2
  const Raw omega = (row1 * broadcast<1>(first) + row2 * broadcast<2>(first)) + row0 * broadcast<0>(first);
  const Raw v = (row1 * broadcast<2>(last) + row2 * broadcast<3>(last)) + row0 * broadcast<3>(first);
  const Raw r = pick<1, 2, 3, 3>(load(e + 8), Raw{});  // r0 r1 r2
  const Raw lin = v + raw(velkora_math::spatial::spatial_vec::cross_packets(vec(r), vec(omega)));
  return velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Motion>{vec(omega),
                                                                                                      vec(lin)}
      .to_vector();
}

}  // namespace tarvensim_core::data::kinematics
