#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/broad_phase/plane_reach.hpp"

namespace tarvensim_broadphase::broad_phase {

void PlaneReach::finite_bound_fault() {
  tarven_utils::fault("internal error: entered unreachable code: an infinite collider with a finite bound");
}

}  // namespace tarvensim_broadphase::broad_phase
