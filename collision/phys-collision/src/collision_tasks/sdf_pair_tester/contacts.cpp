/*
 * Turns optimised sample points between two distance fields into contacts, merges near duplicates
 * and thins the set into one manifold. Candidates that pass the filters are pushed into the
 * builder, which is emptied when the manifold is made. Points and normals stay in A's local frame
 * until the manifold frame is attached. Separation is positive for overlap here, so larger means
 * deeper.
 */
#include "phys_collision/collision_tasks/sdf_pair_tester/contacts.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "phys_collision/collision_tasks/sdf_pair_tester/optimizer.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

using Eigen::Vector3f;

std::optional<SdfContact> filtered_sdf_candidate(const SdfFieldView& a, const SdfFieldView& b,
                                                 const SdfPairFrame& frame, const SdfSample& optimised,
                                                 const SdfPairOptions& options, float margin) {
  const float tol = options.gradient_tolerance;
  const float tol2 = tol * tol;
  SdfSample s = optimised;
  // Positive when the point is outside at least one of the shapes. The step is kept only if it
  // lowers this larger distance.
  const float mx = std::max(s.distance_a, s.distance_b);
  if (mx > 0.0f) {
    // One Newton step toward the surface that is farther away.
    const Vector3f g = max_distance_gradient(s);
    if (g.allFinite() && g.squaredNorm() > tol2) {
      const Vector3f moved = clamp_point_to_aabb(s.point - mx * g / g.norm(), frame.query_box);
      if (const auto better = frame.sample(a, b, moved); better && std::max(better->distance_a, better->distance_b) < mx) {
        s = *better;
      }
    }
  }
  if (!std::isfinite(s.distance_a) || !std::isfinite(s.distance_b)) return std::nullopt;
  // Without a usable gradient there is no direction in which to project onto the surface.
  if (s.gradient_a.squaredNorm() <= tol2 || s.gradient_b.squaredNorm() <= tol2) return std::nullopt;

  SdfContact contact;
  // Spheres of radius 1 at x = 0 and x = 1.5, sampled at 0.75, have distances of −0.25. The points
  // become x = 1 on A and 0.5 on B, so the separation is 0.5.
  contact.point_a = s.point - s.distance_a * s.gradient_a.normalized();
  contact.point_b = s.point - s.distance_b * s.gradient_b.normalized();
  const Vector3f v = s.gradient_a - s.gradient_b;
  const Vector3f e = contact.point_a - contact.point_b;
  // Opposing gradients add up to a clear normal. They cancel when both point the same way; then
  // the line between the surface points is used, and after that the direction to B's centre.
  if (v.squaredNorm() > tol2) {
    contact.normal = v.normalized();
  } else if (e.squaredNorm() > tol2) {
    contact.normal = e.normalized();
  } else if (frame.offset_b_local.squaredNorm() > tol2) {
    contact.normal = frame.offset_b_local.normalized();
  } else {
    return std::nullopt;
  }
  contact.separation = e.dot(contact.normal);
  if (!std::isfinite(contact.separation)) return std::nullopt;
  if (std::max(s.distance_a, s.distance_b) > tarven_utils::fmax(margin, 0.0f)) return std::nullopt;
  // In an overlap the surface points should lie along the normal. An offset of 0.1 along it and
  // 0.1 across gives a cosine of 0.71. Very short offsets are exempt, as their direction is mostly
  // rounding.
  if (contact.separation > 0.0f && e.squaredNorm() > tol2 &&
      e.normalized().dot(contact.normal) < options.min_alignment_cosine) {
    return std::nullopt;
  }
  return contact;
}

std::optional<SdfContact> filtered_sphere_candidate(const SdfFieldView& a, const SdfFieldView& b,
                                                    const SdfPairFrame& frame, const SdfSample& sample, float radius,
                                                    const SdfPairOptions& options, float margin) {
  const auto own = filtered_sdf_candidate(a, b, frame, sample, options, margin);
  const float tol = options.gradient_tolerance;
  // The negated comparison also catches a NaN gradient.
  if (!own || !(sample.gradient_a.squaredNorm() > tol * tol)) return own;
  // The support point lies on the sphere, where rounding decides the sign of d_B and,
  // without a margin, whether it is inside B's domain at all: only A is sampled there.
  // Halfway to A's surface along n both distances are about d_A(support)/2.
  const Vector3f n = sample.gradient_a.normalized();
  const Vector3f support = clamp_point_to_aabb(frame.offset_b_local - radius * n, frame.query_box);
  const auto on_a = a.sample(support);
  if (!on_a) return own;
  const Vector3f halfway = support - 0.5f * on_a->distance * n;
  const auto there = frame.sample(a, b, clamp_point_to_aabb(halfway, frame.query_box));
  // Where A's normal turns between the two points, A is curved there and the support
  // point of n is not the sphere's deepest.
  if (!there || !(there->gradient_a.normalized().dot(n) >= options.merge_normal_cosine)) return own;
  const auto deepest = filtered_sdf_candidate(a, b, frame, *there, options, margin);
  if (deepest && deepest->separation > own->separation) return deepest;
  return own;
}

// A contact is a duplicate only if both points and the normal agree. The first match decides, and
// the deeper of the two stays.
void SdfContactSetBuilder::push(const SdfContact& contact, const SdfPairOptions& options) {
  const float merge2 = options.merge_distance * options.merge_distance;
  for (SdfContact& stored : contacts) {
    if ((stored.point_a - contact.point_a).squaredNorm() <= merge2 &&
        (stored.point_b - contact.point_b).squaredNorm() <= merge2 &&
        stored.normal.dot(contact.normal) >= options.merge_normal_cosine) {
      if (contact.separation > stored.separation) stored = contact;
      return;
    }
  }
  contacts.push_back(contact);
}

concave_manifold::ConcaveManifold SdfContactSetBuilder::into_manifold(const SdfPair& pair,
                                                                      const SdfPairOptions& options) {
  std::vector<SdfContact> all = std::move(contacts);
  // A moved-from vector has unspecified contents, so it is cleared before the builder is used
  // again.
  contacts.clear();
  const std::size_t k =
      std::min<std::uint64_t>(options.max_contacts, concave_manifold::ConcaveManifold::DEFAULT_CONTACTS);
  if (k == 0 || all.empty()) return {};

  // Deepest first, with insertion order kept for equal values. strong_order gives floats a total
  // order, which the sort requires even if a NaN occurs.
  std::stable_sort(all.begin(), all.end(), [](const SdfContact& x, const SdfContact& y) {
    return std::strong_order(x.separation, y.separation) == std::strong_ordering::greater;
  });

  // Keep the contacts on or in front of the deepest contact's tangent plane.
  const SdfContact first = all.front();
  std::vector<SdfContact> kept;
  for (const SdfContact& c : all) {
    const float behind = (c.point_a - first.point_a).dot(first.normal);
    // With a tolerance of 0.01, a contact 0.02 behind the plane is dropped and one 0.005 behind
    // stays.
    if (kept.empty() || !(behind < -options.plane_tolerance)) kept.push_back(c);
  }

  std::vector<SdfContact> taken;
  if (kept.size() <= k) {
    taken = std::move(kept);
  } else {
    // Farthest-point selection: each step takes the contact whose nearest taken
    // contact is farthest away.
    taken.push_back(kept.front());
    // Holds each contact's squared distance to the nearest taken one, so a round only has to
    // compare with the newest. For positions 0, 4, 9 and 10 with k = 3, it takes 0, then 10, then
    // 4, as 9 is only 1 from 10.
    std::vector<float> nearest(kept.size(), INFINITY);
    std::vector<bool> used(kept.size(), false);
    used[0] = true;
    while (taken.size() < k) {
      std::size_t best = 0;
      float best_distance = -1.0f;
      for (std::size_t i = 0; i < kept.size(); ++i) {
        if (used[i]) continue;
        const float d2 = (kept[i].point_a - taken.back().point_a).squaredNorm();
        // std::min would ignore a NaN and leave infinity, making a broken contact look farthest;
        // zero puts it last.
        nearest[i] = std::min(nearest[i], std::isnan(d2) ? 0.0f : d2);
        // Starting from −1 lets a contact at distance zero be picked, so each round takes an
        // unused one.
        if (nearest[i] > best_distance) {
          best = i;
          best_distance = nearest[i];
        }
      }
      used[best] = true;
      taken.push_back(kept[best]);
    }
  }

  std::vector<concave_manifold::FrameContact> frame_contacts;
  frame_contacts.reserve(taken.size());
  // The normal changes sign here: the builder's points out of A, the manifold takes the reverse.
  for (const SdfContact& c : taken) frame_contacts.push_back({c.point_a, -c.normal, c.separation});
  concave_manifold::ManifoldFrame frame;
  frame.rotation = pair.orientation_a;
  frame.offset_b = pair.offset_b;
  frame.flipped = pair.flipped;
  return concave_manifold::ConcaveManifold::from_contacts(frame_contacts, frame);
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
