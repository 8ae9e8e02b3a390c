#pragma once

// The broad phases the flags panel offers, and which one a model's algorithm is.

#include <array>
#include <string_view>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"

namespace tarvenapp::ui::flags {

enum class BroadPhaseChoice { Bvh, Grid, BruteForce };

/// In the order the panel offers them.
inline constexpr std::array broad_phase_choices{BroadPhaseChoice::Bvh, BroadPhaseChoice::Grid,
                                                BroadPhaseChoice::BruteForce};

/// "Bvh", "Grid" or "BruteForce".
std::string_view debug_text(BroadPhaseChoice choice);

/// The choice an algorithm named `name` is: "Grid" and "BruteForce" name themselves,
/// any other name is the BVH.
BroadPhaseChoice broad_phase_choice_of_name(std::string_view name);

tarvensim_broadphase::broad_phase::AccelerationStructureKind acceleration_kind(BroadPhaseChoice choice);

}  // namespace tarvenapp::ui::flags
