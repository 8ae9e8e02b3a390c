#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace tarvensim_sdf_cooking::bvh {

/// A triangle of a mesh being cooked: its three vertices.
struct Triangle {
  Eigen::Vector3f a = Eigen::Vector3f::Zero();
  Eigen::Vector3f b = Eigen::Vector3f::Zero();
  Eigen::Vector3f c = Eigen::Vector3f::Zero();
};

/// The fixed direction of the inside/outside parity ray: a unit vector whose three
/// components are positive and unrelated, so that a ray rarely hits an edge or a
/// vertex exactly. The literals are exactly the f32 values 0x3F56EF15, 0x3E9FA61F, 0x3EE3BFE2.
inline const Eigen::Vector3f kParityRayDirection{0.8395856f, 0.31181428f, 0.44482332f};

/// Per axis sign(d) / max(|d|, 1e-15): the reciprocal direction used by the slab test.
Eigen::Vector3f one_over_direction(const Eigen::Vector3f& direction);

/// Edges and reciprocal squared edge lengths of a triangle, precomputed for the
/// closest-point query.
struct TriangleCalcData {
  Eigen::Vector3f ab;
  Eigen::Vector3f ac;
  Eigen::Vector3f bc;
  float inv_ab_len2;
  float inv_ac_len2;
  float inv_bc_len2;

  static TriangleCalcData from(const Triangle& triangle);
};

/// The parts of a ray-triangle intersection (Möller–Trumbore) that depend only on the
/// triangle and the fixed ray direction D: P = D × ac, Q = ab × D, R = ab × ac and
/// 1/det with det = ab · P. A triangle whose plane (nearly) contains D is not valid
/// and never counted as a crossing.
struct ParityRayData {
  Eigen::Vector3f p;
  Eigen::Vector3f q;
  Eigen::Vector3f r;
  float inv_det;
  bool valid;

  static ParityRayData make(const Eigen::Vector3f& ab, const Eigen::Vector3f& ac, const Eigen::Vector3f& direction);
};

/// The point of the closed triangle nearest to `point` (Voronoi regions of vertices,
/// edges and face); edge parameters use the stored reciprocal squared edge lengths.
Eigen::Vector3f closest_point_on_triangle(const Eigen::Vector3f& point, const Triangle& triangle,
                                          const TriangleCalcData& data);

}  // namespace tarvensim_sdf_cooking::bvh
