#include "phys_geom/obb3.hpp"

namespace phys_geom::obb3 {

aabb3::Aabb3 OrientedBoundingBox3::axis_aligned_bounding_box() const {
  // eᵢ = Σⱼ |Rᵢⱼ| hⱼ
  const Eigen::Vector3f reach = rotation.toRotationMatrix().cwiseAbs() * half_extents;
  return {center - reach, center + reach};
}

}  // namespace phys_geom::obb3
