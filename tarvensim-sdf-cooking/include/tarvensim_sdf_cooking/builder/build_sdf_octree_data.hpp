#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "morton_octree/builder.hpp"
#include "phys_geom/aabb3.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_build_context.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_build_error.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_octree_data.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_sdf_cooking::builder {

/// Deepest level of an SDF octree: 64 cells per axis at the finest level.
inline constexpr std::uint8_t kSdfMaxDepth = 6;

using SdfOctreeBuilder = morton_octree::builder::MortonOctreeBuilder<SdfCornerValues>;

/// Cooks `mesh` (its vertices times `scale` when given) into a signed-distance octree:
/// cells touching the surface are refined to depth 6, the rest stays coarse, and the tree
/// is balanced so that face-adjacent leaves differ by at most one level. Without
/// `triangles`, every three consecutive vertices form a triangle. Degenerate triangles are
/// skipped with one warning; the first invalid input gives its error. Refinement and
/// balancing run one level at a time over the sorted leaf list (linear in the leaves per
/// level); the leaves equal those of splitting one leaf at a time with
/// `split_leaf_with_sdf` and `balance_sdf_octree_grade_one`.
std::expected<SdfOctreeData, SdfBuildError> build_sdf_octree_data(const velkora_scene_descriptor::mesh::MeshData& mesh,
                                                                  const std::optional<Eigen::Vector3f>& scale);

/// Appends `triangle` (number `index` of the mesh) to `kept` unless its area is at most
/// 2^-23, in which case it counts it in `degenerate_count` and records `index` among the
/// first 8 `samples`. A non-finite coordinate gives `NonFiniteTriangle`.
std::expected<void, SdfBuildError> push_non_degenerate_triangle(std::vector<bvh::Triangle>& kept,
                                                                std::size_t& degenerate_count,
                                                                std::vector<std::size_t>& samples, std::size_t index,
                                                                const bvh::Triangle& triangle);

/// The component-wise bound of the scaled vertices (which must not be empty); a zero or
/// non-finite extent on any axis gives `DegenerateMeshBound`.
std::expected<Aabb3, SdfBuildError> scaled_mesh_bound(std::span<const Eigen::Vector3f> vertices,
                                                      const std::optional<Eigen::Vector3f>& scale);

/// Replaces leaf `index` of a builder by its eight children (one split: it moves the
/// list's tail), recording each child's triangles and
/// giving it the signed distances at its corners; returns the children's indices.
std::expected<std::array<std::size_t, 8>, SdfBuildError> split_leaf_with_sdf(SdfOctreeBuilder& builder,
                                                                             std::size_t index,
                                                                             SdfBuildContext& context);

/// Splits leaves (with `split_leaf_with_sdf`) until face-adjacent leaves differ by at
/// most one level.
std::expected<void, SdfBuildError> balance_sdf_octree_grade_one(SdfOctreeBuilder& builder, SdfBuildContext& context);

}  // namespace tarvensim_sdf_cooking::builder
