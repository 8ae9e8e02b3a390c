#pragma once

#include <expected>

#include "tarvensim_coacd/error.hpp"
#include "velkora_scene_descriptor/coacd.hpp"

namespace tarvensim_coacd {

using velkora_scene_descriptor::coacd::CoACDConfig;

/// The parameter rules, checked in field order: threshold finite, positive and at most
/// 1 unless `real_metric`; max_convex_hull -1 or positive; prep_resolution in
/// [5, 1000]; sample_resolution, the three search settings and max_ch_vertex
/// positive; extrude_margin finite and not negative.
std::expected<void, CoACDError> check_config(const CoACDConfig& config);

}  // namespace tarvensim_coacd
