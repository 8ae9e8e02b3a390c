#pragma once

namespace tarvensim_sensors::builtin::builder::tolerances {

/// A pose whose rotation angle (rad) and every translation component (m) are below this is the identity.
inline constexpr float kIdentityTolerance = 1e-6f;

}  // namespace tarvensim_sensors::builtin::builder::tolerances
