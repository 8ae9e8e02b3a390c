#pragma once

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The least share of its row's diagonal entry a pivot keeps for single precision to hold
/// it: the rounding folded into it then stays below 2⁻¹⁰ of it. A block whose pivot keeps
/// less is factorised again in double precision (`ShiftedDoubleLtl`).
inline constexpr float kLeastPivotShare = 0x1p-12f;

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
