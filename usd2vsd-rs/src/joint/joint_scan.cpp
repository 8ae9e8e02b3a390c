/*
 * Sorts the enabled joints into tree candidates, welds and free joint names, and records what
 * cannot be converted. scan_joints checks a joint's endpoints first, since the later steps look
 * both bodies up in the graph without testing the result. Articulation roots, ignored collision
 * pairs and reports for drives and limits are handled before the joint's kind is looked at, so
 * they also apply to joints that never become tree edges. An error ends the scan at once, and the
 * graph keeps what earlier joints added.
 */
#include "usd2vsd_rs/joint/joint_scan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace usd2vsd_rs::joint {
namespace {

using graph::JointEdgeKind;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdPhysicsDriveApi;
using velkora_usd_scene::UsdPhysicsJoint;
using Published = velkora_usd_scene::UsdPhysicsJointKind::Published;

constexpr std::string_view kFilteredPairs = "PhysicsFilteredPairsAPI.filteredPairs";
constexpr std::string_view kInitialTargetDetail = "non-zero initial drive targets are not represented by VSD actuators";

/// Reports for one joint, all at the joint's prim.
struct JointReporter {
  const std::filesystem::path& source_path;
  // Refers to the joint's own path, so the reporter must not be used once the joint has been moved
  // away.
  const std::string& joint_path;
  diagnostic::ConverterDiagnostics& diagnostics;

  void operator()(std::string_view feature, std::optional<std::string_view> detail = std::nullopt) const {
    diagnostics.record_unsupported_path(source_path, joint_path, feature, detail);
  }
};

std::optional<Published> published_kind(const UsdPhysicsJoint& joint) {
  if (const auto* kind = std::get_if<Published>(&joint.kind.value)) return *kind;
  // A kind outside the published set gives an empty value, which compares unequal to every
  // Published enumerator.
  return std::nullopt;
}

std::expected<void, MessageError> check_endpoints(const std::filesystem::path& source_path,
                                                  const UsdPhysicsJoint& joint, const graph::SceneGraph& graph) {
  // An unset body stands for the world and passes this test; the next one rejects a joint with two
  // of them.
  for (const auto& body : {joint.body0, joint.body1}) {
    if (body && !graph.rigid_bodies.contains(*body))
      return std::unexpected(MessageError{fmt::format("{}: joint {} target {} is not a collected rigid body",
                                                      source_path.string(), joint.path, *body)});
  }
  if (!joint.body0 && !joint.body1)
    return std::unexpected(
        MessageError{fmt::format("{}: joint {} has world/world endpoints", source_path.string(), joint.path)});
  // Two unset bodies were rejected above, so equal endpoints here are both set and body0 can be
  // dereferenced.
  if (joint.body0 == joint.body1)
    return std::unexpected(MessageError{
        fmt::format("{}: joint {} has identical endpoints {}", source_path.string(), joint.path, *joint.body0)});
  return {};
}

/// `node0` and `node1` are the graph's paths of the joint's bodies, "" for the world.
void register_articulation(const UsdPhysicsJoint& joint, std::string_view node0, std::string_view node1,
                           graph::SceneGraph& graph, const JointReporter& report) {
  // The caller must have tested that the joint has an articulation.
  const auto& articulation = *joint.articulation;
  if (articulation.filtered_pairs)
    report(kFilteredPairs, "articulation-level filtered pairs cannot be represented by VSD link pairs");
  // True when exactly one side is the world; the other body becomes the link under which the
  // articulation is found.
  if (joint.body0.has_value() != joint.body1.has_value())
    graph.articulation_roots.insert_or_assign(joint.body0 ? node0 : node1, articulation.path);
  else
    report("PhysicsArticulationRootAPI", "joint articulation root must connect exactly one body to world");
  // The articulation is stored even when no root was registered, as own_articulation can still
  // match it by path prefix.
  graph.add_articulation(articulation);
}

// Unset, zero, negative, infinite and NaN values all count as not positive.
bool positive(const std::optional<double>& value) { return value && std::isfinite(*value) && *value > 0; }
bool non_zero(const std::optional<double>& value) { return value && *value != 0; }

/// The drive instance a joint kind converts: "angular" for revolute, "linear" for
/// prismatic joints, none for the others.
std::optional<std::string_view> convertible_drive(const UsdPhysicsJoint& joint) {
  auto kind = published_kind(joint);
  if (kind == Published::Revolute) return "angular";
  if (kind == Published::Prismatic) return "linear";
  return std::nullopt;
}

void report_drive(const UsdPhysicsDriveApi& drive, std::optional<std::string_view> convertible,
                  const JointReporter& report) {
  auto attribute = [&](std::string_view suffix) { return fmt::format("drive:{}:physics:{}", drive.instance, suffix); };
  // An empty `convertible` equals no instance, so every drive of a joint that is neither revolute
  // nor prismatic falls through to the reports below.
  if (drive.instance == convertible) {
    if (drive.drive_type && *drive.drive_type != "force") {
      report(attribute("type"), "only force DriveAPI semantics are converted");
      return;
    }
    // A target matters only with a gain behind it. A target position of 30 is reported with
    // stiffness 100, but not with stiffness 0 or none; velocity and damping pair up the same way.
    if (positive(drive.stiffness) && non_zero(drive.target_position))
      report(attribute("targetPosition"), kInitialTargetDetail);
    if (positive(drive.damping) && non_zero(drive.target_velocity))
      report(attribute("targetVelocity"), kInitialTargetDetail);
    return;
  }
  report(fmt::format("PhysicsDriveAPI:{}", drive.instance), "drive instance is not converted for this joint kind");
  const std::pair<std::string_view, bool> authored[] = {
      {"type", drive.drive_type.has_value()},
      {"maxForce", drive.max_force.has_value()},
      {"targetPosition", drive.target_position.has_value()},
      {"targetVelocity", drive.target_velocity.has_value()},
      {"damping", drive.damping.has_value()},
      {"stiffness", drive.stiffness.has_value()},
  };
  // Each authored attribute gets its own report besides the one for the instance. An angular drive
  // with only damping on a prismatic joint yields PhysicsDriveAPI:angular and
  // drive:angular:physics:damping.
  for (const auto& [suffix, present] : authored) {
    if (present) report(attribute(suffix));
  }
}

void report_limits(const UsdPhysicsJoint& joint, const JointReporter& report) {
  for (const auto& limit : joint.limits) {
    report(fmt::format("PhysicsLimitAPI:{}", limit.instance), "multiple-apply joint limits are not converted");
    if (limit.low) report(fmt::format("limit:{}:physics:low", limit.instance));
    if (limit.high) report(fmt::format("limit:{}:physics:high", limit.instance));
  }
}

std::optional<JointEdgeKind> tree_edge_kind(Published kind) {
  switch (kind) {
    case Published::Fixed: return JointEdgeKind::Fixed;
    case Published::Revolute: return JointEdgeKind::Revolute;
    case Published::Prismatic: return JointEdgeKind::Prismatic;
    case Published::Spherical: return JointEdgeKind::Spherical;
    case Published::Free:
    // Neither kind can be a tree edge. scan_joints takes free joints out before asking, so of
    // these two only distance joints end up reported as unsupported.
    case Published::Distance: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::expected<JointScan, MessageError> scan_joints(const std::filesystem::path& source_path,
                                                   std::vector<UsdPhysicsJoint> joints, graph::SceneGraph& graph,
                                                   diagnostic::ConverterDiagnostics& diagnostics) {
  // Sorting by path fixes the order of reports, welds and candidates, and which error is met
  // first, whatever order the joints arrive in.
  std::ranges::stable_sort(joints, {}, &UsdPhysicsJoint::path);
  JointScan scan;
  for (UsdPhysicsJoint& joint : joints) {
    // Disabled joints are skipped before the endpoint check, so a bad target on one of them is no
    // error.
    if (!joint.joint_enabled) continue;
    if (auto checked = check_endpoints(source_path, joint, graph); !checked) return std::unexpected(checked.error());
    JointReporter report{source_path, joint.path, diagnostics};
    // The endpoints were checked to be rigid bodies: the graph holds their paths.
    auto node_of = [&](const std::optional<std::string>& body) {
      return body ? *graph.rigid_body(*body) : std::string_view{};
    };
    const std::string_view node0 = node_of(joint.body0);
    const std::string_view node1 = node_of(joint.body1);

    if (joint.articulation) register_articulation(joint, node0, node1, graph, report);
    // Bodies joined directly ignore each other's collisions unless the joint enables them
    // explicitly; an unset flag counts as disabled. Joints to the world have no pair to add.
    if (joint.body0 && joint.body1 && joint.collision_enabled != true) graph.add_collision_ignore_link_pair(node0, node1);
    auto convertible = convertible_drive(joint);
    for (const auto& drive : joint.drives) report_drive(drive, convertible, report);
    report_limits(joint, report);

    auto kind = published_kind(joint);
    // Excluded joints are settled before the kinds below, so an excluded free or distance joint is
    // an error and not a name or a report.
    if (joint.exclude_from_articulation) {
      if (kind != Published::Fixed)
        return std::unexpected(
            MessageError{fmt::format("{}: enabled excluded joint {} must be PhysicsFixedJoint, found {}",
                                     source_path.string(), joint.path,
                                     velkora_usd_scene::joint_type_name(joint.kind))});
      graph.welds.push_back(excluded_joint_weld(joint));
      continue;
    }
    if (kind == Published::Free) {
      // With two bodies the name goes to body1, otherwise to the one body that is set. A later
      // joint in path order replaces an earlier name for the same body.
      graph.free_joint_names.insert_or_assign(joint.body0 && joint.body1 ? node1 : joint.body0 ? node0 : node1,
                                              joint.path);
      continue;
    }
    auto edge_kind = kind ? tree_edge_kind(*kind) : std::nullopt;
    if (!edge_kind) {
      report(velkora_usd_scene::joint_type_name(joint.kind), "unsupported physics joint ignored");
      continue;
    }
    // Records that a joint names this body as its body1; a joint whose body1 is the world adds
    // nothing.
    if (joint.body1) scan.incoming.insert(node1);
    // The joint is moved from here, so this must be its last use. Both nodes stay valid because
    // they view the graph's stored paths and not the joint's strings.
    scan.candidates.push_back({std::move(joint), *edge_kind, node0, node1});
  }
  return scan;
}

}  // namespace usd2vsd_rs::joint
