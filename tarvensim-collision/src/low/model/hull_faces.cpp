#include "tarvensim_collision/low/model/hull_faces.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <variant>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "qchull/algo/quick_hull.hpp"
#include "qchull/algo/unit_scale.hpp"

namespace tarvensim_collision::low::model {

namespace {

using qchull::algo::quick_hull::ConvexFinalFaces;
using Loop = std::vector<std::uint32_t>;

/// The options mesh cooking builds its hulls with, without a face limit: the
/// vertices are already a hull's, so every one of its faces is wanted.
qchull::algo::quick_hull::QuickHullOptions hull_options() {
  constexpr double kTolerance = 2.220446049250313e-13;
  return {.tolerance = kTolerance,
          .plane_tolerance = kTolerance,
          .outside_tolerance = kTolerance,
          .max_faces = std::numeric_limits<std::uint32_t>::max(),
          .auto_tolerance = true,
          .validate = false,
          .shift_to_center = false};
}

std::uint64_t edge_key(std::uint32_t from, std::uint32_t to) { return (std::uint64_t{from} << 32) | to; }

/// A hull's faces as vertex loops, counter-clockwise seen from outside, with the
/// owner of every directed edge.
struct FaceLoops {
  std::vector<Loop> loops;
  /// Whether the face lacks a direction and must join a neighbour.
  std::vector<bool> thin;
  std::unordered_map<std::uint64_t, std::uint32_t> owner;

  /// Joins face `face` to the neighbour across its longest edge that shares no other
  /// corner with it. The neighbour's loop … u → v … with the face's loop … v → w… → u
  /// becomes … u → (the neighbour's vertices) → v → w… (the face's other vertices) ….
  /// False when no neighbour qualifies.
  bool join_to_neighbour(std::uint32_t face, std::span<const Eigen::Vector3f> vertices);
};

FaceLoops face_loops(const ConvexFinalFaces& mesh, std::span<const Eigen::Vector3f> vertices) {
  FaceLoops out;
  for (const auto entry : mesh.faces) {
    // The half-edge loop runs clockwise seen from outside; walking it backwards by
    // the heads lists the vertices counter-clockwise.
    Loop loop;
    auto current = entry.value.edge;
    do {
      loop.push_back(static_cast<std::uint32_t>(mesh.edge(current).head));
      current = mesh.prev_of(current);
    } while (current != entry.value.edge);
    const auto face = static_cast<std::uint32_t>(out.loops.size());
    for (std::size_t j = 0; j < loop.size(); ++j) out.owner[edge_key(loop[j], loop[(j + 1) % loop.size()])] = face;
    out.thin.push_back(!phys_collision::shapes::convex_hull::face_vector_area(vertices, loop));
    out.loops.push_back(std::move(loop));
  }
  return out;
}

bool FaceLoops::join_to_neighbour(std::uint32_t face, std::span<const Eigen::Vector3f> vertices) {
  const Loop& loop = loops[face];
  std::size_t best = loop.size();
  float best_length = -1.0f;
  for (std::size_t j = 0; j < loop.size(); ++j) {
    const std::uint32_t u = loop[j];
    const std::uint32_t v = loop[(j + 1) % loop.size()];
    const std::uint32_t neighbour = owner.at(edge_key(v, u));
    const Loop& other = loops[neighbour];
    const bool shares_more = std::any_of(loop.begin(), loop.end(), [&](std::uint32_t w) {
      return w != u && w != v && std::find(other.begin(), other.end(), w) != other.end();
    });
    const float length = (vertices[v] - vertices[u]).norm();
    if (neighbour != face && !shares_more && length > best_length) {
      best = j;
      best_length = length;
    }
  }
  if (best == loop.size()) return false;

  const std::uint32_t u = loop[best];
  const std::uint32_t v = loop[(best + 1) % loop.size()];
  const std::uint32_t neighbour = owner.at(edge_key(v, u));
  Loop& other = loops[neighbour];
  // Rotate the neighbour's loop to start at u, so it runs u → … → v, then append the
  // face's vertices after v up to (not including) u.
  std::rotate(other.begin(), std::find(other.begin(), other.end(), u), other.end());
  for (std::size_t k = 2; k < loop.size(); ++k) other.push_back(loop[(best + k) % loop.size()]);
  owner.erase(edge_key(u, v));
  owner.erase(edge_key(v, u));
  for (std::size_t j = 0; j < loop.size(); ++j) {
    const std::uint64_t key = edge_key(loop[j], loop[(j + 1) % loop.size()]);
    if (owner.contains(key)) owner[key] = neighbour;
  }
  loops[face].clear();
  thin[face] = false;
  thin[neighbour] = !phys_collision::shapes::convex_hull::face_vector_area(vertices, other);
  return true;
}

}  // namespace

std::optional<HullPolygons> hull_faces(std::span<const Eigen::Vector3f> vertices) {
  std::vector<Eigen::Vector3d> points;
  points.reserve(vertices.size());
  for (const Eigen::Vector3f& v : vertices) points.push_back(v.cast<double>());
  // Built at unit size, so that a small part's faces keep their normals.
  const double scale = qchull::algo::quick_hull::unit_scale(points);
  for (Eigen::Vector3d& p : points) p *= scale;
  const auto grown = qchull::algo::quick_hull::build_convex_face(points, hull_options());
  const ConvexFinalFaces* mesh = nullptr;
  if (const auto* complete = std::get_if<qchull::algo::quick_hull::Complete>(&grown)) mesh = &complete->mesh;
  if (const auto* cut = std::get_if<qchull::algo::quick_hull::LimitHit>(&grown)) mesh = &cut->mesh;
  if (mesh == nullptr) return std::nullopt;

  FaceLoops faces = face_loops(*mesh, vertices);
  // A join can make a thin neighbour joinable, so sweep until nothing changes.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::uint32_t f = 0; f < faces.loops.size(); ++f) {
      if (faces.thin[f] && faces.join_to_neighbour(f, vertices)) joined = true;
    }
  }

  // Number the vertices on some face in their given order.
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> number(vertices.size(), kUnused);
  for (const Loop& loop : faces.loops) {
    for (const std::uint32_t v : loop) number[v] = 0;
  }
  HullPolygons out;
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    if (number[v] == kUnused) continue;
    number[v] = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.push_back(vertices[v]);
  }
  for (const Loop& loop : faces.loops) {
    if (loop.empty()) continue;
    out.face_starts.push_back(static_cast<std::uint32_t>(out.indices.size()));
    for (const std::uint32_t v : loop) out.indices.push_back(number[v]);
  }
  return out;
}

}  // namespace tarvensim_collision::low::model
