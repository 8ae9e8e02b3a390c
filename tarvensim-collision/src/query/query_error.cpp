/*
 * Builds query errors as plain values, each with a kind for code to branch on and a formatted
 * message for people to read.
 */
#include "tarvensim_collision/query/query_error.hpp"

#include <fmt/core.h>

namespace tarvensim_collision::query {

QueryError QueryError::index_out_of_bounds(std::uint64_t len, std::uint64_t index) {
  return {Kind::IndexOutOfBounds, fmt::format("index out of bounds: the len is {} but the index is {}", len, index)};
}

QueryError QueryError::same_indices() { return {Kind::SameIndices, "OrderedPair cannot have the same indices"}; }

// The second argument counts links, not floats: 3 links call for an output length of 18.
QueryError QueryError::output_length(std::uint64_t actual, std::uint64_t links) {
  return {Kind::OutputLength, fmt::format("output length {} does not match 6 × {} links", actual, links)};
}

}  // namespace tarvensim_collision::query
