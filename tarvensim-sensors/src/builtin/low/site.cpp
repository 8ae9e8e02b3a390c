/*
 * Evaluates sensors attached to a link or to a sensor frame: position, orientation, velocity and
 * axes in one batch, linear acceleration in the other. Both batches gather their inputs through
 * FrameInputs, which hides whether a location is a link, whose stored data needs converting, or a
 * sensor frame, whose pose and velocities were computed earlier in the step. Each sensor's result
 * is then expressed in world axes, in the axes of a reference frame, or in its own axes. The
 * global transforms, link velocities and sensor frame kinematics must therefore be present before
 * either batch runs.
 */
#include "tarvensim_sensors/builtin/low/site.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/frame/frame.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace tarvensim_sensors::builtin::low {

namespace {

using tarvensim_sensors::low::data::FrameTransform;
using tarvensim_sensors::low::data::SensorFrameKinematics;
using tarvensim_sensors::low::model::MotionVector;
using tarvensim_sensors::low::model::SensorComputeContext;

// Bounds-checked access that names the offending list in the fault. The returned reference points
// into the list, so it is valid just as long as the list is.
template <class T>
const T& entry(const std::vector<T>& items, std::uint64_t i, std::string_view what) {
  if (i >= items.size()) tarven_utils::fault(fmt::format("{} {} beyond {} entries", what, i, items.size()));
  return items[i];
}

template <class T>
const T& entry(std::span<const T> items, std::uint64_t i, std::string_view what) {
  if (i >= items.size()) tarven_utils::fault(fmt::format("{} {} beyond {} entries", what, i, items.size()));
  return items[i];
}

/// What a frame batch reads from the world and the step.
struct FrameInputs {
  // These are references into the step's data, so a FrameInputs must not outlive the context it
  // was made from.
  const std::vector<velkora_math::spatial::transform::PluckerTransform>& globals;
  const std::vector<MotionVector>& link_velocities;
  const SensorFrameKinematics& frames;

  // All three records are demanded up front, even if the batch's sensors would use only some of
  // them.
  static FrameInputs of(const SensorComputeContext& ctx) {
    const auto* globals = ctx.data.try_get<tarvensim_core::data::kinematics::GlobalTransforms>();
    if (globals == nullptr) tarven_utils::fault("GlobalTransforms is required");
    const auto* links = ctx.data.try_get<tarvensim_core::data::kinematics::LinkKinematics>();
    if (links == nullptr) tarven_utils::fault("LinkKinematics is required");
    const auto* frames = ctx.pipeline.data.try_get<SensorFrameKinematics>();
    if (frames == nullptr) tarven_utils::fault("SensorFrameKinematics is required");
    return {globals->transforms, links->link_velocities, *frames};
  }

  // The returned rotation maps the location's own axes to world axes. For a link that takes a
  // conversion of the stored transform, while sensor frame transforms are already stored that way.
  FrameTransform pose(SensorLocation location) const {
    if (location.tag == SensorLocation::Tag::Link) {
      return tarvensim_sensors::low::frame::link_world_transform(entry(globals, location.index, "link"));
    }
    return entry(frames.transforms, location.index, "sensor frame transform");
  }

  /// The frame's velocity (ω, v of its origin) in world axes.
  MotionVector world_velocity(SensorLocation location, const Eigen::Matrix3f& rotation) const {
    // Sensor frames have their velocity stored in both world and local axes, so it is read
    // directly. Link velocities are stored in link axes only and need the rotation, which must be
    // the one pose() returned for the same location.
    if (location.tag == SensorLocation::Tag::Frame) {
      return entry(frames.global_velocities, location.index, "sensor frame global velocity");
    }
    const MotionVector& own = entry(link_velocities, location.index, "link velocity");
    return MotionVector::from_parts(rotation * own.angular(), rotation * own.linear());
  }

  /// The same in the frame's own axes.
  MotionVector local_velocity(SensorLocation location) const {
    if (location.tag == SensorLocation::Tag::Frame) {
      return entry(frames.local_velocities, location.index, "sensor frame local velocity");
    }
    return entry(link_velocities, location.index, "link velocity");
  }
};

// Writes three values without a bounds check, so callers verify the length of the sensor's range
// first.
void write(std::span<float> out, const Eigen::Vector3f& v) {
  for (int k = 0; k < 3; ++k) out[k] = v[k];
}

}  // namespace

// Converts a rotation matrix to a quaternion ordered x, y, z, w. Each branch divides by four times
// a component that is known not to be small, which keeps the result accurate for every rotation.
// The identity has trace 3, so s = 4 and the result is (0, 0, 0, 1).
Eigen::Vector4f quaternion_xyzw(const Eigen::Matrix3f& m) {
  const float tr = m(0, 0) + m(1, 1) + m(2, 2);
  if (tr > 0.0f) {
    const float s = 2.0f * std::sqrt(tr + 1.0f);
    return {(m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s, s / 4.0f};
  }
  // With a trace of zero or less, w may vanish, so the largest diagonal entry selects the
  // component to divide by. A half turn about x has the diagonal (1, -1, -1) and trace -1, for
  // which the first formula would divide by zero; here s = 4 and the result is (1, 0, 0, 0).
  if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
    return {s / 4.0f, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s, (m(2, 1) - m(1, 2)) / s};
  }
  if (m(1, 1) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
    return {(m(0, 1) + m(1, 0)) / s, s / 4.0f, (m(1, 2) + m(2, 1)) / s, (m(0, 2) - m(2, 0)) / s};
  }
  const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
  return {(m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4.0f, (m(1, 0) - m(0, 1)) / s};
}

void SiteKinematicsSensorBatch::compute_sensor_values(const SensorComputeContext& ctx) const {
  const FrameInputs in = FrameInputs::of(ctx);
  using Kind = SiteKinematicsSensor::Kind;
  using Ref = SensorReference::Tag;
  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const SiteKinematicsSensor& sensor = sensors[i];
    const auto [start, end] = get_sensor_value_range(i);
    // The writes below are unchecked, four values for a quaternion and three for the other kinds,
    // so the range has to match before any of them.
    if (end - start != value_count(sensor)) tarven_utils::fault("frame sensor value range does not fit its kind");
    const std::span<float> out = ctx.values.subspan(start, end - start);
    const FrameTransform pose = in.pose(sensor.location);
    const Ref ref = sensor.reference.tag;
    FrameTransform reference;
    if (ref == Ref::Object) reference = entry(in.frames.transforms, sensor.reference.index, "reference frame transform");
    // Maps world axes to the reference's axes. It is meaningful only for an Object reference, and
    // only those branches use it.
    const Eigen::Matrix3f at = reference.rotation.transpose();

    switch (sensor.kind) {
      case Kind::FramePos:
        if (ref == Ref::World) write(out, pose.translation);
        if (ref == Ref::Object) write(out, at * (pose.translation - reference.translation));
        break;
      case Kind::FrameQuat: {
        // In its own axes a frame has no rotation, hence the identity quaternion for a local
        // reference.
        const Eigen::Vector4f q = ref == Ref::World    ? quaternion_xyzw(pose.rotation)
                                  : ref == Ref::Object ? quaternion_xyzw(at * pose.rotation)
                                                       : Eigen::Vector4f(0, 0, 0, 1);
        for (int k = 0; k < 4; ++k) out[k] = q[k];
        break;
      }
      case Kind::FrameLinVel:
      case Kind::FrameAngVel: {
        MotionVector velocity = ref == Ref::Local ? in.local_velocity(sensor.location)
                                                  : in.world_velocity(sensor.location, pose.rotation);
        if (ref == Ref::Object) {
          const MotionVector& other =
              entry(in.frames.global_velocities, sensor.reference.index, "reference frame global velocity");
          // Both velocities are in world axes here, so they can be subtracted before the
          // difference is turned into the reference's axes. The reference's own spin contributes
          // no further term to the linear part.
          velocity = MotionVector::from_parts(at * (velocity.angular() - other.angular()),
                                              at * (velocity.linear() - other.linear()));
        }
        write(out, sensor.kind == Kind::FrameLinVel ? Eigen::Vector3f(velocity.linear())
                                                    : Eigen::Vector3f(velocity.angular()));
        break;
      }
      case Kind::XAxis:
      case Kind::YAxis:
      case Kind::ZAxis: {
        // Relies on XAxis, YAxis and ZAxis being consecutive enumerators: YAxis gives column 1,
        // the frame's y axis.
        const int column = static_cast<int>(sensor.kind) - static_cast<int>(Kind::XAxis);
        const Eigen::Matrix3f axes = ref == Ref::World    ? pose.rotation
                                     : ref == Ref::Object ? Eigen::Matrix3f(at * pose.rotation)
                                                          : Eigen::Matrix3f::Identity();
        write(out, axes.col(column));
        break;
      }
    }
  }
}

void SiteDynamicsSensorBatch::compute_sensor_values(const SensorComputeContext& ctx) const {
  // Returning before the check lets a model without such sensors run without link accelerations.
  if (sensors.empty()) return;
  if (!ctx.link_accelerations) tarven_utils::fault("Link accelerations are required");
  const std::span<const MotionVector> accelerations = *ctx.link_accelerations;
  const FrameInputs in = FrameInputs::of(ctx);
  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const SiteDynamicsSensor& sensor = sensors[i];
    const auto [start, end] = get_sensor_value_range(i);
    if (end - start != 3) tarven_utils::fault("frame acceleration sensor must have exactly three values");

    // Spatial acceleration, angular velocity and origin velocity, all in the sensed
    // frame's axes at its origin.
    Eigen::Vector3f a, w, v;
    // A link's acceleration and velocity are already in its own axes at its origin, so they are
    // taken unchanged.
    if (sensor.location.tag == SensorLocation::Tag::Link) {
      const MotionVector& acc = entry(accelerations, sensor.location.index, "link acceleration");
      const MotionVector& vel = entry(in.link_velocities, sensor.location.index, "link velocity");
      a = acc.linear();
      w = vel.angular();
      v = vel.linear();
    } else {
      const auto& frame = entry(ctx.sensor_model.frames, sensor.location.index, "sensor frame");
      const MotionVector& acc = entry(accelerations, frame.link, "link acceleration");
      const MotionVector& vel = entry(in.link_velocities, frame.link, "link velocity");
      const Eigen::Matrix3f rt = frame.rotation.transpose();
      // Moves the link's motion to the frame's origin, adding the angular part crossed with the
      // offset, then turns it into the frame's axes. The angular velocity is the same everywhere
      // on a rigid link, so it is only turned.
      a = rt * (acc.linear() + acc.angular().cross(frame.translation));
      w = rt * vel.angular();
      v = rt * (vel.linear() + vel.angular().cross(frame.translation));
    }
    // Adding ω × v turns the spatial acceleration into the acceleration of the point itself. For a
    // link spinning steadily at ω = (0, 0, 2) about its fixed origin, a frame at (1, 0, 0) has a =
    // 0 and v = (0, 2, 0), which gives (-4, 0, 0), the centripetal ω²r.
    const Eigen::Vector3f local = a + w.cross(v);

    const Eigen::Matrix3f rotation = in.pose(sensor.location).rotation;
    // The reference changes just the axes the vector is written in; an Object reference's own
    // acceleration is not subtracted. A local reference keeps the value as it is.
    Eigen::Vector3f value = local;
    if (sensor.reference.tag == SensorReference::Tag::World) value = rotation * local;
    if (sensor.reference.tag == SensorReference::Tag::Object) {
      const auto& reference = entry(in.frames.transforms, sensor.reference.index, "reference frame transform");
      value = reference.rotation.transpose() * (rotation * local);
    }
    write(ctx.values.subspan(start, 3), value);
  }
}

}  // namespace tarvensim_sensors::builtin::low
