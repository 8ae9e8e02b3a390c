#pragma once

namespace phys_collision::shapes::sdf::tolerances {

/// 2⁻⁴⁶: squared lengths (of an offset or a gradient) at or below it give no usable direction.
inline constexpr float kTinySquared = 1.4210855e-14f;

}  // namespace phys_collision::shapes::sdf::tolerances
