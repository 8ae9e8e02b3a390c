#pragma once

// Published robot files often give neighbouring links collision shapes that overlap
// where the links meet; the contacts between them then push the arm about or hold it,
// and a planner refuses the start. A load says so once, naming the pairs.

#include <string>
#include <utility>
#include <vector>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim::loader {

/// The pairs of links of one body (names, each pair in name order, the pairs sorted)
/// whose collision shapes touch (a contact closer than its pair's margin: depth < 0) at
/// the model's initial pose, with the model's collision filters and ignores applied.
/// Empty when the detection reaches the model's contact cap.
std::vector<std::pair<std::string, std::string>> links_overlapping_at_start(const tarvensim_core::model::Model& model);

/// "links whose collision shapes touch at the initial pose (their contacts push them
/// apart or hold them once stepped; collision ignores leave a pair out): a and b, ..." for a
/// non-empty list, the first `kPairsNamed` pairs named and the others counted.
std::string overlapping_links_text(const std::vector<std::pair<std::string, std::string>>& pairs);

inline constexpr std::size_t kPairsNamed = 6;

}  // namespace tarvensim::loader
