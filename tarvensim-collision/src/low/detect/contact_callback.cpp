#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_collision::low::detect {

namespace {

using phys_collision::concave_manifold::ConcaveManifold;
using phys_collision::convex_contact_manifold::ConvexContactManifold;

/// One contact of either manifold kind, as the tester reported it (normal from B to A).
struct ManifoldContact {
  Eigen::Vector3f normal;
  Eigen::Vector3f offset;
  float depth;
  std::uint32_t feature_id;
};

ManifoldContact contact_of(const ConvexContactManifold& m, std::size_t i) {
  return {m.normal, m.contacts[i].offset, m.contacts[i].depth, m.contacts[i].feature_id};
}
ManifoldContact contact_of(const ConcaveManifold& m, std::size_t i) {
  return {m.contacts[i].normal, m.contacts[i].offset, m.contacts[i].depth, m.contacts[i].feature_id};
}

}  // namespace

void ContactCallback::on_pair_complete(std::uint64_t pair_id, phys_collision::traits::ManifoldRef manifold) {
  if (pair_id >= pairs_.size()) {
    tarven_utils::fault(fmt::format("invalid pair index {} ({})", pair_id, pairs_.size()));
  }
  const PairRecord& pair = pairs_[pair_id];
  const auto key = tarvensim_core::utils::OrderedPair::from({pair.collider_a, pair.collider_b});
  std::visit(
      [&](const auto& ref) {
        const auto& m = ref.get();
        const std::size_t count = m.count < 4 ? static_cast<std::size_t>(m.count) : 4;
        const data::TouchingPair touching{pair.collider_a, pair.collider_b, set_.contacts.size(), count};
        if (spare_pairs_ != nullptr) {
          spare_pairs_->insert_or_assign(set_.touching_pairs, key, touching);
        } else {
          set_.touching_pairs.insert_or_assign(key, touching);
        }
        const float margin = pair.margin;
        for (std::size_t i = 0; i < count; ++i) {
          const ManifoldContact c = contact_of(m, i);
          data::Contact contact;
          contact.link_a = pair.link_a;
          contact.link_b = pair.link_b;
          contact.collider_a = pair.collider_a;
          contact.collider_b = pair.collider_b;
          contact.normal = -c.normal;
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
