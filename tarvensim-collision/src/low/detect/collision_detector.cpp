#include "tarvensim_collision/low/detect/collision_detector.hpp"

namespace tarvensim_collision::low::detect {

void CollisionDetector::reset() {
  batches.clear();
  pairs.clear();
}

}  // namespace tarvensim_collision::low::detect
