#pragma once

#include <optional>

#include "velkora_scene_descriptor/physics/inertia.hpp"
#include "velkora_usd_scene/schemas/mass.hpp"

namespace usd2vsd_rs::schema {

/// The link inertia of a body's mass record, in the file's units. Unusable values (not
/// finite, not positive) are left out, and so is the orientation without a diagonal; axes
/// that cannot be normalised give the identity.
velkora_scene_descriptor::physics::Inertia link_inertia(const std::optional<velkora_usd_scene::UsdPhysicsMass>& mass);

}  // namespace usd2vsd_rs::schema
