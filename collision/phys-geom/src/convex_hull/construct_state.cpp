/*
 * Turns a construction error into its enumerator's name, or "Unknown" for a value outside the
 * enum.
 */
#include "phys_geom/convex_hull/construct_state.hpp"

namespace phys_geom::convex_hull {

std::string_view debug(ConvexHullConstructError error) {
  switch (error) {
    case ConvexHullConstructError::Degenerate: return "Degenerate";
  }
  return "Unknown";
}

}  // namespace phys_geom::convex_hull
