#include "phys_collision/concave_manifold/axis_supports.hpp"

#include <cstddef>
#include <cstdint>

namespace phys_collision::concave_manifold {
namespace {

using Contacts = SmallVector<ConcaveContact, 16>;

/// Index of the contact farthest from `from`, the first of equals.
std::size_t farthest(const Contacts& contacts, const Eigen::Vector3f& from) {
  std::size_t best = 0;
  float best_sq = -1.0f;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const float sq = (contacts[i].offset - from).squaredNorm();
    if (sq > best_sq) {
      best_sq = sq;
      best = i;
    }
  }
  return best;
}

/// The contacts' indices by place along the line, then by depth (insertion sort).
SmallVector<std::size_t, 16> by_place(const Contacts& contacts, const SmallVector<float, 16>& place) {
  SmallVector<std::size_t, 16> order;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    order.push_back(i);
    std::size_t k = i;
    for (; k > 0; --k) {
      const std::size_t j = order[k - 1];
      if (place[j] < place[i] || (place[j] == place[i] && contacts[j].depth <= contacts[i].depth)) break;
      order[k] = j;
    }
    order[k] = i;
  }
  return order;
}

}  // namespace

void keep_axis_supports(Contacts& contacts, float reach) {
  const std::size_t count = contacts.size();
  if (count < 3) return;
  // The line: from the contact farthest from the first to the one farthest from it.
  const Eigen::Vector3f start = contacts[farthest(contacts, contacts[0].offset)].offset;
  const Eigen::Vector3f line = contacts[farthest(contacts, start)].offset - start;
  const float length = line.norm();
  if (!(length > reach)) return;
  const Eigen::Vector3f u = line / length;
  const float tolerance = 1e-5f * length;

  SmallVector<float, 16> place;
  for (const ConcaveContact& q : contacts) place.push_back((q.offset - start).dot(u));
  const SmallVector<std::size_t, 16> order = by_place(contacts, place);

  // Upper hull of (place, depth), left to right (monotone chain): the last point stays
  // while it stands deeper than the chord from the one before it to the next.
  SmallVector<std::size_t, 16> hull;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t next = order[k];
    while (hull.size() >= 2) {
      const std::size_t a = hull[hull.size() - 2];
      const std::size_t m = hull[hull.size() - 1];
      const float span = place[next] - place[a];
      const float chord = span > 0.0f ? contacts[a].depth + (contacts[next].depth - contacts[a].depth) *
                                                               ((place[m] - place[a]) / span)
                                      : contacts[next].depth;
      if (contacts[m].depth > chord + tolerance) break;
      hull.erase(hull.size() - 1);
    }
    hull.push_back(next);
  }

  SmallVector<std::uint8_t, 16> kept;
  for (std::size_t i = 0; i < count; ++i) kept.push_back(0);
  for (const std::size_t i : hull) kept[i] = 1;
  std::size_t out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (kept[i] != 0) contacts[out++] = contacts[i];
  }
  while (contacts.size() > out) contacts.erase(contacts.size() - 1);
}

}  // namespace phys_collision::concave_manifold
