/*
 * Turns a triangle mesh into an octree whose leaves hold signed distances at their eight corners.
 * The scaled triangles go into a BVH, and the mesh box plus a margin becomes the root cell. Cells
 * that hold surface are split down to kSdfMaxDepth, then coarser leaves beside finer ones are
 * split until face neighbours are at most one level apart. Both passes work on a plain leaf list
 * in Morton order and share one SdfBuildContext, which remembers triangle lists and corner
 * distances.
 */
#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_sdf_cooking::builder {

namespace {

constexpr std::string_view kTarget = "tarvensim_sdf_cooking::builder";
// Triangles with at most this area (2^-23) are skipped as degenerate.
constexpr float kDegenerateArea = 1.1920929e-7f;
constexpr std::size_t kMaxDegenerateSamples = 8;
// Margin around the mesh bound, as a fraction of its extent, on each side.
constexpr float kMargin = 0.1f;

// NaN fails each comparison and an infinity exceeds the largest float, so one test per axis
// rejects both.
bool finite(const Eigen::Vector3f& v) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  return std::abs(v.x()) <= kLargest && std::abs(v.y()) <= kLargest && std::abs(v.z()) <= kLargest;
}

Eigen::Vector3f scaled(const Eigen::Vector3f& v, const std::optional<Eigen::Vector3f>& scale) {
  return scale ? Eigen::Vector3f(v.cwiseProduct(*scale)) : v;
}

/// Signed distances at the eight corners of `bound`, corner i = 4·x + 2·y + z.
SdfCornerValues corner_values(const Aabb3& bound, SdfBuildContext& context) {
  SdfCornerValues values{};
  for (int i = 0; i < 8; ++i) {
    // Corner 5 is binary 101, so it takes x from max, y from min and z from max. Neighbouring
    // cells ask for many of the same points, which the context answers from its cache.
    const Eigen::Vector3f corner((i & 4) != 0 ? bound.max.x() : bound.min.x(),
                                 (i & 2) != 0 ? bound.max.y() : bound.min.y(),
                                 (i & 1) != 0 ? bound.max.z() : bound.min.z());
    values[static_cast<std::size_t>(i)] = context.signed_distance_at_corner(corner);
  }
  return values;
}

/// A failed result of type T carrying `e` as `OctreeError`, built in place.
template <class T>
std::expected<T, SdfBuildError> octree_failure(const morton_octree::error::MortonOctreeError& e) {
  return std::expected<T, SdfBuildError>(std::unexpect, OctreeError{e.message()});
}

/// The mesh's triangles, scaled, without the degenerate ones (logged once).
std::expected<std::vector<bvh::Triangle>, SdfBuildError> collect_triangles(
    const velkora_scene_descriptor::mesh::MeshData& mesh, const std::optional<Eigen::Vector3f>& scale) {
  const auto& vertices = mesh.vertices;
  std::vector<bvh::Triangle> kept;
  std::size_t degenerate_count = 0;
  std::vector<std::size_t> samples;
  // Scaling comes first, so the finite and area checks judge the triangle at its final size.
  // `index` is the mesh's triangle number, while the BVH numbers triangles by their position in
  // `kept`.
  const auto push = [&](std::size_t index, std::size_t a, std::size_t b, std::size_t c) {
    return push_non_degenerate_triangle(
        kept, degenerate_count, samples, index,
        {scaled(vertices[a], scale), scaled(vertices[b], scale), scaled(vertices[c], scale)});
  };
  if (mesh.triangles) {
    if (mesh.triangles->empty()) return std::unexpected(SdfBuildError(NoTriangles{}));
    for (std::size_t t = 0; t < mesh.triangles->size(); ++t) {
      const auto& tri = (*mesh.triangles)[t];
      for (int k = 0; k < 3; ++k) {
        if (tri[k] >= vertices.size()) {
          return std::unexpected(SdfBuildError(TriangleIndexOutOfRange{t, tri[k], vertices.size()}));
        }
      }
      if (auto pushed = push(t, tri[0], tri[1], tri[2]); !pushed) return std::unexpected(pushed.error());
    }
  } else {
    // Without an index list, consecutive vertices form triangles: 8 vertices give (0, 1, 2) and
    // (3, 4, 5), and vertices 6 and 7 are left out.
    if (vertices.size() < 3) return std::unexpected(SdfBuildError(NoTriangles{}));
    for (std::size_t t = 0; t < vertices.size() / 3; ++t) {
      if (auto pushed = push(t, 3 * t, 3 * t + 1, 3 * t + 2); !pushed) return std::unexpected(pushed.error());
    }
  }

  if (degenerate_count > 0) {
    const std::string sample_list = fmt::format("[{}]", fmt::join(samples, ", "));
    if (mesh.name.empty()) {
      TARVEN_LOG_WARN(kTarget, "SDF mesh skipped {} degenerate triangles during SDF build; sample triangle indices: {}",
                      degenerate_count, sample_list);
    } else {
      TARVEN_LOG_WARN(kTarget,
                      "SDF mesh '{}' skipped {} degenerate triangles during SDF build; sample triangle indices: {}",
                      mesh.name, degenerate_count, sample_list);
    }
  }
  // At least one triangle was read by now, so an empty list means that they were all degenerate;
  // the error names the first.
  if (kept.empty()) {
    if (!samples.empty()) return std::unexpected(SdfBuildError(DegenerateTriangle{samples.front()}));
    return std::unexpected(SdfBuildError(NoTriangles{}));
  }
  return kept;
}

using SdfLeaf = morton_octree::octree::MortonLeaf<SdfCornerValues>;

/// The cell box of `key`, or the octree error.
std::expected<Aabb3, SdfBuildError> cell_bound(const Aabb3& root, const MortonKey& key) {
  auto bound = morton_octree::octree::leaf_bound(root, kSdfMaxDepth, key);
  if (!bound) return octree_failure<Aabb3>(bound.error());
  return *bound;
}

/// The leaf of `key` with the signed distances at its corners.
std::expected<SdfLeaf, SdfBuildError> sampled_leaf(const Aabb3& root, const MortonKey& key, SdfBuildContext& context) {
  const auto bound = cell_bound(root, key);
  if (!bound) return std::unexpected(bound.error());
  return SdfLeaf{key, corner_values(*bound, context)};
}

/// Splits every cell that holds part of the surface until the finest level, one level
/// at a time: each pass replaces the level's surface cells by their eight children in
/// place, so the list stays in Morton order and is rebuilt once per level (splitting
/// one leaf at a time would move the list's tail for every split).
std::expected<void, SdfBuildError> refine_surface_cells(std::vector<SdfLeaf>& leaves, const Aabb3& root,
                                                        SdfBuildContext& context) {
  // After the pass for depth d, a leaf of depth d or less holds no triangle. The last pass makes
  // leaves of kSdfMaxDepth, which are not split again. Each split adds seven leaves to the list.
  for (std::uint8_t depth = 0; depth < kSdfMaxDepth; ++depth) {
    std::vector<SdfLeaf> next;
    next.reserve(leaves.size());
    for (SdfLeaf& leaf : leaves) {
      if (leaf.key.depth != depth) {
        next.push_back(std::move(leaf));
        continue;
      }
      const auto bound = cell_bound(root, leaf.key);
      if (!bound) return std::unexpected(bound.error());
      const CellTriangleOverlap& overlap = context.cell_triangle_overlap(leaf.key, *bound, root, kSdfMaxDepth);
      if (!overlap.non_empty) {
        next.push_back(std::move(leaf));
        continue;
      }
      // Copied, because `overlap` refers to an entry of the cache that the loop below adds to.
      const std::vector<std::size_t> parent_triangles = overlap.triangles;
      for (std::uint8_t octant = 0; octant < 8; ++octant) {
        const auto child = leaf.key.child(octant);
        if (!child) return octree_failure<void>(child.error());
        const auto child_bound = cell_bound(root, *child);
        if (!child_bound) return std::unexpected(child_bound.error());
        // Filtering the parent's triangles instead of the whole mesh keeps the work small as cells
        // shrink. The next pass looks up the list stored here.
        context.store_cell_triangle_overlap(*child, context.filter_triangles(parent_triangles, *child_bound));
        next.push_back(SdfLeaf{*child, corner_values(*child_bound, context)});
      }
    }
    leaves = std::move(next);
  }
  return {};
}

/// The cells of depth `depth` − 1 that hold a face neighbour of some leaf of depth
/// `depth`, sorted by key and without repeats.
std::expected<std::vector<MortonKey>, SdfBuildError> coarse_neighbour_cells(const std::vector<SdfLeaf>& leaves,
                                                                           std::uint8_t depth) {
  std::vector<MortonKey> cells;
  const std::uint32_t side = std::uint32_t{1} << depth;
  for (const SdfLeaf& leaf : leaves) {
    if (leaf.key.depth != depth) continue;
    const auto coord = morton_octree::key::grid_coord_from_key(leaf.key.prefix, depth, kSdfMaxDepth);
    if (!coord) return octree_failure<std::vector<MortonKey>>(coord.error());
    for (std::size_t axis = 0; axis < 3; ++axis) {
      for (const int step : {-1, 1}) {
        // Cells at the edge of the root have no neighbour on that side; skipping them also keeps
        // the unsigned 0 from wrapping below zero.
        if ((step < 0 && (*coord)[axis] == 0) || (step > 0 && (*coord)[axis] + 1 == side)) continue;
        morton_octree::key::GridCoord neighbour = *coord;
        neighbour[axis] = step < 0 ? neighbour[axis] - 1 : neighbour[axis] + 1;
        // Halving gives the cell one level up. At depth 3, a leaf at (3, 0, 7) has x neighbours 2
        // and 4, which give (1, 0, 3) and (2, 0, 3).
        for (std::uint32_t& c : neighbour) c >>= 1;
        const auto key = morton_octree::key::key_from_grid_coord(neighbour, depth - 1, kSdfMaxDepth);
        if (!key) return octree_failure<std::vector<MortonKey>>(key.error());
        cells.push_back(*key);
      }
    }
  }
  std::sort(cells.begin(), cells.end(), [](const MortonKey& a, const MortonKey& b) { return a.prefix < b.prefix; });
  // std::unique drops only adjacent repeats, so the sort has to come first. holds_target relies on
  // the same order for its binary search.
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

/// Whether `key`'s cell holds one of `targets` (sorted, all finer than `key`).
bool holds_target(const MortonKey& key, const std::vector<MortonKey>& targets) {
  // Cells compare as ranges of finest-level Morton codes, and a cell's range encloses those of its
  // descendants. If the cell covers 64 up to 128 and targets start at 56 and 72, the search lands
  // on 72, which lies before the end and so inside.
  const std::uint64_t start = key.range_start(kSdfMaxDepth);
  const auto first = std::lower_bound(targets.begin(), targets.end(), start, [](const MortonKey& t, std::uint64_t s) {
    return t.range_start(kSdfMaxDepth) < s;
  });
  return first != targets.end() && first->range_start(kSdfMaxDepth) < key.range_end(kSdfMaxDepth);
}

/// Appends the children of `key` in octant order, each split again while it is
/// coarser than `target_depth` and holds one of `targets`.
std::expected<void, SdfBuildError> split_toward(const MortonKey& key, const std::vector<MortonKey>& targets,
                                                std::uint8_t target_depth, const Aabb3& root,
                                                SdfBuildContext& context, std::vector<SdfLeaf>& out) {
  // With target_depth 4, a key of depth 2 and one target, seven children stay at depth 3 and the
  // eighth gives way to its own eight at depth 4, so 15 leaves are appended. Octant order keeps
  // `out` in Morton order.
  for (std::uint8_t octant = 0; octant < 8; ++octant) {
    const auto child = key.child(octant);
    if (!child) return octree_failure<void>(child.error());
    if (child->depth < target_depth && holds_target(*child, targets)) {
      if (auto split = split_toward(*child, targets, target_depth, root, context, out); !split) return split;
      continue;
    }
    auto leaf = sampled_leaf(root, *child, context);
    if (!leaf) return std::unexpected(leaf.error());
    out.push_back(std::move(*leaf));
  }
  return {};
}

/// Grade-one balance over faces: no leaf may have a face neighbour more than one level
/// finer. From the finest level up, every leaf of depth d makes the cells of depth
/// d − 1 beside its faces exist, splitting the coarser leaves that hold them; leaves
/// made at that pass have depth below d − 1 and are seen by later passes, so the
/// result is the smallest balanced refinement, whatever order the splits come in.
std::expected<void, SdfBuildError> balance_levels(std::vector<SdfLeaf>& leaves, const Aabb3& root,
                                                  SdfBuildContext& context) {
  // Stops at 2, because a leaf of depth 1 would ask for the root cell, which is already split if
  // such a leaf exists. The pass for d can make leaves of depth d − 1, whose own neighbours the
  // next pass handles.
  for (std::uint8_t depth = kSdfMaxDepth; depth >= 2; --depth) {
    const auto targets = coarse_neighbour_cells(leaves, depth);
    if (!targets) return std::unexpected(targets.error());
    if (targets->empty()) continue;
    const std::uint8_t target_depth = depth - 1;
    std::vector<SdfLeaf> next;
    next.reserve(leaves.size());
    for (SdfLeaf& leaf : leaves) {
      // Leaves at target_depth or finer need no split, and testing this first means holds_target
      // sees only keys coarser than the targets, as it requires.
      if (leaf.key.depth >= target_depth || !holds_target(leaf.key, *targets)) {
        next.push_back(std::move(leaf));
        continue;
      }
      if (auto split = split_toward(leaf.key, *targets, target_depth, root, context, next); !split) return split;
    }
    leaves = std::move(next);
  }
  return {};
}

}  // namespace

// Keeps the triangle, counts and drops it when its area is too small, or fails on a NaN or
// infinite coordinate. Finiteness is tested first, because a NaN area would fail the comparison
// and be kept. Legs of 0.001 and 0.0001 at a right angle give an area of 0.00000005, which is
// skipped; the call still succeeds.
std::expected<void, SdfBuildError> push_non_degenerate_triangle(std::vector<bvh::Triangle>& kept,
                                                                std::size_t& degenerate_count,
                                                                std::vector<std::size_t>& samples, std::size_t index,
                                                                const bvh::Triangle& triangle) {
  if (!finite(triangle.a) || !finite(triangle.b) || !finite(triangle.c)) {
    return std::unexpected(SdfBuildError(NonFiniteTriangle{index}));
  }
  const float area = (triangle.b - triangle.a).cross(triangle.c - triangle.a).norm() * 0.5f;
  if (area <= kDegenerateArea) {
    ++degenerate_count;
    if (samples.size() < kMaxDegenerateSamples) samples.push_back(index);
    return {};
  }
  kept.push_back(triangle);
  return {};
}

// Takes the box over all vertices, even those that no kept triangle uses. Scaling before min and
// max keeps it right for negative factors: x values 1 and 2 with factor −1 give −2 to −1. A flat
// mesh or an overflowing extent is an error, and an empty span is a fault, so callers check for
// vertices first.
std::expected<Aabb3, SdfBuildError> scaled_mesh_bound(std::span<const Eigen::Vector3f> vertices,
                                                      const std::optional<Eigen::Vector3f>& scale) {
  if (vertices.empty()) tarven_utils::fault("scaled_mesh_bound needs at least one vertex");
  Aabb3 bound{scaled(vertices[0], scale), scaled(vertices[0], scale)};
  for (const Eigen::Vector3f& v : vertices.subspan(1)) {
    const Eigen::Vector3f s = scaled(v, scale);
    bound.min = bound.min.cwiseMin(s);
    bound.max = bound.max.cwiseMax(s);
  }
  for (int i = 0; i < 3; ++i) {
    const float extent = bound.max[i] - bound.min[i];
    if (!(std::isfinite(extent) && extent > 0.0f)) return std::unexpected(SdfBuildError(DegenerateMeshBound{}));
  }
  return bound;
}

// Replaces one builder leaf by eight children, sampling their corners and recording their triangle
// lists on the way. The key and the parent's list are copied first, since the split replaces the
// leaf and the callback adds to the cache.
std::expected<std::array<std::size_t, 8>, SdfBuildError> split_leaf_with_sdf(SdfOctreeBuilder& builder,
                                                                             std::size_t index,
                                                                             SdfBuildContext& context) {
  if (index >= builder.leaves().size()) {
    return octree_failure<std::array<std::size_t, 8>>(
        morton_octree::error::LeafIndexOutOfBounds{index, builder.leaves().size()});
  }
  const Aabb3& root = builder.root_bound();
  const std::uint8_t max_depth = builder.max_depth();
  const MortonKey key = builder.leaf(index).key;
  const auto bound = morton_octree::octree::leaf_bound(root, max_depth, key);
  if (!bound) return octree_failure<std::array<std::size_t, 8>>(bound.error());
  const std::vector<std::size_t> parent_triangles =
      context.cell_triangle_overlap(key, *bound, root, max_depth).triangles;

  const auto children = builder.split_leaf_with(index, [&](const MortonKey& child) {
    const auto child_bound = morton_octree::octree::leaf_bound(root, max_depth, child);
    // The callback has to return corner values and cannot hand back an error, hence the fault.
    if (!child_bound) tarven_utils::fault("child cell bound failed: " + child_bound.error().message());
    context.store_cell_triangle_overlap(child, context.filter_triangles(parent_triangles, *child_bound));
    return corner_values(*child_bound, context);
  });
  if (!children) return octree_failure<std::array<std::size_t, 8>>(children.error());
  return *children;
}

// The builder picks the leaves to split and split_leaf_with_sdf does the splitting, so new leaves
// get their distances from the context. In the error variant, alternative 0 is an octree error and
// becomes text; alternative 1 is already an SdfBuildError and passes through.
std::expected<void, SdfBuildError> balance_sdf_octree_grade_one(SdfOctreeBuilder& builder, SdfBuildContext& context) {
  auto balanced = builder.balance_face_neighbors_with(
      1, [&](SdfOctreeBuilder& b, std::size_t index) { return split_leaf_with_sdf(b, index, context); });
  if (balanced) return {};
  if (balanced.error().index() == 0) return octree_failure<void>(std::get<0>(balanced.error()));
  return std::unexpected(std::get<1>(std::move(balanced.error())));
}

// Stops at the first failing step. Vertices are checked first, since scaled_mesh_bound faults on
// an empty list. Refinement has to finish before balancing, which reacts to the finest leaves. The
// returned bound is the mesh's own, without the margin.
std::expected<SdfOctreeData, SdfBuildError> build_sdf_octree_data(const velkora_scene_descriptor::mesh::MeshData& mesh,
                                                                  const std::optional<Eigen::Vector3f>& scale) {
  if (mesh.vertices.empty()) return std::unexpected(SdfBuildError(NoVertices{}));
  auto triangles = collect_triangles(mesh, scale);
  if (!triangles) return std::unexpected(triangles.error());
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(std::move(*triangles));

  const auto mesh_bound = scaled_mesh_bound(mesh.vertices, scale);
  if (!mesh_bound) return std::unexpected(mesh_bound.error());
  // A mesh 10 wide gets 1 on each side, so the root is 12 wide and the surface stays off its
  // faces.
  const Eigen::Vector3f pad = (mesh_bound->max - mesh_bound->min) * kMargin;
  const Aabb3 root{mesh_bound->min - pad, mesh_bound->max + pad};

  SdfBuildContext context(bvh);
  std::vector<std::size_t> all(bvh.triangles().size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  context.store_cell_triangle_overlap(MortonKey::root(), context.filter_triangles(all, root));
  SdfCornerValues root_value = corner_values(root, context);

  if (auto valid = morton_octree::octree::validate_root_bound(root); !valid) {
    return octree_failure<SdfOctreeData>(valid.error());
  }
  std::vector<SdfLeaf> leaves{SdfLeaf{MortonKey::root(), root_value}};
  if (auto refined = refine_surface_cells(leaves, root, context); !refined) return std::unexpected(refined.error());
  if (auto balanced = balance_levels(leaves, root, context); !balanced) return std::unexpected(balanced.error());
  auto octree = morton_octree::octree::MortonOctree<SdfCornerValues>::from_leaves(root, kSdfMaxDepth, std::move(leaves));
  if (!octree) return octree_failure<SdfOctreeData>(octree.error());
  return SdfOctreeData{std::move(*octree), *mesh_bound};
}

}  // namespace tarvensim_sdf_cooking::builder
