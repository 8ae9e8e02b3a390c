/*
 * Derives the world pose and the velocity of each sensor frame from the link that carries it. The
 * local velocities come from the link velocities, and the global ones are those local velocities
 * turned by the frame transforms, so the transforms and local velocities must be computed before
 * the global velocities.
 */
#include "tarvensim_sensors/low/frame/frame.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_sensors::low::frame {

namespace {

void check_link(std::uint64_t link, std::size_t count) {
  if (link >= count) tarven_utils::fault(fmt::format("sensor frame link {} beyond {} links", link, count));
}

void check_length(std::size_t out, std::size_t expected) {
  if (out != expected) tarven_utils::fault(fmt::format("sensor frame output has {} entries for {} frames", out, expected));
}

}  // namespace

// The stored rotation maps world to link axes; its transpose maps link to world, the convention of
// FrameTransform.
data::FrameTransform link_world_transform(const velkora_math::spatial::transform::PluckerTransform& global) {
  return {global.rotation.transpose(), global.translation};
}

void compute_frame_transforms(std::span<const model::SensorFrame> frames,
                              std::span<const velkora_math::spatial::transform::PluckerTransform> global_transforms,
                              std::span<data::FrameTransform> out) {
  check_length(out.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const model::SensorFrame& f = frames[i];
    check_link(f.link, global_transforms.size());
    const data::FrameTransform link = link_world_transform(global_transforms[f.link]);
    // The offset is given in link axes, so it is rotated before it is added. A link at (1, 0, 0)
    // turned 90° about z puts a frame with offset (1, 0, 0) at (1, 1, 0).
    out[i] = {link.rotation * f.rotation, link.translation + link.rotation * f.translation};
  }
}

void compute_frame_local_vels(std::span<const model::SensorFrame> frames,
                              std::span<const model::MotionVector> link_velocities,
                              std::span<model::MotionVector> out) {
  check_length(out.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const model::SensorFrame& f = frames[i];
    check_link(f.link, link_velocities.size());
    const model::MotionVector& link = link_velocities[f.link];
    const Eigen::Vector3f w = link.angular();
    const Eigen::Vector3f v = link.linear();
    const Eigen::Matrix3f rt = f.rotation.transpose();
    // An offset point also moves with the link's spin: ω = (0, 0, 2) and an offset of (1, 0, 0)
    // add (0, 2, 0) to the linear velocity, before both parts are turned into the frame's axes.
    out[i] = model::MotionVector::from_parts(rt * w, rt * (v + w.cross(f.translation)));
  }
}

void compute_frame_global_vels(std::span<const model::MotionVector> local_vels,
                               std::span<const data::FrameTransform> transforms, std::span<model::MotionVector> out) {
  // Here the output sets the number of frames, and longer inputs are accepted.
  if (local_vels.size() < out.size() || transforms.size() < out.size()) {
    tarven_utils::fault(fmt::format("sensor frame inputs have {} velocities and {} transforms for {} frames",
                                    local_vels.size(), transforms.size(), out.size()));
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Eigen::Matrix3f& r = transforms[i].rotation;
    // The local velocities already refer to the frame's origin, so a rotation is enough.
    out[i] = model::MotionVector::from_parts(r * local_vels[i].angular(), r * local_vels[i].linear());
  }
}

}  // namespace tarvensim_sensors::low::frame
