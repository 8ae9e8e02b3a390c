#pragma once

#include <cstddef>
#include <optional>

#include "qchull/keys.hpp"

namespace qchull::half_edge {

/// One directed edge of a face loop. In a finished mesh every link is set, `head`
/// equals `origin` of `next`, and `twin` runs the other way between the same two
/// points in the neighbouring face.
struct HalfEdge {
  std::optional<keys::HalfEdgeKey> twin;
  std::optional<keys::FaceKey> owner_face;
  std::optional<keys::HalfEdgeKey> prev;
  std::optional<keys::HalfEdgeKey> next;
  /// Point indices where the half-edge starts and ends.
  std::size_t origin = 0;
  std::size_t head = 0;
  /// Set on interior edges of the visible region while a horizon is searched.
  bool crossed = false;
};

}  // namespace qchull::half_edge
