#pragma once

#include <cstdint>
#include <string_view>

namespace qchull::algo::quick_hull {

/// How a hull was obtained. Every state but `Success` marks a substitute: a small box
/// around too few or flat points, or a hull cut short by the face limit.
enum class ConvexHullConstructState : std::uint8_t {
  Success = 0,
  PointCountLessThanFour = 1,
  VolumeTooSmall = 2,
  FaceCountLimitHit = 3,
};

/// The variant name.
std::string_view debug(ConvexHullConstructState state);

struct QuickHullOptions {
  /// Visibility threshold of the horizon search and base of the merge threshold.
  double tolerance = 0.0;
  /// Minimum distance of the fourth simplex point from the plane of the first three.
  double plane_tolerance = 0.0;
  /// Minimum height above a face for a point to enter its outside set.
  double outside_tolerance = 0.0;
  std::uint32_t max_faces = 0;
  /// Derive the three tolerances from the extent of the data instead.
  bool auto_tolerance = false;
  /// Rebuild a hull cut short by the face limit from its pushed-out face planes.
  bool validate = false;
  /// Read only by the single-precision front door: build around the box centre.
  bool shift_to_center = false;
};

}  // namespace qchull::algo::quick_hull
