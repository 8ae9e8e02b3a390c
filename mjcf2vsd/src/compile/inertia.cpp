/*
 * Builds a body's inertia as principal moments plus an orientation, with position and mass copied
 * over. A diagonal inertia is used as written with its compiled orientation, while a full one is
 * diagonalized to obtain both; having neither is an error.
 */
#include "mjcf2vsd/compile/inertia.hpp"

#include <phys_inertia/diagonalize.hpp>
#include <tarven_utils/text.hpp>

#include <span>

namespace mjcf2vsd::compile::inertia {

namespace vsd = velkora_scene_descriptor;

common::Result<vsd::physics::Inertia> compile(mjcf_parser::model::Inertia inertia,
                                              const context::CompileOptions& options) {
  vsd::physics::Inertia out;
  // The diagonal form wins if both are written, and the element's own orientation is read in this
  // branch alone.
  if (inertia.diag_inertia) {
    auto orientation = common::OrientationCompiler::of(inertia).compile(options, inertia.info);
    if (!orientation) return std::unexpected(orientation.error());
    const auto& d = *inertia.diag_inertia;
    out.diag_inertia = Eigen::Vector3f(d[0], d[1], d[2]);
    out.orientation = *orientation;
  } else if (inertia.full_inertia) {
    // fullinertia = (ixx, iyy, izz, ixy, ixz, iyz); M = R(q)·diag(λ)·R(q)ᵀ.
    const auto& f = *inertia.full_inertia;
    Eigen::Matrix3f m;
    // Eigen fills row by row, so f[3], f[4] and f[5] each appear twice to make the matrix
    // symmetric.
    m << f[0], f[3], f[4], f[3], f[1], f[5], f[4], f[5], f[2];
    const auto [values, q] = phys_inertia::Mat3Ext::diagonalize(m);
    // The test is negated so that NaN eigenvalues are refused too, since a comparison with NaN is
    // false.
    if (!(values.x() > 0.0f && values.y() > 0.0f && values.z() > 0.0f)) {
      const std::array<float, 3> list{values.x(), values.y(), values.z()};
      return std::unexpected(common::compile_error("the inertia has non-positive eigenvalues:" +
                                                   tarven_utils::text::debug(std::span<const float>(list)) + " " +
                                                   inertia.info));
    }
    out.diag_inertia = values;
    out.orientation = q.normalized();
  } else {
    return std::unexpected(common::compile_error("inertia missing: " + inertia.info));
  }
  out.pos = Eigen::Vector3f(inertia.pos[0], inertia.pos[1], inertia.pos[2]);
  out.mass = inertia.mass;
  return out;
}

}  // namespace mjcf2vsd::compile::inertia
