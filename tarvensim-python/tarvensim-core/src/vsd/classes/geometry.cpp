// The Python classes of geometries, inertia and simulation options, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_ENUM_CLASS(multibody::geom::ShapeType)
VSD_RECORD_CLASS(multibody::geom::CollisionMask)
VSD_RECORD_CLASS(multibody::geom::GeomVisualAttrs)
VSD_RECORD_CLASS(multibody::geom::PhysicsMaterial)
VSD_RECORD_CLASS(multibody::geom::Geometry)
VSD_RECORD_CLASS(physics::Inertia)
VSD_RECORD_CLASS(physics::Range)
VSD_ENUM_CLASS(physics::SolverType)
VSD_ENUM_CLASS(physics::ForceOverride)
VSD_RECORD_CLASS(physics::SimulateOption)
VSD_ENUM_CLASS(IntegratorMethod)

}  // namespace tarvensim_python::vsd
