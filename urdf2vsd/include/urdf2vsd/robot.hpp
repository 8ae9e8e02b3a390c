#pragma once

// The robot description read from a URDF document: the elements and attributes
// the converter uses, in document order, with the format's own defaults filled in
// (no limit element: all four limit values 0; no axis: (1, 0, 0); no inertial:
// mass 0). Lengths, angles and masses stay in double precision here.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>

namespace urdf2vsd::urdf {

struct Pose {
  Eigen::Vector3d xyz = Eigen::Vector3d::Zero();
  Eigen::Vector3d rpy = Eigen::Vector3d::Zero();
};

struct Inertial {
  /// The line of the <inertial> element; none when the link has none.
  std::optional<std::size_t> line;
  Pose origin;
  double mass = 0.0;
  /// The line of its <mass> element, when it has one.
  std::optional<std::size_t> mass_line;
  double ixx = 0.0, ixy = 0.0, ixz = 0.0, iyy = 0.0, iyz = 0.0, izz = 0.0;
};

struct Box {
  Eigen::Vector3d size = Eigen::Vector3d::Zero();
};
struct Cylinder {
  double radius = 0.0;
  double length = 0.0;
};
struct Capsule {
  double radius = 0.0;
  double length = 0.0;
};
struct Sphere {
  double radius = 0.0;
};
struct Mesh {
  std::string filename;
  std::optional<Eigen::Vector3d> scale;
};
using Geometry = std::variant<Box, Cylinder, Capsule, Sphere, Mesh>;

struct Material {
  std::string name;
  std::optional<Eigen::Vector4d> color;
  std::optional<std::string> texture;
};

struct Visual {
  std::optional<std::string> name;
  Pose origin;
  Geometry geometry;
  std::optional<Material> material;
};

struct Collision {
  std::optional<std::string> name;
  Pose origin;
  Geometry geometry;
};

struct Link {
  std::string name;
  std::size_t line = 1;  // of its start tag, for messages
  Inertial inertial;
  std::vector<Visual> visuals;
  std::vector<Collision> collisions;
};

enum class JointType { Revolute, Continuous, Prismatic, Fixed, Floating, Planar, Spherical };

/// "Revolute", "Continuous", ... as the converter's messages name the kinds.
const char* type_name(JointType type);

struct Limit {
  double lower = 0.0;
  double upper = 0.0;
  double effort = 0.0;
  double velocity = 0.0;
};

struct Dynamics {
  double damping = 0.0;
  double friction = 0.0;
};

struct Calibration {
  std::optional<double> rising;
  std::optional<double> falling;
};

struct Mimic {
  std::string joint;
  double multiplier = 1.0;
  double offset = 0.0;
};

struct SafetyController {
  double soft_lower_limit = 0.0;
  double soft_upper_limit = 0.0;
  double k_position = 0.0;
  double k_velocity = 0.0;
};

struct Joint {
  std::string name;
  std::size_t line = 1;  // of its start tag, for messages
  JointType type = JointType::Fixed;
  Pose origin;
  std::string parent;
  std::string child;
  Eigen::Vector3d axis = Eigen::Vector3d::UnitX();
  Limit limit;
  std::optional<Dynamics> dynamics;
  std::optional<Calibration> calibration;
  std::optional<Mimic> mimic;
  std::optional<SafetyController> safety_controller;
};

struct TransmissionJoint {
  std::string name;
  std::vector<std::string> hardware_interfaces;
};

struct TransmissionActuator {
  std::string name;
  std::vector<std::string> hardware_interfaces;
  std::optional<double> mechanical_reduction;
};

struct Transmission {
  std::string name;
  std::string type;
  std::vector<TransmissionJoint> joints;
  std::vector<TransmissionActuator> actuators;
  std::size_t line = 1;  // of its start tag, for messages
};

struct Robot {
  std::string name;
  std::vector<Link> links;
  std::vector<Joint> joints;
  std::vector<Material> materials;
  std::vector<Transmission> transmissions;
};

}  // namespace urdf2vsd::urdf
