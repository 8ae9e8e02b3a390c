#pragma once

// Checks of the robot's link tree before it is compiled: every joint joins two links
// of the robot, every link has at most one parent joint, no joints form a cycle, and
// every root that floats has a mass. Each error names the element and its line.

#include <expected>
#include <set>
#include <string>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::world {

/// "joint `{joint}` names {parent|child} link `{link}`, which does not exist",
/// "{link} has multiple parent joint" (at the second joint), or "joints `a`, `b`
/// form a cycle" (at the first of them in the document), each followed by
/// " at line: {line}".
std::expected<void, std::string> check_joint_links(const urdf::Robot& robot);

/// The links that a `floating` joint carries: each floats freely, as a body of its own
/// whose free joint is that joint, placed where the tree holds it at rest (as a free
/// joint below another body moves in the world frame, not its parent's). None when a
/// joint makes `world` a child.
std::set<std::string> freed_links(const urdf::Robot& robot);

/// A root link other than "world", and a link freed by a floating joint, floats; it and
/// the links welded to it (by fixed, planar or, where nothing is freed, floating joints)
/// need a mass, from an inertial or from a geometry; a freed link weighs on its own.
/// Without one: "root link `{}` has no mass at line: {}: ..." with the two ways out.
std::expected<void, std::string> check_root_masses(const urdf::Robot& robot);

}  // namespace urdf2vsd::convert::world
