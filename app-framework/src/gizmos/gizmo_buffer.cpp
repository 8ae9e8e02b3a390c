/*
 * Collects coloured lines in two forms, separate point pairs and connected strips, and flattens
 * both into segments on request. Positions and colours are parallel arrays, so they must grow and
 * clear together.
 */
#include "app_framework/gizmos/gizmo_buffer.hpp"

#include <limits>

namespace app_framework::gizmos {

void GizmoBuffer::line(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color) {
  line_gradient(start, end, color, color);
}

void GizmoBuffer::line_gradient(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba start_color,
                                LinearRgba end_color) {
  list_positions_.insert(list_positions_.end(), {start, end});
  list_colors_.insert(list_colors_.end(), {start_color, end_color});
}

void GizmoBuffer::linestrip(std::span<const Eigen::Vector3f> points, LinearRgba color) {
  strip_positions_.insert(strip_positions_.end(), points.begin(), points.end());
  strip_colors_.insert(strip_colors_.end(), points.size(), color);
  end_strip();
}

void GizmoBuffer::end_strip() {
  // A NaN point marks the end of a strip, and its dummy colour keeps both arrays the same length.
  strip_positions_.push_back(Eigen::Vector3f::Constant(std::numeric_limits<float>::quiet_NaN()));
  strip_colors_.push_back(LinearRgba{});
}

std::vector<GizmoSegment> GizmoBuffer::segments() const {
  std::vector<GizmoSegment> out;
  // An upper bound, since separators and strip ends produce no segment.
  out.reserve(list_positions_.size() / 2 + strip_positions_.size());
  for (std::size_t i = 0; i + 1 < list_positions_.size(); i += 2)
    out.push_back({list_positions_[i], list_positions_[i + 1], list_colors_[i], list_colors_[i + 1]});
  // Pairs touching a separator are skipped: A B C NaN D E NaN gives AB, BC and DE. Writing i + 1 <
  // size also avoids unsigned wrap on an empty buffer.
  for (std::size_t i = 0; i + 1 < strip_positions_.size(); ++i)
    if (!strip_positions_[i].hasNaN() && !strip_positions_[i + 1].hasNaN())
      out.push_back({strip_positions_[i], strip_positions_[i + 1], strip_colors_[i], strip_colors_[i + 1]});
  return out;
}

void GizmoBuffer::clear() {
  list_positions_.clear();
  list_colors_.clear();
  strip_positions_.clear();
  strip_colors_.clear();
}

}  // namespace app_framework::gizmos
