#pragma once

// Completing elements from their default class. The class is the element's own
// `class`, else the `childclass` handed down by the nearest enclosing world body,
// body or frame (body-tree elements only), else the top class. The class's
// template of the element's kind fills every attribute the element leaves unset;
// the element keeps its own source tag. An unknown class name fails with
// "invalid class {}".

#include "mjcf_parser/elements/default_map.hpp"
#include "mjcf_parser/elements/mujoco.hpp"
#include "mjcf_parser/utils/parse_error.hpp"

#include <expected>
#include <optional>
#include <string>

namespace mjcf_parser::model::default_ {

using ApplyResult = std::expected<void, ParseError>;
using InheritedClass = std::optional<std::string>;

ApplyResult apply_default(Geom& geom, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Joint& joint, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Site& site, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Camera& camera, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Light& light, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(General& general, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Motor& motor, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Position& position, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Velocity& velocity, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Adhesion& adhesion, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Mesh& mesh, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Material& material, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(Fixed& fixed, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(EqualityConnect& connect, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(EqualityWeld& weld, const DefaultMap& map, const InheritedClass& inherited);
ApplyResult apply_default(EqualityJoint& joint, const DefaultMap& map, const InheritedClass& inherited);

/// A body-tree node with the class handed down to it: bodies and frames hand
/// down their own `childclass` when set, replicates pass theirs on, geoms, sites,
/// cameras and lights complete themselves; splats and attaches take nothing.
ApplyResult apply_default(TreeNode& node, const DefaultMap& map, const InheritedClass& inherited);

/// The whole model, in this order: world bodies (children, then their joints),
/// actuators, equality constraints (connects, joints, welds), fixed tendons,
/// materials and meshes.
ApplyResult apply_default(Mujoco& mujoco, const DefaultMap& map);

}  // namespace mjcf_parser::model::default_
