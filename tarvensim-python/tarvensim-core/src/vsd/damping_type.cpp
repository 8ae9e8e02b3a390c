#include "vsd/damping_type.hpp"

#include "vsd/draft_objects.hpp"

namespace tarvensim_python::vsd {

pybind11::object damping_type_object(velkora_scene_descriptor::actuator::DampingType value) {
  return unit_enum_object(value);
}

}  // namespace tarvensim_python::vsd
