/*
 * Lets a world replace the gravity set in its options; disabled gravity wins over both.
 */
#include "tarvensim_core/model/options/gravity_override.hpp"

namespace tarvensim_core::model::options {

void set_gravity_override(anyset::AnySet<plugin::AnyData>& world, const Eigen::Vector3f& g) {
  // One NaN or infinite component drops the whole request, so an earlier override stays in force.
  if (!g.allFinite()) return;
  if (GravityOverride* existing = world.try_get_mut<GravityOverride>()) {
    existing->gravity = g;
  } else {
    world.insert(GravityOverride(g));
  }
}

Eigen::Vector3f effective_gravity(const Options& options, const anyset::AnySet<plugin::AnyData>& world) {
  if (options.disable_gravity) return Eigen::Vector3f::Zero();
  if (const GravityOverride* own = world.try_get<GravityOverride>()) return own->gravity;
  return options.gravity;
}

}  // namespace tarvensim_core::model::options
