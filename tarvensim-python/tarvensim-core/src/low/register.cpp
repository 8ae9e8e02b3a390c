#include "low/register.hpp"

#include "collider/records.hpp"
#include "low/low_contact.hpp"
#include "low/low_data.hpp"
#include "low/low_enums.hpp"
#include "low/low_scene_model.hpp"
#include "low/raycast/raycast_functions.hpp"
#include "low/records.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using collider::ColliderBoundRecord;
using collider::ColliderRecord;
using collider::CollisionMaskRecord;
using collider::ConvexHullRecord;
using collider::HullPlaneRecord;

using ClassAdder = void (*)(py::module_&);

// The classes in the order the submodule lists them.
constexpr ClassAdder kClasses[] = {
    add_low_scene_model,
    add_low_data,
    add_low_contact,
    add_record_class<DofSpringRecord>,
    add_record_class<DofLimitRecord>,
    add_record_class<SphericalLimitRecord>,
    add_spring_params_type,
    add_force_type,
    add_integration_type,
    add_record_class<ForceDescRecord>,
    add_record_class<CollisionMaskRecord>,
    add_record_class<ColliderRecord>,
    add_collider_shape,
    add_record_class<ColliderBoundRecord>,
    add_record_class<FrictionLossRecord>,
    add_record_class<DofTendonRecord>,
    add_record_class<DofTendonNodeRecord>,
    add_record_class<TendonLimitConstraintRecord>,
    add_record_class<TendonSpringRecord>,
    add_record_class<TendonDamperRecord>,
    add_record_class<TendonFrictionlossConstraintRecord>,
    add_record_class<ActuatorDescRecord>,
    add_record_class<ActuatorTargetRecord>,
    add_record_class<EqualityConnectRecord>,
    add_record_class<EqualityJointRecord>,
    add_record_class<EqualityWeldRecord>,
    add_record_class<EntityRecord>,
    add_record_class<LinkLowerRecord>,
    add_record_class<MocapRecord>,
    add_record_class<SiteLocationRecord>,
    add_record_class<RefToRecord>,
    add_record_class<SensorFrameRecord>,
    add_record_class<SiteSensorTypeRecord>,
    add_record_class<SiteLowSensorRecord>,
    add_record_class<SubtreeSensorTypeRecord>,
    add_record_class<SubtreeLowSensorRecord>,
    add_record_class<JointSensorTypeRecord>,
    add_record_class<JointLowSensorRecord>,
    add_record_class<ContactLowSensorRecord>,
    add_record_class<ContactSensorReportRecord>,
    add_record_class<TouchLowSensorRecord>,
    add_record_class<ConvexHullRecord>,
    add_record_class<HullPlaneRecord>,
};

}  // namespace

void fill_low(py::module_& low) {
  for (ClassAdder add : kClasses) add(low);
  raycast::add_raycast(low);
  add_record_class<ConstraintDebugDataRecord>(low);
}

}  // namespace tarvensim_python::low
