// The contact arrows of one world.

#include "tarven_utils/index_check.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "world_overlays.hpp"

namespace tarvenapp::gizmos {

namespace {

using tarvensim_collision::low::data::ContactSet;

/// The reported force of contact h: the report holds one force per contact of the
/// solve (active contact), none for a contact the solve left out.
Eigen::Vector3f reported_force(const ContactSet& set, const std::vector<Eigen::Vector3f>& forces, std::uint64_t h) {
  const std::uint64_t active = tarven_utils::at_checked(set.contact_to_active, h);
  if (active == tarvensim_collision::low::data::kNotActive) return Eigen::Vector3f::Zero();
  return tarven_utils::at_checked(forces, active);
}

}  // namespace

void draw_contacts(DefaultGizmos& gizmos, const GizmosSettings& settings, const tarvensim_core::data::InstanceState& state) {
  const auto* data = state.try_get<tarvensim_collision::low::data::ContactData>();
  if (data == nullptr) return;
  const auto* report = state.try_get<tarvensim_collision::low::data::ContactReport>();
  const auto* forces = report != nullptr && report->forces ? &report->forces->first : nullptr;
  const ContactSet& set = data->set;
  const LinearRgba color = linear(settings.contact_force_color);
  // V = force · contact_force_scale with a report, else the contact normal.
  for (std::uint64_t h = 0; h < set.contacts.size(); ++h) {
    const auto& contact = set.contacts[h];
    const Eigen::Vector3f v =
        forces != nullptr ? Eigen::Vector3f(reported_force(set, *forces, h) * settings.contact_force_scale) : contact.normal;
    gizmos.arrow(contact.position, contact.position + v, color);
  }
}

}  // namespace tarvenapp::gizmos
