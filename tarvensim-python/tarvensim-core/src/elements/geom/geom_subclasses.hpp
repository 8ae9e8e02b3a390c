#pragma once

// The shape subclasses of `Geom`: the primitive solids with their dimensions and
// per-world size overrides, the planes, the mesh and SDF geometries with their mesh
// reference, and the height-field geometry (its class is in geom_hfield.hpp).

#include <pybind11/pybind11.h>

#include "elements/geom/geom.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeomSphere : PyGeom {};
struct PyGeomCapsule : PyGeom {};
struct PyGeomCylinder : PyGeom {};
struct PyGeomCuboid : PyGeom {};
struct PyGeomEllipsoid : PyGeom {};
struct PyGeomPlane : PyGeom {};
struct PyGeomInfinitePlane : PyGeom {};
struct PyGeomMesh : PyGeom {};
struct PyGeomSdf : PyGeom {};

/// A new object of the subclass of `shape`, holding `base`.
pybind11::object new_geom_subclass_object(const PyGeom& base,
                                          velkora_scene_descriptor::multibody::geom::ShapeType shape);

/// Adds the subclasses (after `Geom`).
void add_geom_subclasses(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
