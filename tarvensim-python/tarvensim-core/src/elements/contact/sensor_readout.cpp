/*
 * Adds two methods to the Python class SceneModel that copy sensor values out of the selected
 * worlds, by one name or by a list of names. Both turn their names into sensor records, check the
 * data against the model and hand over to one shared reader. That reader sizes every sensor from
 * the model first, because the array's shape must be known before a world is read, and then lays
 * the values end to end in each world's row.
 */
#include "elements/contact/sensor_readout.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>

#include "binding_kit/element_key.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "binding_kit/unknown_name.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "elements/world_values.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::ApparentSensorModel;

/// How many values a sensor has: its batch's value range, none when reversed.
std::size_t value_size(const tarvensim_core::model::Model& model, const ApparentSensor& sensor) {
  // The size comes from the model alone and so is the same in every world. A range of 4 to 7 gives
  // 3 values; a batch number past the end of the list gives 0, like a reversed or empty range.
  const auto& batches = model.store().get<tarvensim_sensors::low::model::SensorModel>().batches.batches;
  if (sensor.batch >= batches.size()) return 0;
  const auto [start, end] = batches[sensor.batch].batch->get_sensor_value_range(sensor.index);
  return end > start ? static_cast<std::size_t>(end - start) : 0;
}

/// The values of `sensors` in order, concatenated, per selected world.
py::array_t<float> read_sensors(const py::object& scene_model, const data::PySceneData& data,
                                const std::vector<ApparentSensor>& sensors) {
  const auto& model = scene_model.cast<const model::PySceneModel&>().model();
  std::vector<std::size_t> sizes;
  std::size_t total = 0;
  for (const ApparentSensor& sensor : sensors) {
    // Entry i of sizes belongs to sensors[i], and the per-world function below relies on that
    // pairing. A sensor named twice is counted twice.
    sizes.push_back(value_size(model, sensor));
    total += sizes.back();
  }
  return data.build_array({total}, [&](std::span<float> out, const InstanceState& world) {
    // The write position starts again at 0 for each world, since out is that world's own row.
    // Sizes 3, 0 and 1 give a row of 4 floats, with the first sensor at 0 and the third at 3.
    std::size_t at = 0;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
      // A sensor without values takes no room in the row, and its values are not asked for.
      if (sizes[i] == 0) continue;
      const std::span<const float> values = tarvensim_sensors::model::sensor_values(model, world, sensors[i]);
      // The copy length is that of values, while the next offset moves by sizes[i]; the two must
      // agree for the row to stay aligned.
      std::ranges::copy(values, out.begin() + static_cast<std::ptrdiff_t>(at));
      at += sizes[i];
    }
  });
}

const ApparentSensorModel& sensor_model(const py::object& scene_model) {
  // The reference points into the model's store, so it is usable only while the SceneModel object
  // lives.
  return scene_model.cast<const model::PySceneModel&>().model().store().get<ApparentSensorModel>();
}

/// The sensors of `names`, in order; an unknown name raises KeyError "sensor 'nose' not found".
std::vector<ApparentSensor> sensors_named(const py::object& scene_model, std::span<const std::string> names) {
  const ApparentSensorModel& model = sensor_model(scene_model);
  auto sensors = model.get_sensors_by_name(names);
  if (!sensors) {
    // This call has to leave by an exception, because the return below unwraps the result without
    // another test. The known names are passed along for the closest-name note.
    binding_kit::raise_unknown_name(PyExc_KeyError, sensors.error().message(), sensors.error().name,
                                    binding_kit::names_of(model.by_name));
  }
  return std::move(*sensors);
}

py::array_t<float> get_sensor_value(const py::object& scene_model, py::handle id, binding_kit::SceneDataArg data) {
  // The name is extracted before the data is examined, so a wrong id is reported ahead of a wrong
  // data argument.
  const std::string name = binding_kit::extract_name(id, "id");
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(scene_model));
  // The single name is passed as a span of length one over the local string, which lets both
  // getters share the list lookup.
  return read_sensors(scene_model, scene_data, sensors_named(scene_model, {&name, 1}));
}

py::array_t<float> get_sensor_values(const py::object& scene_model, py::handle names, binding_kit::SceneDataArg data) {
  const std::vector<std::string> wanted = binding_kit::extract_name_list(names, "names");
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(scene_model));
  return read_sensors(scene_model, scene_data, sensors_named(scene_model, wanted));
}

}  // namespace

void add_sensor_readout(py::module_& module) {
  // SceneModel must already be an attribute of the module; the methods are added to that same
  // class object.
  auto cls = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  cls.def("get_sensor_value", &get_sensor_value, py::arg("id"), py::arg("data"),
          "get_sensor_value($self, id, data)\nThe values of the sensor named `id` in each selected world:\n"
          "float32, shape (*data.shape, n).\n\n"
          "Args:\n    id (str): the sensor's name.\n    data (SceneData): the worlds read.\n\n"
          "Raises:\n    KeyError: \"sensor '{id}' not found\" when no sensor has that name; the closest name\n"
          "        is added as a note.");
  cls.def("get_sensor_values", &get_sensor_values, py::arg("names"), py::arg("data"),
          "get_sensor_values($self, names, data)\nThe values of the named sensors, concatenated in the order of\n"
          "`names`, in each selected world: float32, shape (*data.shape, total).\n\n"
          "Args:\n    names (Sequence[str]): the sensors' names; one may come twice.\n"
          "    data (SceneData): the worlds read.\n\n"
          "Raises:\n    KeyError: \"sensor '{name}' not found\" for the first name no sensor has; the closest\n"
          "        name is added as a note.");
}

}  // namespace tarvensim_python::elements
