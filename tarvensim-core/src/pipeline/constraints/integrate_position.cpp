#include "tarvensim_core/pipeline/constraints/integrate_position.hpp"

#include <cmath>
#include <cstdint>
#include <mutex>

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using model::joint::LowJoint;
using model::joint::LowJointKind;

void check_block(std::uint64_t start, std::uint64_t count, std::size_t size, const char* what) {
  if (start > size || count > size - start) {
    tarven_utils::fault(fmt::format("{} {}..{} out of range ({})", what, start, start + count, size));
  }
}

void warn_zero_quaternion_once() {
  static std::once_flag warned;
  std::call_once(warned, [] {
    TARVEN_LOG_WARN("tarvensim_core::pipeline::constraints",
                    "a spherical joint's quaternion has length zero; it is left unchanged");
  });
}

/// q ← normalise(q + (h/2) q ⊗ (ω, 0)) for q = (x, y, z, w):
///   x′ = x + (h/2)(w ωx + y ωz − z ωy)
///   y′ = y + (h/2)(w ωy + z ωx − x ωz)
///   z′ = z + (h/2)(w ωz + x ωy − y ωx)
///   w′ = w − (h/2)(x ωx + y ωy + z ωz)
void integrate_spherical(std::span<float, 4> q, std::span<const float, 3> omega, float h) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float wx = omega[0], wy = omega[1], wz = omega[2];
  const float half_h = h / 2.0f;
  const float nx = x + half_h * (w * wx + y * wz - z * wy);
  const float ny = y + half_h * (w * wy + z * wx - x * wz);
  const float nz = z + half_h * (w * wz + x * wy - y * wx);
  const float nw = w - half_h * (x * wx + y * wy + z * wz);
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz + nw * nw);
  if (length == 0.0f) {
    warn_zero_quaternion_once();
    return;
  }
  q[0] = nx / length;
  q[1] = ny / length;
  q[2] = nz / length;
  q[3] = nw / length;
}

/// Each kind checks its own constant counts: the counts worked out from the kind
/// through a table, then switched on again, cost more than the update of a hinge.
void integrate_joint(const LowJoint& joint, std::span<const float> v, std::span<float> q, float h) {
  const std::uint64_t p = joint.dof_pos_start;
  const std::uint64_t u = joint.dof_vel_start;
  switch (joint.kind) {
    case LowJointKind::Hinge:
    case LowJointKind::Slide:
      check_block(p, model::joint::pos_count(LowJointKind::Hinge), q.size(), "positions");
      check_block(u, model::joint::vel_count(LowJointKind::Hinge), v.size(), "velocities");
      q[p] += h * v[u];
      return;
    case LowJointKind::Translation:
      check_block(p, model::joint::pos_count(LowJointKind::Translation), q.size(), "positions");
      check_block(u, model::joint::vel_count(LowJointKind::Translation), v.size(), "velocities");
      for (std::uint64_t k = 0; k < 3; ++k) q[p + k] += h * v[u + k];
      return;
    case LowJointKind::Spherical:
      check_block(p, model::joint::pos_count(LowJointKind::Spherical), q.size(), "positions");
      check_block(u, model::joint::vel_count(LowJointKind::Spherical), v.size(), "velocities");
      integrate_spherical(q.subspan(p).first<4>(), v.subspan(u).first<3>(), h);
      return;
  }
}

}  // namespace

void integrate_position(std::span<const model::link::Link> links, const model::joint::JointSet& joints,
                        std::span<const float> velocities, std::span<float> positions, float timestep) {
  for (std::size_t i = 1; i < links.size(); ++i) {
    const std::uint64_t joint = links[i].joint;
    if (joint >= joints.size()) {
      tarven_utils::fault(fmt::format("joint index {} out of range ({})", joint, joints.size()));
    }
    integrate_joint(joints[joint], velocities, positions, timestep);
  }
}

}  // namespace tarvensim_core::pipeline::constraints
