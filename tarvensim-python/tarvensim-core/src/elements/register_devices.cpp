/*
 * Runs the registration functions of the device classes one after another on the same module.
 */
#include "elements/register_devices.hpp"

#include "elements/actuator/actuator.hpp"
#include "elements/scene_model_devices.hpp"
#include "elements/site/site.hpp"
#include "elements/contact/contact_query.hpp"
#include "elements/contact/link_contact_forces.hpp"
#include "elements/contact/sensor_readout.hpp"
#include "elements/options.hpp"
#include "elements/report_flags.hpp"

namespace tarvensim_python::elements {

void register_devices(pybind11::module_& module) {
  add_actuators(module);
  add_site(module);
  add_contact_query(module);
  add_sensor_readout(module);
  add_link_contact_forces(module);
  // Like the report flags below, this fetches `SceneModel` from the module to add a property, so
  // it raises AttributeError if that class is not there yet.
  add_options(module);
  add_report_flags(module);
  add_scene_model_devices(module);
}

}  // namespace tarvensim_python::elements
