// Face merging: fuse a face with a neighbour across an edge that is not clearly
// convex, so that nearly coplanar or reflex neighbours become one polygon.

#include <cmath>
#include <vector>

#include "qchull/algo/convex_final_faces.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull {
namespace {

/// Merges the neighbour across `shared` into `face_key`; kMerged or kMergeFailed.
std::uint8_t merge_across(ConvexFinalFaces& mesh, FaceKey face_key, HalfEdgeKey shared,
                          std::span<const Eigen::Vector3d> points) {
  // Failure is not rolled back: marks, list entries and links written before a kMergeFailed stay
  // as they are.
  const HalfEdgeKey shared_twin = mesh.twin_of(shared);
  const FaceKey neighbour_key = mesh.owner_of(shared_twin);
  mesh.face(neighbour_key).mark = FaceMark::Deleted;
  mesh.edges_to_remove.push_back(shared);
  mesh.edges_to_remove.push_back(shared_twin);
  mesh.faces_to_remove.push_back(neighbour_key);

  // Depends on the neighbour's edges still naming it as owner, so the whole chain must be found
  // before they change owner below.
  auto borders_neighbour = [&](HalfEdgeKey key) { return mesh.owner_of(mesh.twin_of(key)) == neighbour_key; };

  // The shared chain: chain_first … chain_last on this face's side; on the
  // neighbour's side the twins run twin(chain_last) … twin(chain_first).
  HalfEdgeKey chain_first = shared;
  HalfEdgeKey chain_last = shared;
  std::uint32_t chain_length = 1;
  const std::uint32_t loop_length = mesh.face(face_key).vertex_count;
  while (true) {
    const HalfEdgeKey before = mesh.prev_of(chain_first);
    if (!borders_neighbour(before)) break;
    // A chain as long as the whole loop would leave the merged face without edges. On a triangle a
    // second shared edge passes (2 < 3) and a third fails.
    if (before == chain_last || ++chain_length >= loop_length) return kMergeFailed;
    chain_first = before;
    mesh.edges_to_remove.push_back(before);
    mesh.edges_to_remove.push_back(mesh.twin_of(before));
  }
  while (true) {
    const HalfEdgeKey after = mesh.next_of(chain_last);
    if (!borders_neighbour(after)) break;
    if (after == chain_first || ++chain_length >= loop_length) return kMergeFailed;
    chain_last = after;
    mesh.edges_to_remove.push_back(after);
    mesh.edges_to_remove.push_back(mesh.twin_of(after));
  }

  // The ends are read before any link changes. If face 0→1→2→3 and neighbour 2→1→4 share 1→2, then
  // face_before is 0→1, face_after 2→3, neighbour_first 1→4 and neighbour_last 4→2, and the merged
  // loop is 0→1→4→2→3.
  const HalfEdgeKey face_before = mesh.prev_of(chain_first);
  const HalfEdgeKey face_after = mesh.next_of(chain_last);
  const HalfEdgeKey neighbour_chain_first = mesh.twin_of(chain_last);
  const HalfEdgeKey neighbour_chain_last = mesh.twin_of(chain_first);
  const HalfEdgeKey neighbour_first = mesh.next_of(neighbour_chain_last);
  const HalfEdgeKey neighbour_last = mesh.prev_of(neighbour_chain_first);
  // If the face points at another edge of the chain instead, the clean-up at the end moves it to a
  // surviving one.
  const bool edge_was_shared = mesh.face(face_key).edge == shared;

  // connect_half_edges marks a swallowed triangle as Deleted but leaves listing the face to its
  // caller.
  auto note_discarded = [&](const JunctionResult& junction) {
    if (!junction.discarded) return;
    if (*junction.discarded == face_key) tarven_utils::fault("merge discarded the face it merges into");
    mesh.faces_to_remove.push_back(*junction.discarded);
  };

  if (neighbour_first == neighbour_chain_first) {
    // The neighbour borders nothing but this face: its whole loop is the chain.
    HalfEdgeKey walk = neighbour_chain_first;
    // The chain search has already listed these twins, so edges_to_remove can hold the same key
    // twice.
    do {
      mesh.edges_to_remove.push_back(walk);
      walk = mesh.next_of(walk);
    } while (walk != neighbour_chain_first);
    if (edge_was_shared) mesh.face(face_key).edge = face_after;
    HalfEdgeKey prev_edge = face_before;
    HalfEdgeKey next_edge = face_after;
    const auto junction = mesh.connect_half_edges(face_key, prev_edge, next_edge, points);
    if (!junction) return kMergeFailed;
    note_discarded(*junction);
    // The junction may have cut away the edge the face points at; next_edge, which the call has
    // moved past the cut, is still in the loop.
    if (junction->edge_moved) mesh.face(face_key).edge = next_edge;
  } else {
    for (HalfEdgeKey walk = neighbour_first;; walk = mesh.next_of(walk)) {
      // Must come before the junctions, since connect_half_edges compares owners to detect a loop
      // that touches itself.
      mesh.edge(walk).owner_face = face_key;
      if (walk == neighbour_last) break;
    }
    if (edge_was_shared) mesh.face(face_key).edge = face_after;
    // The head junction ties the end of the neighbour's part to this face, the tail junction its
    // beginning.
    HalfEdgeKey head_prev = neighbour_last;
    HalfEdgeKey head_next = face_after;
    const auto head = mesh.connect_half_edges(face_key, head_prev, head_next, points);
    if (!head) return kMergeFailed;
    note_discarded(*head);
    if (head->edge_moved) mesh.face(face_key).edge = head_next;
    HalfEdgeKey tail_prev = face_before;
    HalfEdgeKey tail_next = neighbour_first;
    const auto tail = mesh.connect_half_edges(face_key, tail_prev, tail_next, points);
    if (!tail) return kMergeFailed;
    note_discarded(*tail);
    if (tail->edge_moved) mesh.face(face_key).edge = tail_next;
  }

  // Loop clean-up: step over every half-edge listed for removal.
  const std::size_t limit = mesh.half_edges.len();
  // The walk below ends on coming back to its start, so the start must be a survivor. Listed edges
  // keep their next link, which leads out of the removed stretch.
  HalfEdgeKey start = mesh.face(face_key).edge;
  for (std::size_t steps = 0; mesh.is_listed_for_removal(start); ++steps) {
    if (steps > limit) return kMergeFailed;
    start = mesh.next_of(start);
  }
  mesh.face(face_key).edge = start;
  HalfEdgeKey current = start;
  for (std::size_t steps = 0; steps < limit; ++steps) {
    HalfEdgeKey following = mesh.next_of(current);
    if (mesh.is_listed_for_removal(following)) {
      std::size_t skipped = 0;
      while (mesh.is_listed_for_removal(following)) {
        if (++skipped > limit) return kMergeFailed;
        following = mesh.next_of(following);
      }
      // Both directions are bridged, because chain searches and junctions of later merges also
      // walk backwards.
      mesh.edge(current).next = following;
      mesh.edge(following).prev = current;
    }
    current = following;
    if (current == start) break;
  }
  // Comes last because it follows the next links and needs the final loop.
  mesh.update_face(face_key, points);
  return kMerged;
}

}  // namespace

// Does at most one merge per call and returns at once, because merging rewrites the very loop
// being walked. A caller that wants further merges has to call again after kMerged.
std::uint8_t ConvexFinalFaces::do_adjacent_merge(FaceKey face_key, bool either_side,
                                                 std::span<const Eigen::Vector3d> points, double tolerance) {
  const HalfEdgeKey start = face(face_key).edge;
  const std::size_t limit = half_edges.len();
  std::size_t visited = 0;
  bool non_convex = false;
  HalfEdgeKey current = start;
  do {
    if (++visited > limit) return kMergeFailed;
    const HalfEdgeKey following = next_of(current);
    if (!is_listed_for_removal(current)) {
      const auto [twin, neighbour_key, neighbour] = get_neighbour_face(current);
      // A face on both sides of an edge cannot merge with itself, and a Deleted neighbour has
      // already been absorbed.
      if (neighbour_key != face_key && neighbour->mark != FaceMark::Deleted) {
        const Face& own = face(face_key);
        // τ = min(tol · max(2·√max(Aᶠ, Aⁿ), 1), 100·tol), A the doubled areas.
        const double larger_area = tarven_utils::fmax(own.double_area, neighbour->double_area);
        // The slack grows with the larger face: a doubled area of 0.25 gives 1·tol, 100 gives
        // 20·tol, and 10000 would give 200·tol but is capped at 100·tol.
        const double threshold = tarven_utils::fmin(tolerance * tarven_utils::fmax(2.0 * std::sqrt(larger_area), 1.0),
                                                     100.0 * tolerance);
        bool merge = false;
        // The stricter mode: the faces stay apart only if each centre lies at least the threshold
        // below the other's plane.
        if (either_side) {
          merge = opp_face_distance(current) > -threshold || opp_face_distance(twin) > -threshold;
        } else {
          // Test the smaller face's centre against the larger face's plane first.
          const bool own_larger = own.double_area > neighbour->double_area;
          const double d1 = own_larger ? opp_face_distance(current) : opp_face_distance(twin);
          const double d2 = own_larger ? opp_face_distance(twin) : opp_face_distance(current);
          // Only the larger face's plane forces a merge here. With threshold 0.01, d1 = −0.5 and
          // d2 = 0 keep both faces but note this one as non-convex.
          if (d1 > -threshold) {
            merge = true;
          } else if (d2 > -threshold) {
            non_convex = true;
          }
        }
        if (merge) return merge_across(*this, face_key, current, points);
      }
    }
    current = following;
  } while (current != start);
  // Reached only when the whole loop was walked without a merge.
  if (non_convex) face(face_key).mark = FaceMark::NonConvex;
  return kNoMerge;
}

// Makes next_edge follow prev_edge in the face's loop and repairs the corner between them. Both
// keys are in-out: on success they name the edges that really meet, which may lie further out than
// those passed in. nullopt means that the repair would not leave a proper loop.
std::optional<JunctionResult> ConvexFinalFaces::connect_half_edges(FaceKey face_key, HalfEdgeKey& prev_edge,
                                                                   HalfEdgeKey& next_edge,
                                                                   std::span<const Eigen::Vector3d> points) {
  const FaceKey across_prev = owner_of(twin_of(prev_edge));
  const FaceKey across_next = owner_of(twin_of(next_edge));
  JunctionResult result;
  if (across_prev == across_next && across_prev != face_key && face(across_prev).vertex_count == 3) {
    // The vertex between the two is redundant: the 3-vertex neighbour goes, and
    // `next_edge` takes the place of `prev_edge`.
    const FaceKey redundant = across_prev;
    // With prev_edge A→B and next_edge B→C, the triangle runs C→B→A: third is A→C, and beyond is
    // C→A in the face past it.
    const HalfEdgeKey next_twin = twin_of(next_edge);
    const HalfEdgeKey third = prev_of(next_twin);
    const HalfEdgeKey beyond = twin_of(third);
    if (owner_of(beyond) == face_key) {
      // The triangle borders this face on all three sides: its edges are a spike of this
      // loop (the earlier merges of facets coplanar to rounding left it), which now goes
      // from the edge before `prev_edge` straight to the one after `beyond`.
      const HalfEdgeKey before = prev_of(prev_edge);
      const HalfEdgeKey after = next_of(beyond);
      // Either match means that the spike is the entire loop and no edge would remain.
      if (before == beyond || after == prev_edge) return std::nullopt;
      face(redundant).mark = FaceMark::Deleted;
      result.discarded = redundant;
      for (const HalfEdgeKey key : {prev_edge, next_edge, beyond, next_twin, third, twin_of(prev_edge)})
        edges_to_remove.push_back(key);
      edge(before).next = after;
      edge(after).prev = before;
      const HalfEdgeKey start = face(face_key).edge;
      if (start == prev_edge || start == next_edge || start == beyond) face(face_key).edge = after;
      prev_edge = before;
      next_edge = after;
      update_face(face_key, points);
      return result;
    }
    face(redundant).mark = FaceMark::Deleted;
    result.discarded = redundant;
    edges_to_remove.push_back(prev_edge);
    HalfEdgeKey walk = face(redundant).edge;
    for (int k = 0; k < 3; ++k) {
      edges_to_remove.push_back(walk);
      walk = next_of(walk);
    }
    const HalfEdgeKey before = prev_of(prev_edge);
    // next_edge is stretched over the dropped vertex: B→C becomes A→C, which matches its new twin
    // C→A.
    edge(next_edge).origin = edge(before).head;
    edge(before).next = next_edge;
    edge(next_edge).prev = before;
    edge(next_edge).twin = beyond;
    edge(beyond).twin = next_edge;
    if (face(face_key).edge == prev_edge) face(face_key).edge = next_edge;
    prev_edge = before;
    update_face(face_key, points);
    return result;
  }
  if (across_prev == face_key && across_next == face_key) {
    // The merged loop touches itself: cut out the spike between the two.
    const std::size_t limit = half_edges.len();
    std::size_t steps = 0;
    // For X→A→B→A→Y the first round drops A→B and B→A, leaving X→A and A→Y to be joined; a longer
    // spike takes more rounds.
    while (owner_of(twin_of(prev_edge)) == face_key && owner_of(twin_of(next_edge)) == face_key) {
      // Without this bound a loop made of nothing but spike would be walked round for ever.
      if (++steps > limit) return std::nullopt;
      edges_to_remove.push_back(prev_edge);
      edges_to_remove.push_back(next_edge);
      prev_edge = prev_of(prev_edge);
      next_edge = next_of(next_edge);
    }
    edge(prev_edge).next = next_edge;
    edge(next_edge).prev = prev_edge;
    // The face may still point at one of the cut edges; the caller resets it to next_edge.
    result.edge_moved = true;
    return result;
  }
  edge(prev_edge).next = next_edge;
  edge(next_edge).prev = prev_edge;
  return result;
}

}  // namespace qchull::algo::quick_hull
