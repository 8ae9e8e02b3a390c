/*
 * Finds the single contact of a sphere and a convex hull, four pairs at a time, by an iterative
 * minimum-depth search in the hull's frame. The shared hull steps supply the frame, the search
 * settings and the contact offset; the normal is turned back to world axes before it is stored.
 */
#include "phys_collision/collision_tasks/sphere_convex_hull_tester.hpp"

#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
namespace steps = convex_hull_tester_steps;

void PairWideTest<shapes::SphereWide, shapes::ConvexHullWide>::test(
    const shapes::SphereWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const auto& container =
      steps::require_container(context.shape_container, "ShapeContainer is required for ConvexHullWide");
  if (context.pair_count >= (std::size_t{1} << 31)) tarven_utils::fault("pair_count must in range");
  const steps::HullFrame frame = steps::hull_frame(b, context, container, "hull must exist");

  // A sphere looks the same in every orientation, so the search gets no rotation for it, only its
  // position.
  const common::Mat3x4 identity{{F32x4::splat(1.0f), F32x4(), F32x4()},
                                {F32x4(), F32x4::splat(1.0f), F32x4()},
                                {F32x4(), F32x4(), F32x4::splat(1.0f)}};
  const tootbird::RelativePose<common::Mat3x4> pose{frame.position_a, identity};
  // The tolerance follows the smaller shape: radius 0.5 against a hull size of 2 gives 5e-6.
  const auto config = steps::refiner_config(frame.active, context.speculative_margin,
                                            1e-5f * min(a.radius, frame.size_b), container, true);
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(b, a, pose, frame.initial_normal, config);

  const Vec3x4 normal = frame.rotation_b.apply(refined.normal);
  manifold.normal = normal;
  manifold.offsets[0] = steps::refined_contact_offset(frame, refined, normal, context.offset_b);
  manifold.depths[0] = refined.depth;
  manifold.feature_ids[0] = {0, 0, 0, 0};
  // Negative depth is a gap, kept up to the speculative margin; inactive lanes never report a
  // contact.
  manifold.contact_exists[0] = frame.active & (refined.depth >= -context.speculative_margin);
}

}  // namespace phys_collision::collision_tasks::traits
