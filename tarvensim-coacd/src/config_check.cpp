/*
 * Checks the numeric settings of a CoACDConfig; coacd_decompose calls it before anything reaches
 * the library. The tests run in a fixed order and stop at the first failure, so a config with
 * several bad values reports just one.
 */
#include "tarvensim_coacd/config_check.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "invalid_input.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_coacd {
namespace {

using input_errors::invalid_input;

}  // namespace

std::expected<void, CoACDError> check_config(const CoACDConfig& config) {
  const double threshold = config.threshold;
  // The upper bound applies only without real_metric: 1.5 fails there but passes with it. Zero,
  // negative and non-finite values fail in both modes.
  if (!std::isfinite(threshold) || !(threshold > 0.0) || (!config.real_metric && threshold > 1.0)) {
    return std::unexpected(CoACDError{InvalidThreshold{threshold}});
  }
  // -1 is the one value below 1 that passes; 0 and -2 are refused.
  if (config.max_convex_hull != -1 && config.max_convex_hull < 1) {
    return invalid_input(fmt::format("max_convex_hull must be -1 or positive, got {}", config.max_convex_hull));
  }
  if (config.prep_resolution < 5 || config.prep_resolution > 1000) {
    return std::unexpected(CoACDError{InvalidPrepResolution{config.prep_resolution}});
  }
  // Pairs each value with its name for the message; the order decides which one is reported when
  // several are bad.
  const struct {
    const char* name;
    std::int32_t value;
  } positives[] = {{"sample_resolution", config.sample_resolution},
                   {"mcts_nodes", config.mcts_nodes},
                   {"mcts_iteration", config.mcts_iteration},
                   {"mcts_max_depth", config.mcts_max_depth},
                   {"max_ch_vertex", config.max_ch_vertex}};
  for (const auto& [name, value] : positives) {
    if (value < 1) return invalid_input(fmt::format("{} must be positive, got {}", name, value));
  }
  // Zero is allowed. NaN needs the isfinite test, because NaN < 0.0 is false.
  if (!std::isfinite(config.extrude_margin) || config.extrude_margin < 0.0) {
    return invalid_input(fmt::format("extrude_margin must be finite and non-negative, got {}",
                                     tarven_utils::text::display(config.extrude_margin)));
  }
  return {};
}

}  // namespace tarvensim_coacd
