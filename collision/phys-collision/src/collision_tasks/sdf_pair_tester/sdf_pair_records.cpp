/*
 * Builds the options of an SDF pair from its two counts and leaves the other fields at their
 * `SdfPairOptions` defaults.
 */
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

SdfPairOptions sdf_pair_options(std::uint64_t sdf_initpoints, std::uint64_t sdf_iterations) {
  SdfPairOptions options;
  options.initial_points = sdf_initpoints;
  options.iterations = sdf_iterations;
  return options;
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
