#pragma once

// Replacing the broad-phase algorithm of a compiled model at run time.

#include <memory>
#include <string_view>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_broadphase::impls::model {

/// The algorithm an algorithm name stands for: "BruteForce" and "Grid" name
/// themselves, anything else is the BVH.
broad_phase::AccelerationStructureKind broad_phase_kind_of_name(std::string_view name);

/// A new algorithm of `kind` with every pair rule: the ignore groups built afresh
/// from the store's scene and apparent model, the collision masks and a copy of the
/// `BroadPhaseModel`'s ignore set. The BVH gets the self-collision traversal filter
/// too, whether or not any group or ignored pair exists.
std::shared_ptr<const broad_phase::ExecuteBroadPhase> make_broad_phase(broad_phase::AccelerationStructureKind kind,
                                                                      const tarvensim_core::model::Model::Store& store);

/// Installs a new algorithm of `kind` in the model's `BroadPhaseAlgorithm` unless
/// the current one (recognised by its name) is already of that kind; true when it
/// replaced it. Worlds keep stepping with the new algorithm; a run already under way
/// when it is replaced finishes with the old one, so other threads may go on stepping
/// worlds of the model meanwhile. A model compiled without the broad phase faults
/// with "Data not found: ..".
bool replace_broad_phase(tarvensim_core::model::Model& model, broad_phase::AccelerationStructureKind kind);

}  // namespace tarvensim_broadphase::impls::model
