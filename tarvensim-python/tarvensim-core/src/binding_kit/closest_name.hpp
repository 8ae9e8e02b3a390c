#pragma once

// The known name closest to a wrong one, for the hint under a lookup's error.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvensim_python::binding_kit {

/// Similarity of two texts as a ratio in [0, 1]: 2·M / (|a| + |b|), M the number of
/// characters in matching blocks (the longest common block, then the longest ones left
/// and right of it, as difflib's SequenceMatcher finds them); 1 for two empty texts.
double similarity(std::string_view a, std::string_view b);

/// The candidate most similar to `name` with a similarity of at least 0.6 (difflib's
/// `get_close_matches` cutoff), the first in order among equals; none when no candidate
/// is that close.
std::optional<std::string> closest_name(std::string_view name, std::span<const std::string> candidates);

}  // namespace tarvensim_python::binding_kit
