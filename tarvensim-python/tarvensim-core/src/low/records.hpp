#pragma once

// The record classes of `tarvensim.low` (the collider ones are in collider/records.hpp).

#include "low/record_class.hpp"

#define TARVENSIM_LOW_RECORD(Tag)                           \
  struct Tag {                                              \
    static const ::tarvensim_python::low::RecordDecl decl; \
  }

namespace tarvensim_python::low {

TARVENSIM_LOW_RECORD(ForceDescRecord);
TARVENSIM_LOW_RECORD(EntityRecord);
TARVENSIM_LOW_RECORD(LinkLowerRecord);
TARVENSIM_LOW_RECORD(MocapRecord);
TARVENSIM_LOW_RECORD(DofSpringRecord);
TARVENSIM_LOW_RECORD(DofLimitRecord);
TARVENSIM_LOW_RECORD(SphericalLimitRecord);
TARVENSIM_LOW_RECORD(FrictionLossRecord);
TARVENSIM_LOW_RECORD(DofTendonNodeRecord);
TARVENSIM_LOW_RECORD(DofTendonRecord);
TARVENSIM_LOW_RECORD(TendonSpringRecord);
TARVENSIM_LOW_RECORD(TendonDamperRecord);
TARVENSIM_LOW_RECORD(TendonLimitConstraintRecord);
TARVENSIM_LOW_RECORD(TendonFrictionlossConstraintRecord);
TARVENSIM_LOW_RECORD(ActuatorTargetRecord);
TARVENSIM_LOW_RECORD(ActuatorDescRecord);
TARVENSIM_LOW_RECORD(EqualityJointRecord);
TARVENSIM_LOW_RECORD(EqualityConnectRecord);
TARVENSIM_LOW_RECORD(EqualityWeldRecord);
TARVENSIM_LOW_RECORD(SensorFrameRecord);
TARVENSIM_LOW_RECORD(SiteLocationRecord);
TARVENSIM_LOW_RECORD(RefToRecord);
TARVENSIM_LOW_RECORD(SiteSensorTypeRecord);
TARVENSIM_LOW_RECORD(JointSensorTypeRecord);
TARVENSIM_LOW_RECORD(SubtreeSensorTypeRecord);
TARVENSIM_LOW_RECORD(SiteLowSensorRecord);
TARVENSIM_LOW_RECORD(SubtreeLowSensorRecord);
TARVENSIM_LOW_RECORD(JointLowSensorRecord);
TARVENSIM_LOW_RECORD(ContactSensorReportRecord);
TARVENSIM_LOW_RECORD(ContactLowSensorRecord);
TARVENSIM_LOW_RECORD(TouchLowSensorRecord);
TARVENSIM_LOW_RECORD(LowContactRecord);
TARVENSIM_LOW_RECORD(ConstraintDebugDataRecord);

}  // namespace tarvensim_python::low
