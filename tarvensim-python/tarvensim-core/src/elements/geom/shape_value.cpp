#include "elements/geom/shape_value.hpp"

namespace tarvensim_python::elements::geom {

namespace {

using velkora_scene_descriptor::multibody::geom::ShapeType;

/// The value of `Shape` for a descriptor shape kind.
int shape_number(ShapeType type) {
  switch (type) {
    case ShapeType::Plane: return 9;
    case ShapeType::Sphere: return 0;
    case ShapeType::Capsule: return 2;
    case ShapeType::Cylinder: return 1;
    case ShapeType::Box: return 3;
    case ShapeType::Ellipsoid: return 4;
    case ShapeType::Mesh: return 7;
    case ShapeType::HField: return 6;
    case ShapeType::InfinitePlane: return 5;
    case ShapeType::Sdf: return 8;
  }
  return 0;
}

}  // namespace

pybind11::object shape_value(ShapeType type) {
  // `Shape.types()` makes new objects in value order.
  const pybind11::object types = pybind11::module_::import("tarvensim").attr("Shape").attr("types")();
  return types[pybind11::int_(shape_number(type))];
}

}  // namespace tarvensim_python::elements::geom
