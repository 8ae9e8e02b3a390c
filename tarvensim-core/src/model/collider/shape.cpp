#include "tarvensim_core/model/collider/shape.hpp"

#include <span>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_core::model::collider {

namespace {

using tarven_utils::text::debug;

std::string debug_vec(const Eigen::Vector3f& v) { return debug(std::span<const float>(v.data(), 3)); }

struct DebugForm {
  std::string operator()(const Shape::Sphere& s) const {
    return fmt::format("Sphere {{ radius: {} }}", debug(s.radius));
  }
  std::string operator()(const Shape::Cylinder& s) const {
    return fmt::format("Cylinder {{ half_height: {}, radius: {} }}", debug(s.half_height), debug(s.radius));
  }
  std::string operator()(const Shape::Capsule& s) const {
    return fmt::format("Capsule {{ half_height: {}, radius: {} }}", debug(s.half_height), debug(s.radius));
  }
  std::string operator()(const Shape::Cuboid& s) const {
    return fmt::format("Cuboid {{ half_extents: {} }}", debug_vec(s.half_extents));
  }
  std::string operator()(const Shape::Ellipsoid& s) const {
    return fmt::format("Ellipsoid {{ half_extents: {} }}", debug_vec(s.half_extents));
  }
  std::string operator()(const Shape::InfinitePlane&) const { return "InfinitePlane"; }
  std::string operator()(const Shape::HField& s) const { return fmt::format("HField({})", s.index); }
  std::string operator()(const Shape::ConvexHull& s) const { return fmt::format("ConvexHull({})", s.id); }
  std::string operator()(const Shape::Sdf& s) const { return fmt::format("Sdf({})", s.id); }
};

}  // namespace

std::string debug(const Shape& shape) { return std::visit(DebugForm{}, shape.value); }

}  // namespace tarvensim_core::model::collider
