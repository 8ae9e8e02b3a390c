/*
 * Turns the optional MJCF compiler attributes into definite options, defaulting to degrees,
 * automatic limits, the xyz Euler sequence, and neither fitaabb nor compress.
 */
#include "mjcf2vsd/context.hpp"

namespace mjcf2vsd::context {

CompileOptions CompileOptions::new_(mjcf_parser::model::Compiler compiler) {
  CompileOptions options;
  options.angle = compiler.angle.value_or(Angle::degree);
  options.auto_limits = compiler.auto_limits.value_or(true);
  options.fitaabb = compiler.fitaabb.value_or(false);
  options.compress = compiler.compress.value_or(false);
  options.euler_seq = compiler.euler_seq.value_or(EulerSeq::xyz);
  return options;
}

}  // namespace mjcf2vsd::context
