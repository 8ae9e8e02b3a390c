/*
 * Converts the panel's broad-phase choice to its display text and to the simulation's structure
 * kind, and an algorithm name back to a choice. In each switch Bvh breaks out to the final return,
 * which also covers values outside the enumerators; with no default label, a compiler can still
 * warn about an enumerator left out.
 */
#include "tarvenapp/ui/flags/broad_phase_choice.hpp"

#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"

namespace tarvenapp::ui::flags {

using tarvensim_broadphase::broad_phase::AccelerationStructureKind;

std::string_view debug_text(BroadPhaseChoice choice) {
  switch (choice) {
    case BroadPhaseChoice::Grid:
      return "Grid";
    case BroadPhaseChoice::BruteForce:
      return "BruteForce";
    case BroadPhaseChoice::Bvh:
      break;
  }
  return "Bvh";
}

// Which names are recognised is decided by broad_phase_kind_of_name, not by the texts of
// debug_text.
BroadPhaseChoice broad_phase_choice_of_name(std::string_view name) {
  switch (tarvensim_broadphase::impls::model::broad_phase_kind_of_name(name)) {
    case AccelerationStructureKind::Grid:
      return BroadPhaseChoice::Grid;
    case AccelerationStructureKind::BruteForce:
      return BroadPhaseChoice::BruteForce;
    case AccelerationStructureKind::Bvh:
      break;
  }
  return BroadPhaseChoice::Bvh;
}

AccelerationStructureKind acceleration_kind(BroadPhaseChoice choice) {
  switch (choice) {
    case BroadPhaseChoice::Grid:
      return AccelerationStructureKind::Grid;
    case BroadPhaseChoice::BruteForce:
      return AccelerationStructureKind::BruteForce;
    case BroadPhaseChoice::Bvh:
      break;
  }
  return AccelerationStructureKind::Bvh;
}

}  // namespace tarvenapp::ui::flags
