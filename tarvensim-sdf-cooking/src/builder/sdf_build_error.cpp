/*
 * Turns each kind of build error into a one-line message for people to read.
 */
#include "tarvensim_sdf_cooking/builder/sdf_build_error.hpp"

#include <fmt/format.h>

namespace tarvensim_sdf_cooking::builder {

namespace {

// std::visit needs a call that fits each alternative, so a new error kind without a matching
// overload here does not compile. The numbers in the messages are the zero-based ones stored in
// the error.
struct MessageOf {
  std::string operator()(const NoVertices&) const { return "SDF mesh has no vertices"; }
  std::string operator()(const NoTriangles&) const { return "SDF mesh has no triangles"; }
  std::string operator()(const TriangleIndexOutOfRange& e) const {
    return fmt::format("SDF mesh triangle {} references vertex {}, but vertex count is {}", e.triangle, e.vertex,
                       e.vertex_count);
  }
  std::string operator()(const NonFiniteTriangle& e) const {
    return fmt::format("SDF mesh triangle {} has non-finite vertex coordinates", e.triangle);
  }
  std::string operator()(const DegenerateTriangle& e) const {
    return fmt::format("SDF mesh triangle {} is degenerate", e.triangle);
  }
  std::string operator()(const DegenerateMeshBound&) const {
    return "SDF octree mesh bound must have positive size on every axis";
  }
  std::string operator()(const OctreeError& e) const { return fmt::format("Morton octree error: {}", e.message); }
};

}  // namespace

// The cast hands std::visit the variant base that SdfBuildError derives from, so the visit works
// on the plain variant.
std::string SdfBuildError::message() const { return std::visit(MessageOf{}, static_cast<const variant&>(*this)); }

}  // namespace tarvensim_sdf_cooking::builder
