#include "app_framework/mesh/detail_levels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include <Eigen/Geometry>

namespace app_framework::mesh {

namespace {

constexpr double pi = std::numbers::pi;
/// Segments around the axis of the coarser levels of capsules and cylinders. Six is the
/// last step: at four a section is a square, a third of the radius inside the surface.
constexpr std::uint32_t round_steps[] = {24, 16, 12, 8, 6};
constexpr std::uint32_t sphere_steps[] = {3, 2, 1, 0};

/// The largest angle between the unit directions of an edge's two ends.
double largest_edge_angle(const Mesh& mesh) {
  double largest = 0.0;
  std::visit(
      [&](const auto& list) {
        for (std::size_t t = 0; t + 2 < list.size(); t += 3)
          for (std::size_t k = 0; k < 3; ++k) {
            const Eigen::Vector3d a = mesh.positions[list[t + k]].template cast<double>().normalized();
            const Eigen::Vector3d b = mesh.positions[list[t + (k + 1) % 3]].template cast<double>().normalized();
            largest = std::max(largest, std::atan2(a.cross(b).norm(), a.dot(b)));
          }
      },
      *mesh.indices);
  return largest;
}

}  // namespace

// Between two rings of a hemisphere the quad of one longitude step is a flat isosceles
// trapezoid whose corners lie on the sphere; it comes nearest the centre in the band at
// the equator, where its plane lies cos(π/n)·sin Δ / √(cos²(π/n)·(1 − cos Δ)² + sin² Δ)
// from the centre, at least cos(π/n)·cos(Δ/2). The cylinder part's flat strips are off
// by the sagitta r·(1 − cos(π/n)) alone, which is smaller.
float capsule_deviation(float radius, const CapsuleSettings& settings) {
  const double n = std::max(settings.longitudes, 3u);
  const double bands = std::max(settings.latitudes / 2, 1u);
  const double half_step = pi / (4.0 * bands);
  return static_cast<float>(radius * (1.0 - std::cos(pi / n) * std::cos(half_step)));
}

float cylinder_deviation(float radius, const CylinderSettings& settings) {
  const double n = std::max(settings.resolution, 3u);
  return static_cast<float>(radius * (1.0 - std::cos(pi / n)));
}

// A face with its corners on the sphere lies in a plane √(r² − R²) from the centre, R its
// circumradius, and is farthest from the sphere at its circumcentre. An equilateral face of
// chord c = 2r·sin(θ/2) has R = c/√3. In a face of longest chord c whose angles are at most
// 90° (the icosphere's are near 60°), R = c / (2 sin C) ≤ c/√3 with C ≥ 60° the angle
// facing it; with C up to 120° the nearest point is on that edge, off by its sagitta
// r·(1 − cos(θ/2)), which is smaller. So the largest edge angle bounds every face.
float icosphere_deviation(float radius, std::uint32_t subdivisions) {
  const double theta = largest_edge_angle(icosphere(1.0f, subdivisions).value());
  const double s = std::sin(theta / 2);
  return static_cast<float>(radius * (1.0 - std::sqrt(1.0 - 4.0 / 3.0 * s * s)));
}

std::vector<DetailLevel> capsule_detail_levels(float radius, float half_length, const CapsuleSettings& full) {
  const std::uint32_t full_longitudes = std::max(full.longitudes, 3u);
  const std::uint32_t full_bands = std::max(full.latitudes / 2, 1u);
  std::vector<DetailLevel> levels;
  for (std::uint32_t n : round_steps) {
    if (n >= full_longitudes) continue;
    // Bands per hemisphere in the full mesh's proportion, rounded up, at least two.
    const std::uint32_t bands = std::max((n * full_bands + full_longitudes - 1) / full_longitudes, 2u);
    const CapsuleSettings settings{n, 2 * bands, full.rings};
    levels.push_back({capsule(radius, half_length, settings), capsule_deviation(radius, settings)});
  }
  return levels;
}

std::vector<DetailLevel> cylinder_detail_levels(float radius, float half_height, const CylinderSettings& full) {
  std::vector<DetailLevel> levels;
  for (std::uint32_t n : round_steps) {
    if (n >= std::max(full.resolution, 3u)) continue;
    const CylinderSettings settings{n, full.segments};
    levels.push_back({cylinder(radius, half_height, settings), cylinder_deviation(radius, settings)});
  }
  return levels;
}

std::vector<DetailLevel> icosphere_detail_levels(float radius, std::uint32_t full_subdivisions) {
  std::vector<DetailLevel> levels;
  // Three subdivisions and fewer stay far inside the 16-bit vertex limit.
  for (std::uint32_t s : sphere_steps)
    if (s < full_subdivisions) levels.push_back({icosphere(radius, s).value(), icosphere_deviation(radius, s)});
  return levels;
}

}  // namespace app_framework::mesh
