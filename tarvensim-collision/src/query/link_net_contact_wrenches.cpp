/*
 * Sums the contact forces on chosen links into rows of six floats: the force, then the moment
 * about the link's centre of mass. Arguments are checked before the output is touched; then the
 * rows are zeroed, the centres are computed, and each reported contact is added to the row of
 * either side whose link was asked for. A world with no force report or no contact data succeeds
 * with all rows at zero.
 */
#include "tarvensim_collision/query/link_net_contact_wrenches.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"

namespace tarvensim_collision::query {

namespace {

using Eigen::Vector3f;

/// The requested row of the link a collider belongs to, or none.
class ColliderSlots {
public:
  ColliderSlots(const tarvensim_hl::model::apparent::ApparentModel& apparent, std::span<const std::uint64_t> links)
      : apparent_(apparent), slot_of_link_(apparent.links.size()) {
    // Link indices must already be in range, as they are used here unchecked. A link listed twice
    // maps to its last position, so its earlier row receives no contact forces.
    for (std::uint64_t k = 0; k < links.size(); ++k) slot_of_link_[links[k]] = k;
  }

  std::optional<std::uint64_t> slot(std::uint64_t collider) const {
    if (collider >= apparent_.collider_to_geom.size()) return std::nullopt;
    const std::uint64_t geom = apparent_.collider_to_geom[collider];
    if (geom == tarvensim_core::model::kAbsentIndex || geom >= apparent_.geoms.size()) return std::nullopt;
    const std::optional<std::uint64_t>& link = apparent_.geoms[geom].owner;
    // No geometry, no owner and a link that was not asked for all end as none, which makes the
    // caller skip that side of the contact.
    if (!link || *link >= slot_of_link_.size()) return std::nullopt;
    return slot_of_link_[*link];
  }

private:
  const tarvensim_hl::model::apparent::ApparentModel& apparent_;
  std::vector<std::optional<std::uint64_t>> slot_of_link_;
};

void add_to_row(std::span<float> out, std::uint64_t slot, const Vector3f& force, const Vector3f& moment) {
  for (int i = 0; i < 3; ++i) {
    // Slot 2 covers floats 12 to 17: the force in 12 to 14 and the moment in 15 to 17.
    out[6 * slot + i] += force[i];
    out[6 * slot + 3 + i] += moment[i];
  }
}

}  // namespace

std::expected<void, QueryError> fill_link_net_contact_wrenches(const tarvensim_hl::model::SceneTreeViewer& view,
                                                               const tarvensim_core::data::InstanceState& world,
                                                               std::span<const std::uint64_t> links,
                                                               std::span<float> out) {
  const auto& apparent = view.apparent();
  for (const std::uint64_t link : links) {
    if (link >= apparent.links.size()) {
      return std::unexpected(QueryError::index_out_of_bounds(apparent.links.size(), link));
    }
  }
  if (out.size() != 6 * links.size()) return std::unexpected(QueryError::output_length(out.size(), links.size()));

  // Contacts are accumulated with +=, so old values must go first, and before the early returns
  // below so that those also give zeros.
  std::ranges::fill(out, 0.0f);
  const auto* report = world.try_get<low::data::ContactReport>();
  if (report == nullptr || !report->forces) return {};
  const auto* data = world.try_get<low::data::ContactData>();
  if (data == nullptr) return {};

  // A world that overrides mass properties holds its own copy.
  using tarvensim_hl::model::link::ApparentLinkInertias;
  const auto* own = world.try_get<ApparentLinkInertias>();
  const auto& inertias = (own != nullptr ? *own : view.model().store().get<ApparentLinkInertias>()).inertias;
  const auto& transforms = world.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
  std::vector<Vector3f> centres(links.size(), Vector3f::Zero());
  for (std::uint64_t k = 0; k < links.size(); ++k) {
    if (links[k] >= inertias.size()) tarven_utils::fault("invalid link inertia index");
    const auto pose = tarvensim_hl::model::pose_from_transform(view.link(links[k]).get_transform_from_low(transforms));
    // The centre of mass is rotated and shifted by the link's pose so that it can be subtracted
    // from contact positions in the same frame.
    centres[k] = pose.position + pose.rotation * inertias[links[k]].center_of_mass();
  }

  const ColliderSlots slots(apparent, links);
  const auto& [forces, torques] = *report->forces;
  const auto& set = data->set;
  // Forces, torques and active contacts share the index i; the shortest list bounds the loop so
  // that none is read past its end.
  const std::uint64_t n = std::min({forces.size(), torques.size(), set.active_contacts.size()});
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t index = set.active_contacts[i].contact_index;
    if (index >= set.contacts.size()) tarven_utils::fault("invalid contact index");
    const auto& contact = set.contacts[index];
    const Vector3f& f = forces[i];
    const Vector3f& t = torques[i];
    if (const auto k = slots.slot(contact.collider_b)) {
      // B's contact point lies depth along the normal from A's. With position z 1, normal +z and
      // depth -0.001 it is at z 0.999.
      const Vector3f on_b = contact.position + contact.normal * contact.depth;
      add_to_row(out, *k, f, -t + (on_b - centres[*k]).cross(f));
    }
    if (const auto k = slots.slot(contact.collider_a)) {
      // A takes the opposite force, so a contact between two requested links adds nothing to their
      // summed force. The lever arm uses A's own point, without the depth shift.
      add_to_row(out, *k, -f, t - (contact.position - centres[*k]).cross(f));
    }
  }
  return {};
}

}  // namespace tarvensim_collision::query
