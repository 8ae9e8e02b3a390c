#pragma once

// Turns an object of the user-facing model (attached to a user link or to the world,
// with an optional pose on it) into what sensors use at run time: a low-level link,
// or a sensor frame fixed to one.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_hl/model/link/low_link_map.hpp"
#include "tarvensim_sensors/builtin/low/sensor_location.hpp"
#include "tarvensim_sensors/low/model/sensor_frame.hpp"

namespace tarvensim_sensors::builtin::builder {

/// An object's pose on its user link: p_link = rotation · p + translation.
struct ObjectPose {
  Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

/// A user link index, or the world when absent.
using Attachment = std::optional<std::uint64_t>;

/// The object's pose T in its low-level link L: the user link's merge offset composed
/// with the object pose (either alone when the other is absent, the identity when
/// both are); L = 0 and T = the pose for the world. When T is the identity within
/// 1e-6 (rotation angle acos((tr R − 1)/2) and every translation component) the
/// location is link L; otherwise the frame (T, L) is appended to `frames` and the
/// location is that frame. A mocap link fails with
/// "attach sensor to a mocap link is not supported".
std::expected<low::SensorLocation, std::string> resolve_loc(
    std::span<const tarvensim_hl::model::link::LowLinkMap> link_maps, Attachment attachment,
    const std::optional<ObjectPose>& pose, std::vector<tarvensim_sensors::low::model::SensorFrame>& frames);

/// The frame of a site for ray-cast sensors: like `resolve_loc` with the site's pose,
/// except that the frame is always appended (its index is the result) and that a
/// mocap link fails with "attach lidar sensor to a mocap link is not supported".
std::expected<std::uint64_t, std::string> resolve_site_frame(
    std::span<const tarvensim_hl::model::link::LowLinkMap> link_maps, Attachment attachment, const ObjectPose& pose,
    std::vector<tarvensim_sensors::low::model::SensorFrame>& frames);

}  // namespace tarvensim_sensors::builtin::builder
