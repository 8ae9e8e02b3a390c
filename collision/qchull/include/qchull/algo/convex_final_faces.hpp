#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include <Eigen/Core>

#include "qchull/algo/face.hpp"
#include "qchull/algo/options.hpp"
#include "qchull/half_edge.hpp"
#include "qchull/keys.hpp"
#include "vslab/slab.hpp"

namespace qchull::algo::quick_hull {

using keys::FaceKey;
using keys::HalfEdgeKey;
using face::Face;
using face::FaceMark;
using half_edge::HalfEdge;

/// Result of joining two half-edges of a loop at a junction.
struct JunctionResult {
  /// A 3-vertex neighbour made redundant by the junction and removed.
  std::optional<FaceKey> discarded;
  /// The face's `edge` must be reset to the junction's following half-edge.
  bool edge_moved = false;
};

/// Merge outcome: no merge, one merge done (call again), failure.
inline constexpr std::uint8_t kNoMerge = 0;
inline constexpr std::uint8_t kMerged = 1;
inline constexpr std::uint8_t kMergeFailed = 2;

/// The growing hull as a half-edge mesh over the caller's points (every vertex is an
/// index into the same point slice for the whole build).
struct ConvexFinalFaces {
  vslab::Slab<FaceKey, Face> faces;
  face::HalfEdgeSlab half_edges;
  /// Scratch of one growth step: what its removal phase deletes.
  std::vector<HalfEdgeKey> edges_to_remove;
  std::vector<FaceKey> faces_to_remove;
  /// Completed growth steps.
  std::uint64_t iterations = 0;

  /// Checked lookups: a missing key is a broken invariant of the mesh.
  const HalfEdge& edge(HalfEdgeKey key) const;
  HalfEdge& edge(HalfEdgeKey key);
  const Face& face(FaceKey key) const;
  Face& face(FaceKey key);
  /// `next`, `prev`, `twin` and `owner_face` of a half-edge, checked to be set.
  HalfEdgeKey next_of(HalfEdgeKey key) const;
  HalfEdgeKey prev_of(HalfEdgeKey key) const;
  HalfEdgeKey twin_of(HalfEdgeKey key) const;
  FaceKey owner_of(HalfEdgeKey key) const;

  /// Inserts the triangle a → b → c (twins unset); returns the face and the
  /// half-edges a→b, b→c, c→a.
  std::tuple<FaceKey, HalfEdgeKey, HalfEdgeKey, HalfEdgeKey> init_triangle_face(
      std::span<const Eigen::Vector3d> points, std::size_t a, std::size_t b, std::size_t c);

  /// The cone triangle on a horizon half-edge: loop horizon → (head → eye) →
  /// (eye → origin). Returns the face, the half-edge eye → origin and head → eye.
  std::tuple<FaceKey, HalfEdgeKey, HalfEdgeKey> create_triangle_face(std::size_t eye,
                                                                       std::span<const Eigen::Vector3d> points,
                                                                       HalfEdgeKey horizon_edge);

  /// Depth-first search of the region visible from `eye`, starting at `face`; lists
  /// the horizon half-edges head to origin. False when a key lookup fails.
  bool get_horizon_edges(FaceKey face, std::size_t eye, std::span<const Eigen::Vector3d> points,
                         HalfEdgeKey start_edge, std::vector<HalfEdgeKey>& horizon_edges, double tolerance);

  /// The twin of `edge`, the face across it and that face.
  std::tuple<HalfEdgeKey, FaceKey, const Face*> get_neighbour_face(HalfEdgeKey edge) const;
  std::tuple<HalfEdgeKey, FaceKey, Face*> get_neighbour_face_mut(HalfEdgeKey edge);

  /// Height of the neighbour's centre above the plane of the face owning `edge`.
  double opp_face_distance(HalfEdgeKey edge) const;

  /// Merges `face` with the first neighbour across an edge that is not clearly
  /// convex; `either_side` selects the either-side test over the larger-face test.
  std::uint8_t do_adjacent_merge(FaceKey face, bool either_side, std::span<const Eigen::Vector3d> points,
                                 double tolerance);

  /// Makes `edge` follow `prev_edge` in the loop of `face`, repairing a redundant
  /// vertex when both border the same other triangle; a triangle that borders `face` on
  /// all three sides is cut out of the loop with its three edges. Empty when the repair
  /// would leave the loop inconsistent.
  std::optional<JunctionResult> connect_half_edges(FaceKey face, HalfEdgeKey& prev_edge, HalfEdgeKey& edge,
                                                   std::span<const Eigen::Vector3d> points);

  /// Recomputes one face from its loop (see `Face::update_normal_and_center`).
  void update_face(FaceKey face, std::span<const Eigen::Vector3d> points);

  bool is_listed_for_removal(HalfEdgeKey key) const;
};

}  // namespace qchull::algo::quick_hull
