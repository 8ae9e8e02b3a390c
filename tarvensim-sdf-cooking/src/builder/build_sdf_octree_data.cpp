#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"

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
  if (kept.empty()) {
    if (!samples.empty()) return std::unexpected(SdfBuildError(DegenerateTriangle{samples.front()}));
    return std::unexpected(SdfBuildError(NoTriangles{}));
  }
  return kept;
}

}  // namespace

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
    if (!child_bound) tarven_utils::fault("child cell bound failed: " + child_bound.error().message());
    context.store_cell_triangle_overlap(child, context.filter_triangles(parent_triangles, *child_bound));
    return corner_values(*child_bound, context);
  });
  if (!children) return octree_failure<std::array<std::size_t, 8>>(children.error());
  return *children;
}

std::expected<void, SdfBuildError> balance_sdf_octree_grade_one(SdfOctreeBuilder& builder, SdfBuildContext& context) {
  auto balanced = builder.balance_face_neighbors_with(
      1, [&](SdfOctreeBuilder& b, std::size_t index) { return split_leaf_with_sdf(b, index, context); });
  if (balanced) return {};
  if (balanced.error().index() == 0) return octree_failure<void>(std::get<0>(balanced.error()));
  return std::unexpected(std::get<1>(std::move(balanced.error())));
}

std::expected<SdfOctreeData, SdfBuildError> build_sdf_octree_data(const velkora_scene_descriptor::mesh::MeshData& mesh,
                                                                  const std::optional<Eigen::Vector3f>& scale) {
  if (mesh.vertices.empty()) return std::unexpected(SdfBuildError(NoVertices{}));
  auto triangles = collect_triangles(mesh, scale);
  if (!triangles) return std::unexpected(triangles.error());
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(std::move(*triangles));

  const auto mesh_bound = scaled_mesh_bound(mesh.vertices, scale);
  if (!mesh_bound) return std::unexpected(mesh_bound.error());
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
  auto builder = SdfOctreeBuilder::with_root(root, kSdfMaxDepth, root_value);
  if (!builder) return octree_failure<SdfOctreeData>(builder.error());

  // Depth-first refinement in Morton order: a split leaf is examined again as its first child.
  for (std::size_t j = 0; j < builder->leaves().size();) {
    const MortonKey key = builder->leaf(j).key;
    const auto bound = morton_octree::octree::leaf_bound(root, kSdfMaxDepth, key);
    if (!bound) return octree_failure<SdfOctreeData>(bound.error());
    if (key.depth < kSdfMaxDepth && context.cell_triangle_overlap(key, *bound, root, kSdfMaxDepth).non_empty) {
      if (auto split = split_leaf_with_sdf(*builder, j, context); !split) return std::unexpected(split.error());
    } else {
      ++j;
    }
  }

  if (auto balanced = balance_sdf_octree_grade_one(*builder, context); !balanced) {
    return std::unexpected(balanced.error());
  }
  auto octree = std::move(*builder).build();
  if (!octree) return octree_failure<SdfOctreeData>(octree.error());
  return SdfOctreeData{std::move(*octree), *mesh_bound};
}

}  // namespace tarvensim_sdf_cooking::builder
