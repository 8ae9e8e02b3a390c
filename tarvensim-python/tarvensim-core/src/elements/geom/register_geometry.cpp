/*
 * Fills the Python module with the geometry classes in a fixed order; `Geom` goes before its
 * subclasses because pybind11 must know a base class first.
 */
#include "elements/geom/register_geometry.hpp"

#include "elements/geom/geom.hpp"
#include "elements/geom/geom_subclasses.hpp"
#include "elements/geom/hfield.hpp"
#include "elements/geom/terrain_scanner.hpp"
#include "model/scene_model_geometry.hpp"

namespace tarvensim_python::elements::geom {

void register_geometry(pybind11::module_& module) {
  add_hfield(module);
  add_geom(module);
  add_geom_subclasses(module);
  add_terrain_scanner(module);
  model::add_scene_model_geometry(module);
}

}  // namespace tarvensim_python::elements::geom
