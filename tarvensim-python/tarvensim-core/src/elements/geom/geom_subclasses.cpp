/*
 * Registers the Python classes for the geometry shapes and turns a plain geometry record into the
 * object of the matching class. Helper templates define the members that several shapes share:
 * two-component round solids, three-component box-like solids and mesh-based kinds. The dimension
 * properties read the compiled model, while the size override methods exchange per-world values
 * through scene data. Registration has to run before new_geom_subclass_object is used, because
 * pybind11 can convert a record only once its C++ type is registered.
 */
#include "elements/geom/geom_subclasses.hpp"

#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/geom/geom_hfield.hpp"
#include "elements/geom/size_override.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using velkora_scene_descriptor::multibody::geom::ShapeType;

// Reads the compiled model's size and takes no scene data, so a per-world override does not show
// up here. The access is bounds-checked through at().
float size_component(const PyGeom& geom, std::size_t k) { return geom.view().geom.geometry.size.at(k); }

/// `get_size_override` and `set_size_override` exchanging the first n components.
template <class Record>
void def_size_override(binding_kit::class_<Record, PyGeom>& cls, std::size_t n, const char* components,
                       const char* ignored_doc) {
  // The lambdas capture n by value because they outlive this call. The same n sets the component
  // count in the documentation and in the implementation call, so the two cannot drift apart.
  cls.def(
      "get_size_override",
      [n](const Record& geom, binding_kit::SceneDataArg data) { return get_size_override_impl(geom, data, n); },
      py::arg("data"),
      (std::string("get_size_override($self, data)\nfloat32 (*data.shape, ") + std::to_string(n) + "): " + components +
       " in effect in each world.")
          .c_str());
  cls.def(
      "set_size_override",
      [n](const Record& geom, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg size) {
        set_size_override_impl(geom, data, size, n);
      },
      py::arg("data"), py::arg("size"),
      (std::string("set_size_override($self, data, size)\nSets ") + components + " per world: (" + std::to_string(n) +
       ",) for every world or one row per world. " + ignored_doc)
          .c_str());
}

// Documentation text for solids with two or three components; the sphere passes its own wording
// for its single radius.
constexpr const char* kAnyIgnored = "If any component is non-positive, NaN, or infinite, the override is silently ignored.";

// Fixes the component order for capsules and cylinders: size[0] is the radius, size[1] the half
// height. A size of 0.1 and 0.3 means a total height of 0.8 for a capsule, whose caps add two
// radii, and 0.6 for a cylinder.
template <class Record>
binding_kit::class_<Record, PyGeom> round_solid(py::module_& module, const char* name, const char* doc) {
  binding_kit::class_<Record, PyGeom> cls(module, name, doc);
  cls.def_property_readonly(
      "radius", [](const Record& g) { return size_component(g, 0); }, "float: The model's radius.");
  cls.def_property_readonly(
      "half_height", [](const Record& g) { return size_component(g, 1); },
      "float: The model's half height (of the cylindrical part for a capsule, whose total height is\n"
      "2 * half_height + 2 * radius).");
  def_size_override(cls, 2, "[radius, half_height]", kAnyIgnored);
  return cls;
}

// Serves boxes and ellipsoids, which both use all three size components. The property is called
// half_extents for either; extents_doc and components carry the wording that differs.
template <class Record>
void box_solid(py::module_& module, const char* name, const char* doc, const char* extents_doc,
               const char* components) {
  binding_kit::class_<Record, PyGeom> cls(module, name, doc);
  cls.def_property_readonly(
      "half_extents",
      [](const Record& g) {
        const auto& s = g.view().geom.geometry.size;
        // The copy below runs over the whole of size, so the array length must match its component
        // count of 3. A fresh array keeps Python code from writing into the model.
        py::array_t<float> array(3);
        std::copy(s.begin(), s.end(), array.mutable_data());
        return array;
      },
      extents_doc);
  def_size_override(cls, 3, components, kAnyIgnored);
}

// Shared by mesh and SDF geometries, which both refer to a mesh asset by name and may carry a
// scale. These classes get no size override methods here.
template <class Record>
void mesh_kind(py::module_& module, const char* name, const char* doc, const char* scale_doc) {
  binding_kit::class_<Record, PyGeom> cls(module, name, doc);
  cls.def_property_readonly(
      "mesh_name", [](const Record& g) { return g.view().geom.geometry.mesh; },
      "Optional[str]: The mesh asset name, or None.");
  cls.def_property_readonly(
      "mesh_scale",
      [](const Record& g) -> py::object {
        const auto& scale = g.view().geom.geometry.mesh_scale;
        // An absent scale is reported as None and not as (1, 1, 1), so callers can tell that none
        // was given.
        if (!scale) return py::none();
        py::array_t<float> array(3);
        std::copy(scale->data(), scale->data() + 3, array.mutable_data());
        return array;
      },
      scale_doc);
}

// Copies the base part, the model reference and the index, into a record of the derived type. The
// static type Record is what makes pybind11 choose the Python class, so casting base directly
// would yield a plain Geom.
template <class Record>
py::object make(const PyGeom& base) {
  Record record;
  static_cast<PyGeom&>(record) = base;
  return py::cast(std::move(record));
}

}  // namespace

py::object new_geom_subclass_object(const PyGeom& base, ShapeType shape) {
  // There is no default label, so a compiler with switch warnings enabled can point out a shape
  // that is added to the enum without a case here.
  switch (shape) {
    case ShapeType::Plane: return make<PyGeomPlane>(base);
    case ShapeType::Sphere: return make<PyGeomSphere>(base);
    case ShapeType::Capsule: return make<PyGeomCapsule>(base);
    case ShapeType::Cylinder: return make<PyGeomCylinder>(base);
    case ShapeType::Box: return make<PyGeomCuboid>(base);
    case ShapeType::Ellipsoid: return make<PyGeomEllipsoid>(base);
    case ShapeType::Mesh: return make<PyGeomMesh>(base);
    case ShapeType::HField: return make<PyGeomHField>(base);
    case ShapeType::InfinitePlane: return make<PyGeomInfinitePlane>(base);
    case ShapeType::Sdf: return make<PyGeomSdf>(base);
  }
  // Reached only by a value that matches none of the cases above; it gives the function a result
  // on that path as well.
  return make<PyGeomSphere>(base);
}

// Geom has to be registered first, as it is the base of the classes added here. A new shape needs
// its record type, a registration here and a case in new_geom_subclass_object; without the
// registration, the cast in make fails at run time.
void add_geom_subclasses(py::module_& module) {
  binding_kit::class_<PyGeomSphere, PyGeom> sphere(module, "GeomSphere", "A sphere geometry.");
  sphere.def_property_readonly(
      "radius", [](const PyGeomSphere& g) { return size_component(g, 0); }, "float: The model's radius.");
  def_size_override(sphere, 1, "[radius]",
                    "If the radius is non-positive, NaN, or infinite, the override is silently ignored.");
  round_solid<PyGeomCapsule>(module, "GeomCapsule", "A capsule geometry: a cylinder with hemispherical caps.");
  round_solid<PyGeomCylinder>(module, "GeomCylinder", "A cylinder geometry.");
  box_solid<PyGeomCuboid>(module, "GeomCuboid", "A box geometry.",
                          "NDArray[float]: The model's half extents (3,).\n"
                          "A new copy on every read: writing into it changes no size. Set them per world\n"
                          "with set_size_override(data, size).",
                          "[half_x, half_y, half_z]");
  box_solid<PyGeomEllipsoid>(module, "GeomEllipsoid", "An ellipsoid geometry.",
                             "NDArray[float]: The model's semi-axis lengths (3,).\n"
                             "A new copy on every read: writing into it changes no size. Set them per world\n"
                             "with set_size_override(data, size).",
                             "[semi_x, semi_y, semi_z]");
  // Adds no members of its own: the plane's dimensions are read through the size property
  // inherited from Geom.
  binding_kit::class_<PyGeomPlane, PyGeom>(module, "GeomPlane",
                                           "A finite plane geometry: a rectangle whose half extents in x and y are\n"
                                           "components 0 and 1 of `size`.");
  mesh_kind<PyGeomMesh>(module, "GeomMesh", "A mesh geometry.",
                        "Optional[NDArray[float]]: The mesh scale (3,), or None.\n"
                        "A new copy on every read: writing into it scales nothing.");
  mesh_kind<PyGeomSdf>(module, "GeomSDF", "A geometry collided through the signed distance field of a mesh.",
                       "Optional[NDArray[float]]: The scale applied to the source mesh before the SDF was\n"
                       "compiled (3,), or None.\n"
                       "A new copy on every read: writing into it scales nothing.");
  // Registers PyGeomHField, which the HField case of new_geom_subclass_object relies on.
  add_geom_hfield(module);
  binding_kit::class_<PyGeomInfinitePlane, PyGeom>(module, "GeomInfinitePlane", "An infinite plane geometry.");
}

}  // namespace tarvensim_python::elements::geom
