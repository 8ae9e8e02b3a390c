/*
 * Measures, checks and rebuilds indexed triangle meshes. The cap list is either empty or holds one
 * flag per triangle, and the functions that build meshes keep it in step.
 */
#include "mesh.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace coacd {

Box bounds(const std::vector<Eigen::Vector3d>& points) {
  // The points must not be empty, as the box starts from the first one.
  Box box{points.front(), points.front()};
  for (const Eigen::Vector3d& p : points) {
    box.lo = box.lo.cwiseMin(p);
    box.hi = box.hi.cwiseMax(p);
  }
  return box;
}

// Adds signed tetrahedra from the origin to each triangle. On a closed mesh the excess cancels,
// leaving a positive volume for outward winding.
double signed_volume(const Mesh& mesh) {
  double six_volume = 0.0;
  for (const Triangle& t : mesh.triangles) {
    const Eigen::Vector3d& a = mesh.vertices[t[0]];
    six_volume += a.dot(mesh.vertices[t[1]].cross(mesh.vertices[t[2]]));
  }
  return six_volume / 6.0;
}

// The length is twice the area: legs of 1 and 1 give length 1, area 0.5.
Eigen::Vector3d area_vector(const Mesh& mesh, const Triangle& t) {
  const Eigen::Vector3d& a = mesh.vertices[t[0]];
  return (mesh.vertices[t[1]] - a).cross(mesh.vertices[t[2]] - a);
}

bool is_closed_manifold(const Mesh& mesh) {
  // Directed edge -> use count; a closed oriented manifold uses each directed edge once
  // and its reverse once.
  std::map<std::pair<int, int>, int> directed;
  for (const Triangle& t : mesh.triangles) {
    // A repeated index makes an edge that is its own reverse and would pass the test below.
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) return false;
    for (int k = 0; k < 3; ++k) {
      if (++directed[{t[k], t[(k + 1) % 3]}] > 1) return false;
    }
  }
  // An open border fails here, since its edges have no reverse.
  return std::ranges::all_of(directed, [&](const auto& entry) {
    return directed.contains({entry.first.second, entry.first.first});
  });
}

Mesh cleaned(const Mesh& mesh, double min_double_area) {
  Mesh out;
  std::vector<int> remap(mesh.vertices.size(), -1);
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    const Triangle& t = mesh.triangles[i];
    // The negated comparison also drops triangles whose area is NaN.
    if (!(area_vector(mesh, t).norm() > min_double_area)) continue;
    Triangle mapped{};
    for (int k = 0; k < 3; ++k) {
      // Vertices are renumbered by first use: if the first kept triangle is 5, 2, 7, it becomes 0,
      // 1, 2.
      int& slot = remap[t[k]];
      if (slot < 0) {
        slot = static_cast<int>(out.vertices.size());
        out.vertices.push_back(mesh.vertices[t[k]]);
      }
      mapped[k] = slot;
    }
    out.triangles.push_back(mapped);
    if (!mesh.cap.empty()) out.cap.push_back(mesh.cap[i]);
  }
  return out;
}

Mesh concatenated(const Mesh& a, const Mesh& b) {
  Mesh out = a;
  // Flags for a are filled in first so that those of b line up with their triangles.
  if (out.cap.empty()) out.cap.assign(a.triangles.size(), 0);
  const int shift = static_cast<int>(a.vertices.size());
  out.vertices.insert(out.vertices.end(), b.vertices.begin(), b.vertices.end());
  for (std::size_t i = 0; i < b.triangles.size(); ++i) {
    const Triangle& t = b.triangles[i];
    out.triangles.push_back({t[0] + shift, t[1] + shift, t[2] + shift});
    out.cap.push_back(b.cap.empty() ? 0 : b.cap[i]);
  }
  return out;
}

}  // namespace coacd
