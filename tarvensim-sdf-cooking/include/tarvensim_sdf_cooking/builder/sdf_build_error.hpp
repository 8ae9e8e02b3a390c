#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace tarvensim_sdf_cooking::builder {

struct NoVertices {
  friend bool operator==(const NoVertices&, const NoVertices&) = default;
};
struct NoTriangles {
  friend bool operator==(const NoTriangles&, const NoTriangles&) = default;
};
struct TriangleIndexOutOfRange {
  std::size_t triangle = 0;
  std::uint32_t vertex = 0;
  std::size_t vertex_count = 0;
  friend bool operator==(const TriangleIndexOutOfRange&, const TriangleIndexOutOfRange&) = default;
};
struct NonFiniteTriangle {
  std::size_t triangle = 0;
  friend bool operator==(const NonFiniteTriangle&, const NonFiniteTriangle&) = default;
};
struct DegenerateTriangle {
  std::size_t triangle = 0;
  friend bool operator==(const DegenerateTriangle&, const DegenerateTriangle&) = default;
};
struct DegenerateMeshBound {
  friend bool operator==(const DegenerateMeshBound&, const DegenerateMeshBound&) = default;
};
/// An error of the Morton octree, carried as its display text.
struct OctreeError {
  std::string message;
  friend bool operator==(const OctreeError&, const OctreeError&) = default;
};

/// Why a mesh could not be cooked into a signed-distance octree.
struct SdfBuildError : std::variant<NoVertices, NoTriangles, TriangleIndexOutOfRange, NonFiniteTriangle,
                                    DegenerateTriangle, DegenerateMeshBound, OctreeError> {
  using variant::variant;

  /// The display text, e.g. "SDF mesh triangle 0 is degenerate".
  std::string message() const;

  friend bool operator==(const SdfBuildError& a, const SdfBuildError& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};

}  // namespace tarvensim_sdf_cooking::builder
