/*
 * Converts a pose to and from seven numbers: position x, y, z, then rotation x, y, z, w.
 */
#include "tarven_render/transform/pose_record.hpp"

namespace tarven_render::transform {

PoseRecord pose_record(const tarvensim_hl::model::Pose& pose) {
  const Eigen::Vector3f& p = pose.position;
  const Eigen::Quaternionf& q = pose.rotation;
  return {p.x(), p.y(), p.z(), q.x(), q.y(), q.z(), q.w()};
}

tarvensim_hl::model::Pose pose_of(const PoseRecord& record) {
  // Eigen's constructor takes w first while the record keeps it last, hence index 6 before 3.
  return {Eigen::Quaternionf(record[6], record[3], record[4], record[5]), Eigen::Vector3f(record[0], record[1], record[2])};
}

}  // namespace tarven_render::transform
