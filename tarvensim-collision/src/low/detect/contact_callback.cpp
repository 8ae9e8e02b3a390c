#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_collision::low::detect {

namespace {

using phys_collision::concave_manifold::ConcaveManifold;
using phys_collision::convex_contact_manifold::ConvexContactManifold;

// Contact i's normal as the tester reported it (from B to A): one per convex manifold,
// one per contact of a concave one. Read in place, like the contacts' other fields:
// a contact copied into a local record went through the stack in pieces that were
// read back whole (stalled loads).
const Eigen::Vector3f& normal_of(const ConvexContactManifold& m, std::size_t) { return m.normal; }
const Eigen::Vector3f& normal_of(const ConcaveManifold& m, std::size_t i) { return m.contacts[i].normal; }

}  // namespace

void ContactCallback::on_pair_complete(std::uint64_t pair_id, const phys_collision::traits::ManifoldRef& manifold) {
  if (pair_id >= pairs_.size()) {
    tarven_utils::fault(fmt::format("invalid pair index {} ({})", pair_id, pairs_.size()));
  }
  const PairRecord& pair = pairs_[pair_id];
  const auto key = tarvensim_core::utils::OrderedPair::from({pair.collider_a, pair.collider_b});
  std::visit(
      [&](const auto& ref) {
        const auto& m = ref.get();
        const std::size_t count = std::min<std::size_t>(m.count, m.contacts.size());
        // The record is made in the argument itself: a named copy passed on went
        // through the stack in pieces read back whole.
        set_.touching_pairs.insert_or_assign(key, {pair.collider_a, pair.collider_b, set_.contacts.size(), count});
        const float margin = pair.margin;
        for (std::size_t i = 0; i < count; ++i) {
          const auto& c = m.contacts[i];
          data::Contact contact;
          contact.link_a = pair.link_a;
          contact.link_b = pair.link_b;
          contact.collider_a = pair.collider_a;
          contact.collider_b = pair.collider_b;
          contact.normal = -normal_of(m, i);
          contact.position = pair.position_a + c.offset;
          if (margin != 0.0f) contact.position -= contact.normal * (margin / 2.0f);
          contact.depth = -c.depth - margin;
          contact.feature_id = pair.trust_features ? c.feature_id : static_cast<std::uint32_t>(i);
          set_.contacts.push_back(contact);
        }
      },
      manifold);
}

}  // namespace tarvensim_collision::low::detect
