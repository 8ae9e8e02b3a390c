/*
 * Maps a pose on a user link to the low-level link that carries it. resolve_loc refers to the link
 * directly when the mapped pose is the identity and otherwise appends a frame, while
 * resolve_site_frame appends one in either case. Both return an error for a mocap link and leave
 * the frame list untouched then.
 */
#include "tarvensim_sensors/builtin/builder/resolve.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "identity_tolerance.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace {

using tolerances::kIdentityTolerance;

bool is_identity(const ObjectPose& pose) {
  // Rounding can push the cosine slightly past 1, where acos returns NaN and an exact identity
  // would fail the test; the clamp prevents that.
  const float cosine = std::clamp((pose.rotation.trace() - 1.0f) / 2.0f, -1.0f, 1.0f);
  return std::acos(cosine) < kIdentityTolerance && (pose.translation.array().abs() < kIdentityTolerance).all();
}

/// The object's pose in its low-level link and that link; none for a mocap link.
std::optional<tarvensim_sensors::low::model::SensorFrame> pose_in_low_link(
    std::span<const tarvensim_hl::model::link::LowLinkMap> link_maps, Attachment attachment, ObjectPose pose) {
  // An object without a link is expressed in low-level link 0, with its pose unchanged.
  if (!attachment) return tarvensim_sensors::low::model::SensorFrame{pose.rotation, pose.translation, 0};
  if (*attachment >= link_maps.size()) {
    tarven_utils::fault(fmt::format("user link {} beyond {} links", *attachment, link_maps.size()));
  }
  const auto& map = link_maps[*attachment];
  if (map.kind == tarvensim_hl::model::link::LowLinkKind::Mocap) return std::nullopt;
  if (map.offset) {
    // The offset stores E = Rᵀ and r = t of the user link in its carrying link.
    const Eigen::Matrix3f r_offset = map.offset->rotation.transpose();
    // An offset turned 90° about z with t = (1, 0, 0) takes the position (0.5, 0, 0) to (1, 0.5,
    // 0). Both members are computed from the old pose before it is overwritten.
    pose = {r_offset * pose.rotation, r_offset * pose.translation + map.offset->translation};
  }
  return tarvensim_sensors::low::model::SensorFrame{pose.rotation, pose.translation, map.carrying()};
}

}  // namespace

std::expected<low::SensorLocation, std::string> resolve_loc(
    std::span<const tarvensim_hl::model::link::LowLinkMap> link_maps, Attachment attachment,
    const std::optional<ObjectPose>& pose, std::vector<tarvensim_sensors::low::model::SensorFrame>& frames) {
  const auto frame = pose_in_low_link(link_maps, attachment, pose.value_or(ObjectPose{}));
  if (!frame) return std::unexpected(std::string("attach sensor to a mocap link is not supported"));
  // The test runs on the mapped pose, so an object at the origin of a user link that has a
  // non-trivial offset still gets a frame.
  if (is_identity({frame->rotation, frame->translation})) {
    return low::SensorLocation{low::SensorLocation::Tag::Link, frame->link};
  }
  frames.push_back(*frame);
  return low::SensorLocation{low::SensorLocation::Tag::Frame, frames.size() - 1};
}

std::expected<std::uint64_t, std::string> resolve_site_frame(
    std::span<const tarvensim_hl::model::link::LowLinkMap> link_maps, Attachment attachment, const ObjectPose& pose,
    std::vector<tarvensim_sensors::low::model::SensorFrame>& frames) {
  const auto frame = pose_in_low_link(link_maps, attachment, pose);
  if (!frame) return std::unexpected(std::string("attach lidar sensor to a mocap link is not supported"));
  frames.push_back(*frame);
  return frames.size() - 1;
}

}  // namespace tarvensim_sensors::builtin::builder
