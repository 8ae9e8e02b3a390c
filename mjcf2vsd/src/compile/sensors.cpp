/*
 * Merges the MJCF sensor sections into one set and converts it, kind by kind, into the scene's
 * frame, joint, touch, subtree, contact and lidar lists. Within a list the order follows the
 * sequence of kinds in compile, not the order in the document. Kinds, camera objects and contact
 * matches that cannot be expressed are dropped with a warning, and compilation goes on. Only
 * lidars can fail it, because they depend on a named asset and on rates that must fit together.
 */
#include "mjcf2vsd/compile/sensors.hpp"

#include <fmt/core.h>

#include "mjcf_parser/elements/merge.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile::sensors {

namespace vsd = velkora_scene_descriptor::sensor;
namespace model = mjcf_parser::model;
using common::Result;

namespace {

constexpr std::string_view TARGET = "mjcf2vsd::compile::sensors";

std::string plain(float value) { return tarven_utils::text::display(value); }

/// One warning per unsupported kind that has any element, in a fixed order.
void report_unsupported(const model::SensorSet& s) {
  // Presence is all that is recorded, so the number of elements of a kind has no effect. A kind
  // that becomes supported must leave this table, or it would still be reported as ignored.
  const std::pair<bool, std::string_view> kinds[] = {
      {!s.forces.empty(), "forces"},
      {!s.torques.empty(), "torques"},
      {!s.distance.empty(), "distance"},
      {!s.normal.empty(), "normal"},
      {!s.fromto.empty(), "fromto"},
      {!s.jointactuatorfrc.empty(), "jointactuatorfrc"},
      {!s.jointlimitpos.empty(), "jointlimitpos"},
      {!s.jointlimitvel.empty(), "jointlimitvel"},
      {!s.jointlimitfrc.empty(), "jointlimitfrc"},
      {!s.ballangvel.empty(), "ballangvel"},
      {!s.ballquat.empty(), "ballquat"},
      {!s.tendonlimitfrc.empty(), "tendonlimitfrc"},
      {!s.tendonlimitpos.empty(), "tendonlimitpos"},
      {!s.tendonlimitvel.empty(), "tendonlimitvel"},
      {!s.tendonpos.empty(), "tendonpos"},
      {!s.tendonvel.empty(), "tendonvel"},
      {!s.actuatorfrc.empty(), "actuatorfrc"},
      {!s.actuatorpos.empty(), "actuatorpos"},
      {!s.actuatorvel.empty(), "actuatorvel"},
      {!s.frameangacc.empty(), "frameangacc"},
  };
  for (const auto& [present, kind] : kinds) {
    if (present) TARVEN_LOG_WARN(TARGET, "Sensor/{} is not supported yet, will be ignored", kind);
  }
}

/// `body` is the body's inertial frame, `xbody` its link frame; cameras carry no
/// simulated frame.
std::optional<vsd::ObjectType> object(model::ObjectType type, const std::string& name) {
  // There is no default label, so a compiler can point out an enumerator added later. Camera
  // breaks out to the warning, and the empty result tells the caller to drop the sensor.
  switch (type) {
    case model::ObjectType::Body: return vsd::LinkInertiaObject{name};
    case model::ObjectType::Xbody: return vsd::LinkObject{name};
    case model::ObjectType::Geom: return vsd::GeomObject{name};
    case model::ObjectType::Site: return vsd::SiteObject{name};
    case model::ObjectType::Camera: break;
  }
  TARVEN_LOG_WARN(TARGET, "Camera objtype is not supported yet, will be ignored");
  return std::nullopt;
}

void site_frames(const std::vector<model::SensorSite>& sensors, vsd::FrameSensorType type,
                 std::vector<vsd::FrameSensor>& out) {
  // These sensors are measured in the site's own axes, hence LocalFrame, whereas `frames` starts
  // from the world frame.
  for (const auto& s : sensors) out.push_back({s.name, vsd::SiteObject{s.site}, vsd::LocalFrame{}, type});
}

void frames(const std::vector<model::SensorFrame>& sensors, vsd::FrameSensorType type,
            std::vector<vsd::FrameSensor>& out) {
  for (const auto& s : sensors) {
    auto object_type = object(s.object_type, s.object_name);
    // No second warning is needed, as `object` has already logged one.
    if (!object_type) continue;
    vsd::FrameSensorRef ref = vsd::WorldFrame{};
    // Both the name and the type are needed to find a reference; with just one of them the sensor
    // stays relative to the world.
    if (s.ref_name && s.ref_type) {
      auto ref_object = object(*s.ref_type, *s.ref_name);
      // An unsupported reference drops the whole sensor. Falling back to the world frame would
      // keep it but change what it measures.
      if (!ref_object) continue;
      ref = vsd::ObjectFrame{std::move(*ref_object)};
    }
    out.push_back({s.name, std::move(*object_type), std::move(ref), type});
  }
}

std::optional<vsd::ContactSensor> contact(const model::SensorContact& s) {
  vsd::ContactSensor out;
  out.name = s.name;
  if (s.data) {
    // Written data replaces the default report, so everything starts off and only the listed kinds
    // are switched on. A list of found and force gives those two and leaves the other five false;
    // a repeated kind changes nothing.
    out.report = vsd::ContactSensorReport{false, false, false, false, false, false, false};
    for (const auto kind : *s.data) {
      switch (kind) {
        case model::ContactSensorData::Found: out.report.found = true; break;
        case model::ContactSensorData::Force: out.report.force = true; break;
        case model::ContactSensorData::Torque: out.report.torque = true; break;
        case model::ContactSensorData::Dist: out.report.dist = true; break;
        case model::ContactSensorData::Pos: out.report.pos = true; break;
        case model::ContactSensorData::Normal: out.report.normal = true; break;
        case model::ContactSensorData::Tangent: out.report.tangent = true; break;
      }
    }
  } else {
    // Without a data list, the report keeps the defaults declared by its own type.
    out.report = vsd::ContactSensorReport{};
  }
  // The first complete pair wins, in the order geoms, bodies, subtrees. A mixture such as geom1
  // with body2 completes none of them, so the sensor is dropped below.
  if (s.geom1 && s.geom2) {
    out.match_ = vsd::GeomPair{*s.geom1, *s.geom2};
  } else if (s.body1 && s.body2) {
    out.match_ = vsd::LinkPair{*s.body1, *s.body2};
  } else if (s.subtree1 && s.subtree2) {
    out.match_ = vsd::SubtreePair{*s.subtree1, *s.subtree2};
  } else {
    // The placeholder is for the warnings only; the sensor itself is not given a name.
    const auto name = s.name.value_or("<unnamed>");
    if (s.site) {
      TARVEN_LOG_WARN(TARGET, "The site for Contact sensor {} has not supproted yet, will be ignored", name);
    } else {
      TARVEN_LOG_WARN(TARGET, "Contact sensor {} has no complete pair to match, will be ignored", name);
    }
    return std::nullopt;
  }
  // A sensor that gives no count reports at most one contact.
  out.max_num = s.num.value_or(1);
  switch (s.reduce.value_or(model::ContactSensorReduce::None)) {
    case model::ContactSensorReduce::None: out.reduce = vsd::ContactSensorReduce::None_; break;
    case model::ContactSensorReduce::MinDist: out.reduce = vsd::ContactSensorReduce::MinDist; break;
    case model::ContactSensorReduce::MaxForce: out.reduce = vsd::ContactSensorReduce::MaxForce; break;
    case model::ContactSensorReduce::NetForce: out.reduce = vsd::ContactSensorReduce::NetForce; break;
  }
  return out;
}

Result<vsd::LidarSensor> lidar(const model::SensorLidar& s, const LidarAssets& assets) {
  // The asset must already be in the map. An unknown one is an error and not a warning, since the
  // whole scan pattern comes from it.
  const auto found = assets.find(s.asset);
  if (found == assets.end()) {
    return std::unexpected(common::compile_error(fmt::format("lidar references unknown asset `{}` {}", s.asset, s.info)));
  }
  const auto& asset = found->second;
  // A report rate makes the horizontal scan follow the sensor's rate, not a fixed count.
  std::optional<std::size_t> hscan;
  if (asset.reportrate) {
    // With a report rate the scan count is left empty, so the sensor's own hz is what remains to
    // determine it and may not be missing.
    if (!s.hz) {
      return std::unexpected(common::compile_error(
          fmt::format("lidar profile `{}` with reportrate requires sensor hz {}", s.asset, s.info)));
    }
  } else {
    // Without a report rate the count is fixed by the asset, with one column if it gives none.
    hscan = asset.hscan.value_or(1);
  }
  // Checked only when both are given, whether or not the asset has a report rate.
  if (s.hz && asset.hzrange) {
    const auto [lo, hi] = *asset.hzrange;
    // Both ends are allowed: for [5, 20], 20 passes and 25 fails. The negated form also refuses a
    // NaN, for which every comparison is false.
    if (!(lo <= *s.hz && *s.hz <= hi)) {
      return std::unexpected(common::compile_error(fmt::format("lidar hz {} must be within hzrange [{}, {}] {}",
                                                               plain(*s.hz), plain(lo), plain(hi), s.info)));
    }
  }
  vsd::LidarSensor out;
  // Stands in for an angular range that the asset leaves out, giving a scan of zero width.
  const std::array<float, 2> none{0.0f, 0.0f};
  if (asset.pattern == model::LidarPattern::Rings) {
    // Rings take their rows from the list of elevations, so vscan and vrange play no part; a
    // missing list gives a pattern without rows.
    out.pattern = vsd::Rings{asset.elevations.value_or(std::vector<float>{}), hscan, asset.hrange.value_or(none)};
  } else {
    // A grid spreads its rows over vrange, and has one row unless vscan says otherwise.
    out.pattern = vsd::Grid{hscan, asset.vscan.value_or(1), asset.hrange.value_or(none), asset.vrange.value_or(none)};
  }
  out.cutoff = asset.cutoff.value_or(100.0f);
  out.reportrate = asset.reportrate;
  out.hz = s.hz;
  // Unless told otherwise, a lidar excludes the body it is mounted on.
  switch (s.exclude.value_or(model::LidarExclude::ParentBody)) {
    case model::LidarExclude::None: out.exclude = vsd::LidarExclude::None_; break;
    case model::LidarExclude::ParentBody: out.exclude = vsd::LidarExclude::ParentBody; break;
    case model::LidarExclude::ParentSubtree: out.exclude = vsd::LidarExclude::ParentSubtree; break;
  }
  out.site = s.site;
  out.name = s.name;
  return out;
}

}  // namespace

Result<vsd::SensorSet> compile(std::vector<model::SensorSet> sections, const LidarAssets& lidar_assets) {
  vsd::SensorSet out;
  const auto folded = model::fold_sections(std::move(sections));
  // No sensor sections at all is valid input and gives an empty set.
  if (!folded) return out;
  const auto& s = *folded;
  report_unsupported(s);

  using F = vsd::FrameSensorType;
  // Accelerometers, velocimeters and gyros have no list of their own: they become frame sensors on
  // a site and come before those written as frame sensors.
  site_frames(s.accelerometers, F::FrameLinAcc, out.frame);
  site_frames(s.velocimeter, F::FrameLinVel, out.frame);
  site_frames(s.gyros, F::FrameAngVel, out.frame);
  for (const auto& t : s.touchs) out.touch.push_back({t.name, t.site});
  for (const auto& j : s.jointposes) out.joint.push_back({j.name, j.joint, vsd::JointSensorType::JointPos});
  for (const auto& j : s.jointvels) out.joint.push_back({j.name, j.joint, vsd::JointSensorType::JointVel});
  for (const auto& b : s.subtreecom) out.subtree.push_back({b.name, b.body, vsd::SubtreeSensorType::Com});
  for (const auto& b : s.subtreelinvel) out.subtree.push_back({b.name, b.body, vsd::SubtreeSensorType::LinVel});
  for (const auto& b : s.subtreeangmom) out.subtree.push_back({b.name, b.body, vsd::SubtreeSensorType::AngMom});
  frames(s.framepos, F::FramePos, out.frame);
  frames(s.framequat, F::FrameQuat, out.frame);
  frames(s.framelinvel, F::FrameLinVel, out.frame);
  frames(s.frameangvel, F::FrameAngVel, out.frame);
  frames(s.framexaxis, F::XAxis, out.frame);
  frames(s.frameyaxis, F::YAxis, out.frame);
  frames(s.framezaxis, F::ZAxis, out.frame);
  // The frame's linear acceleration is measured like an accelerometer's, so it is kept.
  frames(s.framelinacc, F::FrameLinAcc, out.frame);
  for (const auto& c : s.contacts) {
    // An empty result means the sensor was dropped with a warning, so the loop carries on with the
    // next one.
    if (auto sensor = contact(c)) out.contact.push_back(std::move(*sensor));
  }
  for (const auto& l : s.lidars) {
    auto sensor = lidar(l, lidar_assets);
    // The first failing lidar ends the compilation, and everything collected so far is discarded.
    if (!sensor) return std::unexpected(std::move(sensor.error()));
    out.lidar.push_back(std::move(*sensor));
  }
  return out;
}

}  // namespace mjcf2vsd::compile::sensors
