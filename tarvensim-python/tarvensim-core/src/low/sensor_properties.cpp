#include <string>

#include "elements/site/site_shape.hpp"
#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_sensors/builtin/low/contact.hpp"
#include "tarvensim_sensors/builtin/low/joint.hpp"
#include "tarvensim_sensors/builtin/low/site.hpp"
#include "tarvensim_sensors/builtin/low/subtree.hpp"
#include "tarvensim_sensors/builtin/low/touch.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

namespace bl = tarvensim_sensors::builtin::low;
using tarvensim_sensors::low::model::SensorModel;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::ApparentSensorModel;

constexpr const char* kSiteKinds[] = {"pos", "quat", "linearvel", "angularvel", "framexaxis", "frameyaxis",
                                      "framezaxis"};
constexpr const char* kSubtreeKinds[] = {"subtreecom", "subtreelinvel", "subtreeangmom"};
constexpr const char* kReduceKinds[] = {"none", "mindist", "maxforce", "netforce"};
constexpr const char* kTouchShapes[] = {"sphere", "capsule", "cylinder", "box"};

// The word `index` picks in `words`, or "" past their end.
template <std::size_t N>
const char* word(const char* const (&words)[N], std::size_t index) {
  return index < N ? words[index] : "";
}

py::object site_location(const bl::SensorLocation& location) {
  const bool link = location.tag == bl::SensorLocation::Tag::Link;
  return make_record<SiteLocationRecord>(py::str(link ? "Link" : "Frame"), py::int_(location.index));
}

py::object ref_to(const bl::SensorReference& reference) {
  using Tag = bl::SensorReference::Tag;
  const char* kind = reference.tag == Tag::World ? "World" : reference.tag == Tag::Local ? "Local" : "Frame";
  return make_record<RefToRecord>(py::str(kind), py::int_(reference.tag == Tag::Object ? reference.index : 0));
}

// Calls `emit(sensor, name)` for every sensor of batch type B, in model order; a
// model without sensors gives nothing. `missing` is the fault of an unlisted batch.
template <class B, class Emit>
void walk(const PyLowSceneModel& low, const char* missing, Emit emit) {
  const auto& store = compiled_model(low).store();
  const SensorModel* sensors = store.try_get<SensorModel>();
  if (sensors == nullptr) return;
  for (const ApparentSensor& sensor : store.get<ApparentSensorModel>().sensors) {
    const auto& batch = sensors->batches.batches.at(sensor.batch).batch;
    if (batch->type_id() != tarvensim_core::anyset::type_id<B>()) continue;
    const B* typed = sensors->batches.get<B>();
    if (typed == nullptr) tarven_utils::fault(missing);
    emit(typed->sensors.at(sensor.index), py::str(sensor.name.value_or("")));
  }
}

py::list site_sensors(const PyLowSceneModel& self) {
  py::list out;
  // Sensors of both site batches, in model order.
  const auto& store = compiled_model(self).store();
  const SensorModel* sensors = store.try_get<SensorModel>();
  if (sensors == nullptr) return out;
  for (const ApparentSensor& sensor : store.get<ApparentSensorModel>().sensors) {
    const auto type = sensors->batches.batches.at(sensor.batch).batch->type_id();
    const py::str name(sensor.name.value_or(""));
    if (type == tarvensim_core::anyset::type_id<bl::SiteKinematicsSensorBatch>()) {
      const auto* batch = sensors->batches.get<bl::SiteKinematicsSensorBatch>();
      if (batch == nullptr) tarven_utils::fault("missing site kinematics sensor batch");
      const auto& s = batch->sensors.at(sensor.index);
      out.append(make_record<SiteLowSensorRecord>(
          name, make_record<SiteSensorTypeRecord>(py::str(word(kSiteKinds, static_cast<std::size_t>(s.kind)))),
          site_location(s.location), ref_to(s.reference)));
    } else if (type == tarvensim_core::anyset::type_id<bl::SiteDynamicsSensorBatch>()) {
      const auto* batch = sensors->batches.get<bl::SiteDynamicsSensorBatch>();
      if (batch == nullptr) tarven_utils::fault("missing site dynamics sensor batch");
      const auto& s = batch->sensors.at(sensor.index);
      out.append(make_record<SiteLowSensorRecord>(name, make_record<SiteSensorTypeRecord>(py::str("accelerometer")),
                                                  site_location(s.location), ref_to(s.reference)));
    }
  }
  return out;
}

py::list subtree_sensors(const PyLowSceneModel& self) {
  py::list out;
  walk<bl::SubtreeSensorBatch>(self, "missing subtree sensor batch", [&](const bl::SubtreeSensor& s, py::str name) {
    // The subtree sensors measure in the world frame.
    out.append(make_record<SubtreeLowSensorRecord>(
        name, py::int_(s.root), ref_to({}),
        make_record<SubtreeSensorTypeRecord>(py::str(word(kSubtreeKinds, static_cast<std::size_t>(s.kind))))));
  });
  return out;
}

py::list joint_sensors(const PyLowSceneModel& self) {
  py::list out;
  walk<bl::JointSensorBatch>(self, "missing joint sensor batch", [&](const bl::JointSensor& s, py::str name) {
    const char* kind = s.kind == bl::JointSensor::Kind::JointPos ? "jointpos" : "jointvel";
    out.append(make_record<JointLowSensorRecord>(name, py::int_(s.joint),
                                                 make_record<JointSensorTypeRecord>(py::str(kind))));
  });
  return out;
}

py::list contact_sensors(const PyLowSceneModel& self) {
  py::list out;
  walk<bl::ContactSensorBatch>(self, "missing contact sensor batch", [&](const bl::ContactSensor& s, py::str name) {
    py::list pairs;
    for (const auto& [a, b] : s.pairs) pairs.append(py::make_tuple(a, b));
    const bl::ContactSensorReport& r = s.report;
    out.append(make_record<ContactLowSensorRecord>(
        name, pairs,
        make_record<ContactSensorReportRecord>(py::bool_(r.found), py::bool_(r.force), py::bool_(r.torque),
                                               py::bool_(r.dist), py::bool_(r.pos), py::bool_(r.normal),
                                               py::bool_(r.tangent)),
        py::str(word(kReduceKinds, static_cast<std::size_t>(s.reduce))), py::int_(s.max_num)));
  });
  return out;
}

py::list touch_sensors(const PyLowSceneModel& self) {
  py::list out;
  walk<bl::TouchSensorBatch>(self, "missing touch sensor batch", [&](const bl::TouchSensor& s, py::str name) {
    py::list colliders;
    for (std::uint64_t collider : s.colliders) colliders.append(collider);
    out.append(make_record<TouchLowSensorRecord>(name, site_location(s.location),
                                                 py::cast(elements::PySiteShape{word(kTouchShapes, s.shape)}),
                                                 float_list(s.size), colliders));
  });
  return out;
}

}  // namespace

void add_sensor_properties(LowSceneModelClass& cls) {
  cls.def_property_readonly("low_site_sensors", &site_sensors,
                            "List[SiteLowSensor]: The site kinematics and accelerometer sensors.");
  cls.def_property_readonly("low_subtree_sensors", &subtree_sensors, "List[SubtreeLowSensor]: The subtree sensors.");
  cls.def_property_readonly("low_joint_sensors", &joint_sensors, "List[JointLowSensor]: The joint sensors.");
  cls.def_property_readonly("low_contact_sensors", &contact_sensors, "List[ContactLowSensor]: The contact sensors.");
  cls.def_property_readonly("low_touch_sensors", &touch_sensors, "List[TouchLowSensor]: The touch sensors.");
}

}  // namespace tarvensim_python::low
