/*
 * Builds scored parts, splits one into two and joins two into one. Both split_part and merge_pair
 * end in make_part, so a part they return has a positive volume, a hull, a box and a concavity
 * that belong to the same mesh. The cut planes travel along: a split adds the plane to both sides
 * with opposite normals, and a merge uses that opposition to cancel it.
 */
#include "part.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "concavity.hpp"

namespace coacd {

namespace {

// Normal (0,0,1) with offset 2 and normal (0,0,-1) with offset -2 describe one plane seen from its
// two sides, so both sums are zero. The offset tolerance grows with the larger offset but never
// drops below 1e-9.
bool opposite(const Plane& p, const Plane& q) {
  constexpr double kTolerance = 1e-9;
  return (p.normal + q.normal).norm() < kTolerance &&
         std::abs(p.offset + q.offset) <= kTolerance * std::max({1.0, std::abs(p.offset), std::abs(q.offset)});
}

}  // namespace

std::optional<Part> make_part(Mesh mesh, double volume, std::vector<Plane> cuts, const ScoreSettings& settings) {
  // Written as !(volume > 0.0) so that a NaN volume is rejected together with zero and negative
  // ones.
  if (mesh.triangles.empty() || !(volume > 0.0)) return std::nullopt;
  std::optional<Hull> hull = convex_hull(mesh.vertices);
  if (!hull) return std::nullopt;
  Part part{.mesh = std::move(mesh), .volume = volume, .box = {}, .hull = std::move(*hull), .concavity = 0.0,
            .cuts = std::move(cuts)};
  // The mesh argument has been moved from by now, so bounds and concavity must read part.mesh.
  part.box = bounds(part.mesh.vertices);
  part.concavity = concavity(part.mesh, part.volume, part.hull, settings.samples);
  return part;
}

std::optional<std::pair<Part, Part>> split_part(const Part& part, const Plane& plane, const ScoreSettings& settings) {
  std::optional<CutResult> cut = cut_mesh(part.mesh, plane);
  if (!cut) return std::nullopt;
  std::vector<Plane> below_cuts = part.cuts;
  // The plane's normal points from below to above, which is outward for the below side; the above
  // side needs both normal and offset negated.
  below_cuts.push_back(plane);
  std::vector<Plane> above_cuts = part.cuts;
  above_cuts.push_back({-plane.normal, -plane.offset});
  // Both volumes are taken before the meshes are moved into make_part.
  const double below_volume = signed_volume(cut->below);
  const double above_volume = signed_volume(cut->above);
  std::optional<Part> below = make_part(std::move(cut->below), below_volume, std::move(below_cuts), settings);
  if (!below) return std::nullopt;
  std::optional<Part> above = make_part(std::move(cut->above), above_volume, std::move(above_cuts), settings);
  if (!above) return std::nullopt;
  return std::pair{std::move(*below), std::move(*above)};
}

std::optional<Part> merge_pair(const Part& a, const Part& b, const ScoreSettings& settings) {
  std::vector<Plane> cuts;
  const auto shared = [](const Plane& p, const std::vector<Plane>& others) {
    return std::ranges::any_of(others, [&](const Plane& q) { return opposite(p, q); });
  };
  // Each list is tested against the other part's full cuts, not the filtered result, so a shared
  // plane disappears from both sides.
  for (const Plane& p : a.cuts) {
    if (!shared(p, b.cuts)) cuts.push_back(p);
  }
  for (const Plane& p : b.cuts) {
    if (!shared(p, a.cuts)) cuts.push_back(p);
  }
  return make_part(concatenated(a.mesh, b.mesh), a.volume + b.volume, std::move(cuts), settings);
}

}  // namespace coacd
