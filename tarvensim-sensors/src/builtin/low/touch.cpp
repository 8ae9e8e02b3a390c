/*
 * Sums the normal contact forces that press on a sensor's colliders and belong to its sensing
 * volume. For each active contact of those colliders, a ray from the contact point along the
 * normal is tested against the volume, and a hit adds the whole normal force. It reads solved
 * contact forces, so it has to run after the contact pipeline has filled them in.
 */
#include "tarvensim_sensors/builtin/low/touch.hpp"

#include <limits>
#include <optional>

#include <Eigen/Geometry>

#include "phys_collision/raycast/primitive_raycast.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/frame/frame.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace tarvensim_sensors::builtin::low {

namespace {

namespace shape = phys_collision::shapes::shape;
using phys_collision::raycast::Ray;
using tarvensim_sensors::low::data::FrameTransform;

/// Whether a ray given in world axes meets the sensing volume placed at `pose`
/// (a ray starting inside counts). Capsules and cylinders lie along the scene's
/// shape axis of the volume's frame; the shape routines put them along y.
bool ray_hits_volume(const TouchSensor& sensor, const FrameTransform& pose, const Eigen::Matrix3f& axis_fix,
                     const Ray& world_ray) {
  // The reach is unlimited, so a contact counts however far from the volume it lies, provided its
  // ray meets it.
  const float inf = std::numeric_limits<float>::infinity();
  const auto cast_in = [&](const Eigen::Matrix3f& rotation, const auto& volume) {
    // The shape routines work in the volume's own frame, so the ray is moved there; the transpose
    // is the inverse of the rotation.
    const Ray local{rotation.transpose() * (world_ray.origin - pose.translation), rotation.transpose() * world_ray.direction};
    return phys_collision::raycast::raycast(volume, local, inf, false).has_value();
  };
  const auto [sx, sy, sz] = sensor.size;
  switch (sensor.shape) {
    case 0:
      return cast_in(pose.rotation, shape::Sphere{sx});
    case 1:
      // The fix is applied on the volume's side, before its pose, so it realigns the shape without
      // moving it. Spheres look the same from all sides and boxes have no long axis to align, so
      // they go without it.
      return cast_in(pose.rotation * axis_fix, shape::Capsule{sy, sx});
    case 2:
      return cast_in(pose.rotation * axis_fix, shape::Cylinder{sy, sx});
    // Any other shape code is treated as a box.
    default:
      return cast_in(pose.rotation, shape::Cuboid{Eigen::Vector3f(sx, sy, sz)});
  }
}

}  // namespace

void TouchSensorBatch::compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const {
  const auto* contacts = ctx.data.try_get<tarvensim_collision::low::data::ContactData>();
  const auto* pipeline = ctx.pipeline.data.try_get<tarvensim_collision::low::data::ContactPipelineData>();
  // Without contact data nothing is written, and the batch values stay as they were.
  if (contacts == nullptr || pipeline == nullptr) return;
  const auto& scene = ctx.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& globals = ctx.data.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
  // May be null here: only a sensor placed on a sensor frame needs it, and the check is made
  // there.
  const auto* frames = ctx.pipeline.data.try_get<tarvensim_sensors::low::data::SensorFrameKinematics>();
  const Eigen::Matrix3f axis_fix = tarvensim_collision::low::detect::axis_fix_rotation(scene.shape_axis).toRotationMatrix();
  const auto& set = contacts->set;
  const auto& forces = pipeline->forces.contact_forces;

  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const TouchSensor& sensor = sensors[i];
    const auto [start, end] = get_sensor_value_range(i);
    if (end - start != 1) tarven_utils::fault("touch sensor must have exactly one value");

    FrameTransform pose;
    std::uint64_t link = sensor.location.index;
    if (sensor.location.tag == SensorLocation::Tag::Link) {
      pose = tarvensim_sensors::low::frame::link_world_transform(globals.at(link));
    } else {
      if (frames == nullptr || sensor.location.index >= frames->transforms.size()) {
        tarven_utils::fault("touch sensor frame transform was not computed");
      }
      pose = frames->transforms[sensor.location.index];
      // Contacts name links, so a frame's index has to be replaced by that of the link carrying it
      // before the comparison with link_a.
      link = ctx.sensor_model.frames.at(sensor.location.index).link;
    }

    float sum = 0.0f;
    for (const std::uint64_t collider : sensor.colliders) {
      for (const std::uint64_t c : pipeline->contacting.contacts_of(collider)) {
        if (c >= set.contacts.size() || c >= set.contact_to_active.size()) continue;
        const std::uint64_t active = set.contact_to_active[c];
        // Forces are stored per active contact and not per contact, hence the detour through
        // contact_to_active. A contact the solver left out has no force to add.
        if (active == tarvensim_collision::low::data::kNotActive || active >= forces.size()) continue;
        const auto& contact = set.contacts[c];
        // Only the part along the normal counts, so friction adds nothing. The negated test also
        // drops a NaN.
        const float fn = contact.normal.dot(forces[active]);
        if (!(fn > 0.0f)) continue;
        // The sign is flipped when the sensing link is link_a, so that the ray has the same sense
        // relative to that link whichever side of the contact it is on.
        const Eigen::Vector3f direction = contact.link_a == link ? Eigen::Vector3f(-contact.normal) : contact.normal;
        if (ray_hits_volume(sensor, pose, axis_fix, Ray{contact.position, direction})) sum += fn;
      }
    }
    // Written even without a hit, so an untouched sensor reads 0. Normal forces of 3 and 2 where
    // only the first ray hits give 3.
    ctx.values[start] = sum;
  }
}

}  // namespace tarvensim_sensors::builtin::low
