#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace velkora_scene_descriptor::physics {

namespace {

/// Takes `incoming` where it is set: over everything under overwrite, only into an empty
/// `target` under keep-existing.
template <class T>
void take_optional(std::optional<T>& target, std::optional<T>& incoming, tarven_utils::merge::MergeMode mode) {
  if (incoming && (!target || mode == tarven_utils::merge::MergeMode::Overwrite)) target = std::move(incoming);
}

}  // namespace

tarven_utils::merge::MergeResult merge(SimulateOption& self, SimulateOption other,
                                       tarven_utils::merge::MergeMode mode) {
  using tarven_utils::merge::MergeMode;
  // `timestep`, the first plain field, always holds a value, so it always conflicts.
  if (mode == MergeMode::NoConflict) {
    return std::unexpected(std::string("Conflict found during merge_no_conflict for field timestep"));
  }
  auto gravity = std::move(other.gravity);
  auto override_contact_force = std::move(other.override_contact_force);
  auto override_friction = std::move(other.override_friction);
  auto override_contact_margin = std::move(other.override_contact_margin);
  if (mode == MergeMode::Overwrite) {
    // Every plain field from `other`; the optional ones are settled below.
    other.gravity = self.gravity;
    other.override_contact_force = self.override_contact_force;
    other.override_friction = self.override_friction;
    other.override_contact_margin = self.override_contact_margin;
    self = std::move(other);
  }
  take_optional(self.gravity, gravity, mode);
  take_optional(self.override_contact_force, override_contact_force, mode);
  take_optional(self.override_friction, override_friction, mode);
  take_optional(self.override_contact_margin, override_contact_margin, mode);
  return {};
}

}  // namespace velkora_scene_descriptor::physics
