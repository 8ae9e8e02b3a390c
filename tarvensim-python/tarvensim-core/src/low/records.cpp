#include "low/records.hpp"

namespace tarvensim_python::low {

namespace {

constexpr RecordField kForceDesc[] = {
    {"force_type", "ForceType: The kind of force model."},
    {"coeff", "list[float]: The seven coefficients of the force model (unused ones are 0)."},
};
constexpr RecordField kEntity[] = {
    {"ty", "str: \"link\" or \"mocap\"."},
    {"index", "int: Index of the link or mocap body in the model."},
};
constexpr RecordField kLinkLower[] = {
    {"ty", "str: \"link\" or \"mocap\"."},
    {"index", "int: Index of the first low-level link, or of the mocap body."},
    {"num", "int: Number of consecutive low-level links the link became (1 for a mocap body)."},
    {"l2h_transform", "list[float]: Low-to-high transform: translation x, y, z, then quaternion x, y, z, w."},
};
constexpr RecordField kMocap[] = {
    {"pose", "list[float]: World pose: translation x, y, z, then quaternion x, y, z, w."},
};
constexpr RecordField kDofSpring[] = {
    {"dof_pos_index", "int: Index in the DoF position array."},
    {"dof_vel_index", "int: Index in the DoF velocity array."},
    {"target_pos", "float: Target position."},
    {"stiffness", "float: Spring stiffness."},
    {"acceleration_mode", "bool: Whether the stiffness is per unit of effective mass."},
};
constexpr RecordField kDofLimit[] = {
    {"dof_pos_index", "int: Index in the DoF position array."},
    {"dof_vel_index", "int: Index in the DoF velocity array."},
    {"lower", "float: Lower position limit."},
    {"upper", "float: Upper position limit."},
    {"force", "ForceDesc: Force model of the limit."},
};
constexpr RecordField kSphericalLimit[] = {
    {"dof_pos_index", "int: First index of the joint in the DoF position array."},
    {"dof_vel_index", "int: First index of the joint in the DoF velocity array."},
    {"limit", "float: Largest allowed rotation angle in radians."},
    {"force", "ForceDesc: Force model of the limit."},
};
constexpr RecordField kFrictionLoss[] = {
    {"dof_vel_index", "int: Index in the DoF velocity array."},
    {"friction_loss", "float: Friction loss."},
    {"damping", "float: Soft-friction damping."},
    {"impedance", "float: Soft-friction impedance."},
};
constexpr RecordField kDofTendonNode[] = {
    {"dof_pos_index", "int: Index in the DoF position array."},
    {"dof_vel_index", "int: Index in the DoF velocity array."},
    {"weight", "float: Weight of the DoF in the tendon length."},
};
constexpr RecordField kDofTendon[] = {
    {"nodes", "list[DofTendonNode]: The nodes of the tendon."},
};
constexpr RecordField kTendonSpring[] = {
    {"tendon_index", "int: Index of the tendon."},
    {"target_length", "float: Rest length."},
    {"stiffness", "float: Spring stiffness."},
};
constexpr RecordField kTendonDamper[] = {
    {"tendon_index", "int: Index of the tendon."},
    {"damping", "float: Damping."},
};
constexpr RecordField kTendonLimit[] = {
    {"tendon_index", "int: Index of the tendon."},
    {"lower", "float: Lower length limit."},
    {"upper", "float: Upper length limit."},
    {"limit_force", "ForceDesc: Force model of the limit."},
};
constexpr RecordField kTendonFrictionloss[] = {
    {"tendon_index", "int: Index of the tendon."},
    {"frictionloss", "float: Friction loss."},
    {"damping", "float: Soft-friction damping."},
    {"impedance", "float: Soft-friction impedance."},
};
constexpr RecordField kActuatorTarget[] = {
    {"target_type", "str: \"floating_base\", \"joint\", \"tendon\" or \"link\"."},
    {"target_id", "int: Index of the target."},
};
constexpr RecordField kActuatorDesc[] = {
    {"target", "ActuatorTarget: What the actuator drives."},
    {"stiffness", "float: Stiffness."},
    {"damping", "float: Damping."},
    {"damping_type", "DampingType: How the damping is given."},
    {"gain", "float: Gain."},
    {"bias", "float: Bias."},
    {"gear", "list[float]: Gear (3 values)."},
    {"force_range", "list[float]: Force range [min, max]; [-inf, inf] when unlimited."},
    {"control_range", "list[float]: Control range [min, max]; [-inf, inf] when unlimited."},
};
constexpr RecordField kEqualityJoint[] = {
    {"active", "bool: Whether the constraint is active."},
    {"joint_a", "int: First joint."},
    {"joint_b", "int | None: Second joint, or None for a fixed target."},
    {"constraint_force", "ForceDesc: Force model of the constraint."},
    {"polycoeff", "list[float]: Five polynomial coefficients."},
};
constexpr RecordField kEqualityConnect[] = {
    {"active", "bool: Whether the constraint is active."},
    {"entity_a", "Entity: First body."},
    {"entity_b", "Entity: Second body."},
    {"force_model", "ForceDesc: Force model of the constraint."},
    {"anchor_a", "list[float]: Anchor on the first body (3 values)."},
    {"anchor_b", "list[float]: Anchor on the second body (3 values)."},
};
constexpr RecordField kEqualityWeld[] = {
    {"active", "bool: Whether the constraint is active."},
    {"entity_a", "Entity: First body."},
    {"entity_b", "Entity: Second body."},
    {"force_model", "ForceDesc: Force model of the constraint."},
    {"anchor_a", "list[float]: Anchor on the first body (3 values)."},
    {"anchor_b", "list[float]: Anchor on the second body (3 values)."},
    {"relative_rotation", "list[float]: Relative rotation, quaternion x, y, z, w."},
    {"torque_scale", "float: Scale of the rotational part."},
};
constexpr RecordField kSensorFrame[] = {
    {"link_index", "int: The link the frame is fixed to."},
    {"translation", "list[float]: Translation (3 values)."},
    {"rotation", "list[float]: 3x3 rotation matrix, column by column."},
};
constexpr RecordField kSiteLocation[] = {
    {"location_type", "str: Kind of location."},
    {"location_id", "int: Index of the location."},
};
constexpr RecordField kRefTo[] = {
    {"ref_type", "str: Kind of reference."},
    {"ref_id", "int: Index of the reference."},
};
constexpr RecordField kSensorType[] = {
    {"sensor_type", "str: The quantity the sensor measures."},
};
constexpr RecordField kSiteLowSensor[] = {
    {"name", "str: Sensor name (empty when unnamed)."},
    {"type_", "SiteSensorType: The quantity measured."},
    {"loc", "SiteLocation | None: Where the sensor is."},
    {"ref_to", "RefTo | None: Reference frame."},
};
constexpr RecordField kSubtreeLowSensor[] = {
    {"name", "str: Sensor name (empty when unnamed)."},
    {"link_addr", "int: Root link of the subtree."},
    {"ref_to", "RefTo | None: Reference frame."},
    {"type_", "SubtreeSensorType: The quantity measured."},
};
constexpr RecordField kJointLowSensor[] = {
    {"name", "str: Sensor name (empty when unnamed)."},
    {"joint_addr", "int: The joint."},
    {"type_", "JointSensorType: The quantity measured."},
};
constexpr RecordField kContactSensorReport[] = {
    {"found", "bool: Reports the number of contacts found."},
    {"force", "bool: Reports the contact force."},
    {"torque", "bool: Reports the contact torque."},
    {"dist", "bool: Reports the distance."},
    {"pos", "bool: Reports the position."},
    {"normal", "bool: Reports the normal."},
    {"tangent", "bool: Reports the tangent."},
};
constexpr RecordField kContactLowSensor[] = {
    {"name", "str: Sensor name (empty when unnamed)."},
    {"collider_pairs", "list[tuple[int, int]]: The collider pairs watched."},
    {"report", "ContactSensorReport: The quantities reported."},
    {"reduce", "str: How contacts are reduced."},
    {"max_num", "int: Largest number of contacts reported."},
};
constexpr RecordField kTouchLowSensor[] = {
    {"name", "str: Sensor name (empty when unnamed)."},
    {"loc", "SiteLocation: Where the sensor is."},
    {"shape", "SiteShape: Shape of the sensing zone."},
    {"size", "list[float]: Size of the sensing zone (3 values)."},
    {"colliders", "list[int]: The colliders watched."},
};
constexpr RecordField kLowContact[] = {
    {"collider_index_a", "int: First collider."},
    {"collider_index_b", "int: Second collider."},
    {"normal", "list[float]: Contact normal (3 values)."},
    {"depth", "float: Penetration depth."},
};
constexpr RecordField kConstraintDebugData[] = {
    {"num_equations", "int: Number of equality constraints."},
    {"num_unilaterals", "int: Number of unilateral constraints."},
    {"num_active_contacts", "int: Number of active contacts."},
};

}  // namespace

const RecordDecl ForceDescRecord::decl{"ForceDesc", "Force model description for constraints or limits.", kForceDesc};
const RecordDecl EntityRecord::decl{
    "Entity", "Entity object representing either a link or a mocap body in the simulation.", kEntity};
const RecordDecl LinkLowerRecord::decl{"LinkLower", "LinkLower\n\nThis class represents a link in the simulation.",
                                       kLinkLower};
const RecordDecl MocapRecord::decl{"Mocap", "Mocap\n\nThis class represents a mocap body in the simulation.", kMocap};
const RecordDecl DofSpringRecord::decl{"DofSpring", "Spring drive parameters for a degree of freedom (DoF).",
                                       kDofSpring};
const RecordDecl DofLimitRecord::decl{"DofLimit", "Position limit information for a degree of freedom (DoF).",
                                      kDofLimit};
const RecordDecl SphericalLimitRecord::decl{
    "SphericalLimit", "Position limit information for spherical (ball) joints.", kSphericalLimit};
const RecordDecl FrictionLossRecord::decl{
    "FrictionLoss", "Friction loss information for a degree of freedom (DoF) in the simulation.", kFrictionLoss};
const RecordDecl DofTendonNodeRecord::decl{"DofTendonNode", "DoF tendon node in the simulation.", kDofTendonNode};
const RecordDecl DofTendonRecord::decl{"DofTendon", "DoF tendon in the simulation.", kDofTendon};
const RecordDecl TendonSpringRecord::decl{"TendonSpring", "Tendon spring constraint in the simulation.",
                                          kTendonSpring};
const RecordDecl TendonDamperRecord::decl{"TendonDamper", "Tendon damper in the simulation.", kTendonDamper};
const RecordDecl TendonLimitConstraintRecord::decl{"TendonLimitConstraint",
                                                   "Tendon limit constraint in the simulation.", kTendonLimit};
const RecordDecl TendonFrictionlossConstraintRecord::decl{
    "TendonFrictionlossConstraint", "Tendon friction loss constraint in the simulation.", kTendonFrictionloss};
const RecordDecl ActuatorTargetRecord::decl{
    "ActuatorTarget",
    "Actuator target information for low-level actuators.\n\nThe target is a floating base, a joint or a tendon.",
    kActuatorTarget};
const RecordDecl ActuatorDescRecord::decl{"ActuatorDesc", "Actuator description for low-level actuators.",
                                          kActuatorDesc};
const RecordDecl EqualityJointRecord::decl{"EqualityJoint", "Equality constraint for joints in the simulation.",
                                           kEqualityJoint};
const RecordDecl EqualityConnectRecord::decl{"EqualityConnect", "Equality connect constraint in the simulation.",
                                             kEqualityConnect};
const RecordDecl EqualityWeldRecord::decl{"EqualityWeld", "Equality weld constraint in the simulation.",
                                          kEqualityWeld};
const RecordDecl SensorFrameRecord::decl{"SensorFrame", "Sensor frame in the simulation.", kSensorFrame};
const RecordDecl SiteLocationRecord::decl{"SiteLocation", "Site location in the simulation.", kSiteLocation};
const RecordDecl RefToRecord::decl{"RefTo", "Reference to a location in the simulation.", kRefTo};
const RecordDecl SiteSensorTypeRecord::decl{"SiteSensorType", "Type of a site sensor.", kSensorType};
const RecordDecl JointSensorTypeRecord::decl{"JointSensorType", "Type of a joint sensor.", kSensorType};
const RecordDecl SubtreeSensorTypeRecord::decl{"SubtreeSensorType", "Type of a subtree sensor.", kSensorType};
const RecordDecl SiteLowSensorRecord::decl{"SiteLowSensor", "Low-level sensor object for simulation.",
                                           kSiteLowSensor};
const RecordDecl SubtreeLowSensorRecord::decl{"SubtreeLowSensor", "Low-level subtree sensor object.",
                                              kSubtreeLowSensor};
const RecordDecl JointLowSensorRecord::decl{"JointLowSensor", "Low-level joint sensor object.", kJointLowSensor};
const RecordDecl ContactSensorReportRecord::decl{"ContactSensorReport", "Contact sensor report type.",
                                                 kContactSensorReport};
const RecordDecl ContactLowSensorRecord::decl{"ContactLowSensor", "Low-level contact sensor object.",
                                              kContactLowSensor};
const RecordDecl TouchLowSensorRecord::decl{"TouchLowSensor", "Touch sensor object in the simulation.",
                                            kTouchLowSensor};
const RecordDecl LowContactRecord::decl{
    "LowContact", "Low-level contact information between two colliders in the simulation.", kLowContact};
const RecordDecl ConstraintDebugDataRecord::decl{"ConstraintDebugData", "Debug data for simulation constraints.",
                                                 kConstraintDebugData};

}  // namespace tarvensim_python::low
