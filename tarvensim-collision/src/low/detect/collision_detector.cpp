/*
 * Registers the height field plugin under its ID at construction, and on reset empties the
 * batches, pairs and poses together, since pairs index the poses by collider.
 */
#include "tarvensim_collision/low/detect/collision_detector.hpp"

#include <memory>

#include "phys_collision/height_field/plugin.hpp"

namespace tarvensim_collision::low::detect {

CollisionDetector::CollisionDetector() {
  using phys_collision::height_field::plugin::HeightFieldPlugin;
  batches.plugins.emplace(HeightFieldPlugin::PLUGIN_ID, std::make_unique<HeightFieldPlugin>());
}

void CollisionDetector::reset() {
  batches.clear();
  pairs.clear();
  poses.clear();
}

}  // namespace tarvensim_collision::low::detect
