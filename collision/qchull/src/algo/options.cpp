/*
 * Names each construction state by its enumerator; the literals have static storage, so the view
 * stays valid.
 */
#include "qchull/algo/options.hpp"

namespace qchull::algo::quick_hull {

std::string_view debug(ConvexHullConstructState state) {
  switch (state) {
    case ConvexHullConstructState::Success: return "Success";
    case ConvexHullConstructState::PointCountLessThanFour: return "PointCountLessThanFour";
    case ConvexHullConstructState::VolumeTooSmall: return "VolumeTooSmall";
    case ConvexHullConstructState::FaceCountLimitHit: return "FaceCountLimitHit";
  }
  // Reached only by a value outside the listed enumerators.
  return "Unknown";
}

}  // namespace qchull::algo::quick_hull
